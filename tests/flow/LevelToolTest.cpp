/*
 * Runs the level tool inside the test process on string streams and compares its exit code, output
 * and error text. A definition reaches `check` as an argument, on standard input or in a file, and
 * `show` prints a built-in one. The expected exit codes are 0 for a definition that checks, 1 for
 * input that is refused and 2 for wrong usage. Warnings go to the error stream and leave the exit
 * code at 0, so several tests look at the code and the error text separately.
 */
#include "tools/LevelTool.h"

#include "flow/BuiltInLevels.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace sk {
namespace {

// Output and error text stay apart so that a failing run can be required to print nothing on the
// output stream.
struct ToolRun {
    int code;
    std::string out, err;
};

// The arguments start at the subcommand, without a program name. With the default empty input, a
// run that reads standard input meets its end at once instead of waiting.
ToolRun level(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = runLevelTool(args, in, out, err);
    return {code, out.str(), err.str()};
}

// Eleven fields split by '*'. The elements come third and the unlock records fourth, each list
// item ending in ';', and 900 is the fifth field.
const std::string kSmall = "3*1*toilet,0,50,1,2,video,open;waitpoint,0,0,1,0,video,close;*"
                           "toilet,0,camera,1,set,,;*900*1*1*0*0*0*0";

TEST(LevelToolTest, CheckPrintsTheWholeRecordInDeclarationOrder) {
    const ToolRun r = level({"check", kSmall});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty());
    // An ordered_json keeps the keys as they were printed; plain json sorts them by name and would
    // hide a wrong order.
    const auto j = nlohmann::ordered_json::parse(r.out);
    std::vector<std::string> keys;
    for (const auto& item : j.items())
        keys.push_back(item.key());
    // The printed order differs from the text: openControlValues comes before strFirstValues,
    // although the text gives the elements first.
    const std::vector<std::string> order = {"levelNumber",
                                            "levelGameGroundNumber",
                                            "openControlValues",
                                            "strFirstValues",
                                            "nextLevelValue",
                                            "elemanlarSiraylaMiAcilsin",
                                            "reklamlarlaAcilabilsinmi",
                                            "sadeceReklamlaAcilabilecekToiletSayisi",
                                            "sadeceReklamlaAcilabilecekWaitPointSayisi",
                                            "sadeceParaylaAcilabilecekToiletSayisi",
                                            "sadeceParaylaAcilabilecekWaitPointSayisi"};
    EXPECT_EQ(keys, order);
    EXPECT_EQ(j["levelNumber"], 3);
    EXPECT_EQ(j["nextLevelValue"], 900);
    // The unlock record "toilet,0,camera,1,set,," becomes numbers: toilet is 1, camera is 3 and
    // set is 3. The elements below stay strings, so "0" keeps its quotes. Comparing the dump pins
    // both the types and the key order.
    EXPECT_EQ(j["openControlValues"].dump(), R"([{"type":1,"index":0,"type2":3,"index2":1,"enumReturn":3}])");
    EXPECT_EQ(j["strFirstValues"][1].dump(), R"(["waitpoint","0","0","1","0","video","close"])");
}

