// The linked programs kept between runs: what is put comes back for the same driver only, and a file
// that is damaged, cut short or another driver's gives nothing (the programs are then compiled) and
// is written again.

#include "engine/backends/gl/ProgramCache.h"
#include "engine/core/ScopedLogCapture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace sk {
namespace {

constexpr const char* driver = "Mesa\nllvmpipe\nOpenGL ES 3.2";

// A cache for `driverName` with no file behind it.
ProgramCache emptyCache(const std::string& driverName = driver) {
    ProgramCache cache;
    cache.load("/nonexistent/folder/programs.bin", driverName);
    return cache;
}

// Two programs, as a cache for `driver` writes them.
std::string twoPrograms() {
    ProgramCache cache = emptyCache();
    cache.put(1, {0x875f, std::string("first program's bytes")});
    cache.put(2, {0x875f, std::string(300, '\x7f')});
    return cache.serialize();
}

TEST(ProgramCache, GivesBackWhatWasPutForTheSameDriver) {
    ProgramCache cache = emptyCache();
    ASSERT_TRUE(cache.parse(twoPrograms()));
    ASSERT_EQ(cache.size(), 2u);
    const ProgramCache::Binary* first = cache.find(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->format, 0x875fu);
    EXPECT_EQ(first->bytes, "first program's bytes");
    EXPECT_EQ(cache.find(2)->bytes, std::string(300, '\x7f'));
    EXPECT_EQ(cache.find(3), nullptr);
    EXPECT_FALSE(cache.changed());

    // A program the driver refused is forgotten, and the file is due to be written again.
    cache.put(1, {});
    EXPECT_EQ(cache.find(1), nullptr);
    EXPECT_TRUE(cache.changed());
}

TEST(ProgramCache, DamagedOrForeignContentsGiveNothing) {
    const std::string good = twoPrograms();
    struct Case {
        const char* what;
        std::string contents;
        std::string driverName = driver;
    };
    std::string flipped = good;
    flipped[flipped.size() - 10] ^= 0x01; // inside the second program's bytes
    std::string badMagic = good;
    badMagic[0] = 'X';
    const Case cases[] = {
        {"empty", ""},
        {"wrong mark", badMagic},
        {"another driver", good, "Mesa\nllvmpipe\nOpenGL ES 3.1"},
        {"a changed byte", flipped},
        {"bytes after the end", good + "x"},
    };
    for (const Case& c : cases) {
        ProgramCache cache = emptyCache(c.driverName);
        cache.put(9, {1, "kept before"});
        EXPECT_FALSE(cache.parse(c.contents)) << c.what;
        EXPECT_EQ(cache.size(), 0u) << c.what;
    }
    // Cut short anywhere.
    for (size_t length = 0; length < good.size(); ++length) {
        ProgramCache cache = emptyCache();
        EXPECT_FALSE(cache.parse(std::string_view(good).substr(0, length))) << "cut at " << length;
        EXPECT_EQ(cache.size(), 0u);
    }
}

TEST(ProgramCache, KeysTellTheSourcesApart) {
    const uint64_t key = ProgramCache::keyOf("#version 300 es\n", "void main() {}", "out vec4 c;");
    EXPECT_EQ(key, ProgramCache::keyOf("#version 300 es\n", "void main() {}", "out vec4 c;"));
    EXPECT_NE(key, ProgramCache::keyOf("#version 300 es\n#define MODE 1\n", "void main() {}", "out vec4 c;"));
    // The same text split between the parts another way.
    EXPECT_NE(ProgramCache::keyOf("a", "bc", "d"), ProgramCache::keyOf("ab", "c", "d"));
}

TEST(ProgramCache, TheFileIsWrittenWhenSomethingChangedAndReadBack) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sk-program-cache-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "programs.bin").string();

    ProgramCache first;
    first.load(path, driver);
    EXPECT_EQ(first.size(), 0u);
    EXPECT_FALSE(first.changed()); // no file is not damage: nothing to write yet
    first.put(7, {3, "seven"});
    ASSERT_TRUE(first.saveIfChanged());
    EXPECT_FALSE(first.changed());

    ProgramCache second;
    second.load(path, driver);
    ASSERT_NE(second.find(7), nullptr);
    EXPECT_EQ(second.find(7)->bytes, "seven");
    EXPECT_FALSE(second.changed());

    // Another driver's file is replaced once that driver's programs are put.
    ProgramCache other;
    other.load(path, "another driver");
    EXPECT_EQ(other.size(), 0u);
    EXPECT_TRUE(other.changed());

    // A damaged file reads as empty and is written whole again.
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << "SKGLPRG1 and then rubbish"; }
    ProgramCache damaged;
    damaged.load(path, driver);
    EXPECT_EQ(damaged.size(), 0u);
    EXPECT_TRUE(damaged.changed());
    damaged.put(8, {3, "eight"});
    ASSERT_TRUE(damaged.saveIfChanged());
    ProgramCache again;
    again.load(path, driver);
    EXPECT_NE(again.find(8), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A folder that cannot be written to reports it instead of pretending.
    ScopedLogCapture quiet;
    ProgramCache nowhere;
    nowhere.load((folder / "missing" / "programs.bin").string(), driver);
    nowhere.put(1, {1, "x"});
    EXPECT_FALSE(nowhere.saveIfChanged());
    EXPECT_TRUE(quiet.contains("cannot write the program cache"));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace sk
