/*
 * Runs the capped reader over real files, a folder, a pipe, a device and a missing path, and
 * checks the result, the text and the error together. The limit is inclusive: ten bytes pass a
 * limit of 10 and fail a limit of 9.
 */
#include "engine/services/CappedFile.h"
#include "tests/data/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace sk {
namespace {

TEST(CappedFile, ReadsWholeFilesWithinTheLimitAndRefusesTheRest) {
    test::TempDir dir;
    std::ofstream(dir.file("ten")) << "0123456789";
    std::ofstream(dir.file("empty"));
    // The pipe has no writer, so a plain blocking open for reading would hang the test here.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        size_t limit;
        bool ok;
        std::string why; // part of the error
    };
    const Case cases[] = {
        {dir.file("ten"), 10, true, ""},
        {dir.file("empty"), 10, true, ""},
        {dir.file("ten"), 9, false, "larger than 9 bytes"},
        {dir.path(), 1000, false, "folder"},
        {dir.file("pipe"), 1000, false, "not a regular file"}, // and no wait for a writer
        {"/dev/zero", 1000, false, "not a regular file"},
        {dir.file("missing"), 1000, false, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " within " + std::to_string(c.limit));
        // The text starts out filled to show that old contents do not survive a read, even a
        // failed one.
        std::string text = "stale", error;
        EXPECT_EQ(CappedFile::read(c.path, c.limit, text, error), c.ok);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        if (c.ok)
            EXPECT_EQ(text, c.path == dir.file("ten") ? "0123456789" : "");
        else
            EXPECT_EQ(text, "");
    }
}

} // namespace
} // namespace sk