TEST(LevelToolTest, CheckReadsStandardInputAndFiles) {
    // The line end after the last field must not become part of its number, or the output would
    // differ from that of the bare argument.
    ToolRun r = level({"check", "-"}, kSmall + "\r\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string fromArgument = level({"check", kSmall}).out;
    EXPECT_EQ(r.out, fromArgument);

    const auto path = std::filesystem::path(::testing::TempDir()) / "level_tool_check.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the tool opens the path.
    std::ofstream(path, std::ios::binary) << kSmall << "\n";
    r = level({"check", "--file", path.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, fromArgument);
    std::filesystem::remove(path);

    // The same path again, now that the file is removed, gives the case of a file that does not
    // exist.
    r = level({"check", "--file", path.string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("error: " + path.string() + ": cannot read the file"), std::string::npos) << r.err;

    // A pipe named by mistake is refused at once instead of waiting for a writer.
    const auto fifo = std::filesystem::path(::testing::TempDir()) / "level_tool_fifo";
    // A pipe left by an interrupted run would make mkfifo fail because the name is taken.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    r = level({"check", "--file", fifo.string()});
    std::filesystem::remove(fifo);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;

    // An endless or wrong input is cut off, not read into memory whole.
    r = level({"check", "-"}, std::string((4u << 20) + 1, '1'));
    // 4u << 20 is 4194304, so the input is 4194305 digits, one byte more than 4 MiB. The message
    // has to name the source, here standard input.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("error: standard input: more than"), std::string::npos) << r.err;
}

TEST(LevelToolTest, BadDefinitionIsAnErrorNamingTheField) {
    // The error counts fields from 0: 1, 1, two empty lists, 100, 1, 1, 0, 0 are fields 0 to 8, so
    // "zero" is field 9. The whole error text is compared, so a complaint about the empty lists
    // would fail the test too.
    const ToolRun r = level({"check", "1*1***100*1*1*0*0*zero*0"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err, "error: field 9 (sadeceParaylaAcilabilecekToiletSayisi): \"zero\" is not an integer\n");
}

TEST(LevelToolTest, BytesThatAreNotTextStillPrint) {
    const ToolRun r = level({"check", "1*1*toilet,\xff\xfe,0*;*5*1*1*0*0*0*0"});
    EXPECT_EQ(r.code, 1); // ";" alone is an empty unlock record
    const ToolRun ok = level({"check", "1*1*toilet,\xff\xfe,0**5*1*1*0*0*0*0"});
    ASSERT_EQ(ok.code, 0) << ok.err;
    // The bytes ff and fe never occur in UTF-8, and accept() rejects JSON text that is not valid
    // UTF-8. Copying the word to the output unchanged would therefore fail here.
    EXPECT_TRUE(nlohmann::json::accept(ok.out)) << ok.out;
}

TEST(LevelToolTest, ShowPrintsTheDefinitionALevelPlays) {
    // There are six built-in definitions, so level 7 starts again at the first one.
    const ToolRun r = level({"show", "7"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, text, rest;
    std::getline(lines, header);
    std::getline(lines, text);
    // With '\0' as the delimiter, getline takes the rest of the output, line ends included.
    std::getline(lines, rest, '\0');
    EXPECT_EQ(header, "level 7 plays built-in definition 1 of 6");
    EXPECT_EQ(text, BuiltInLevels::definition(1));
    const auto j = nlohmann::json::parse(rest);
    EXPECT_EQ(j["levelNumber"], 1);
    EXPECT_EQ(j["openControlValues"].size(), 27u);
    // After the header and the definition, `show` must print byte for byte what `check` prints for
    // the same text.
    EXPECT_EQ(rest, level({"check", std::string(BuiltInLevels::definition(1))}).out);

    EXPECT_NE(level({"show", "5"}).out.find("\"nextLevelValue\": 1200"), std::string::npos);
}

TEST(LevelToolTest, BadUsageShowsTheUsage) {
    // No subcommand, a missing or surplus operand and an unknown subcommand. Code 2 keeps these
    // apart from a bad definition, which gives 1.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"check"}, {"check", "a", "b"}, {"check", "--file"}, {"show"}, {"show", "1", "2"}, {"frob"},
    };
    for (const auto& args : cases) {
        const ToolRun r = level(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.empty());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(r.err.rfind("usage: stallkeeper level", 0), 0u) << r.err;
    }
}

// Words and numbers the game does not refuse but skips or defaults: the designer hears of each, and the
// definition still checks (exit 0).
TEST(LevelToolTest, CheckWarnsAboutWhatTheGameSkipsOrDefaults) {
    // Begins with the '*' that closes the elements field. It is the same in each case, and the
    // "clean" case shows that it raises no warning itself.
    const std::string tail = "*toilet,0,camera,0,set,,;*900*1*1*0*0*0*0";
    // The fourth value of a toilet element is the stall number; -1, 99 and 150 try both sides of
    // the range 0 to 99.
    struct Case {
        const char* name;
        std::string elements;
        std::string warning; // empty: none expected
    } cases[] = {
        {"clean", "toilet,0,50,1,2,video,open;waitpoint,0,0,1,0,video,close;", ""},
        {"unknown kind", "bench,0,50,1,2,video,open;", "element 0: kind \"bench\" is not known"},
        {"payment word", "toilet,0,50,1,2,coins,open;", "payment word \"coins\" is not known"},
        {"state word", "toilet,0,50,1,2,video,opened;", "state word \"opened\" is not known"},
        {"number above 99", "toilet,0,50,150,2,video,open;", "stall number 150 is outside 0 to 99"},
        {"negative number", "toilet,0,50,-1,2,video,open;", "stall number -1 is outside 0 to 99"},
        {"number 99 is fine", "toilet,0,50,99,2,video,open;", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = level({"check", "3*1*" + c.elements + tail});
        EXPECT_EQ(r.code, 0) << r.err;
        if (c.warning.empty())
            EXPECT_EQ(r.err.find("warning:"), std::string::npos) << r.err;
        else
            EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace sk
