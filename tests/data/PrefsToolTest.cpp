#include "tools/PrefsTool.h"
#include "engine/backends/native/DataFolder.h"
#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"
#include "tests/data/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace sk {
namespace {

struct ToolRun {
    int code = 0;
    std::string out;
    std::string err;
};

ToolRun runTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    ToolRun run;
    run.code = runPrefsTool(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

TEST(PrefsTool, DumpsEveryKeySortedWithItsKind) {
    ScopedLogCapture log;
    test::TempDir dir;
    {
        std::string error;
        auto store = SqlitePrefStore::open(dir.file(std::string(DataFolder::storeFileName)), error);
        ASSERT_TRUE(store) << error;
        store->setString("gameStr", R"({"levelNo":2,"lastOpenDate":"05.03.2024"})");
        store->setInt("isMyPrefs", 1);
        store->setInt("kv_rateus", -4);
        store->setString("a\tkey", "two\nlines \x1b[31m back\\slash");
        store->setString("empty", "");
    }
    for (const auto& args : {std::vector<std::string>{"dump", "--data-dir", dir.path()},
                             std::vector<std::string>{"dump", "--data-dir=" + dir.path()}}) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, "a\\tkey\tstring\ttwo\\nlines \\x1b[31m back\\\\slash\n"
                           "empty\tstring\t\n"
                           "gameStr\tstring\t{\"levelNo\":2,\"lastOpenDate\":\"05.03.2024\"}\n"
                           "isMyPrefs\tint\t1\n"
                           "kv_rateus\tint\t-4\n");
    }
}

TEST(PrefsTool, AFolderWithoutAStoreIsReportedAndLeftAsItWas) {
    test::TempDir dir;
    const ToolRun run = runTool({"dump", "--data-dir", dir.path()});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no store"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "looking made no store";
}

TEST(PrefsTool, AFileThatIsNotAStoreFails) {
    ScopedLogCapture log;
    test::TempDir dir;
    std::ofstream(dir.file(std::string(DataFolder::storeFileName))) << "not a database at all, just text";
    const ToolRun run = runTool({"dump", "--data-dir", dir.path()});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("cannot open"), std::string::npos) << run.err;
}

TEST(PrefsTool, BadUsageShowsTheUsageAndFails) {
    const std::vector<std::string> cases[] = {
        {},
        {"list"},
        {"dump", "--bogus"},
        {"dump", "--data-dir"},
        {"dump", "--data-dir="},
        {"dump", "x", "y"},
    };
    for (const auto& args : cases) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.code, 2) << testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: stallkeeper prefs dump [--data-dir D]"), std::string::npos);
        EXPECT_EQ(run.out, "");
    }
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage:"), std::string::npos);
}

} // namespace
} // namespace sk
