/*
 * Calls the layout tool in-process through run() and checks the three results a caller sees: the
 * return code, the normal output and the error text. A level number prints that built level as
 * JSON, while --check compares a layout file with the rules for a definition. The tests expect
 * code 0 for success and help, 1 for a file that fails, and 2 for a command line that cannot be
 * used. Layout files are written to the test temp folder first and passed by path.
 */
#include "tools/LayoutTool.h"
#include "engine/core/ScopedLogCapture.h"
#include "prefabs/LayoutRules.h"
#include "prefabs/LevelLayout.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace sk {
namespace {

struct ToolRun {
    int rc = 0;
    std::string out, err;
};

ToolRun run(std::vector<std::string> args) {
    std::ostringstream out, err;
    ToolRun r;
    r.rc = runLayoutTool(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The stream is a temporary, so it is flushed and closed at the end of its statement, before the
// tool opens the path.
std::string writeTemp(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(LayoutTool, PrintsTheBuiltLevelAsOneJsonObject) {
    ScopedLogCapture quiet;
    const ToolRun r = run({"4"});
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    const auto j = nlohmann::json::parse(r.out);
    for (const char* key : {"stalls", "spots", "cameras", "walkRows", "exitPoints", "finish"})
        EXPECT_TRUE(j.contains(key)) << key;
    // The sizes are asserted because j is const, and indexing a const json array past its end is
    // undefined.
    ASSERT_EQ(j["stalls"].size(), 12u);
    ASSERT_EQ(j["spots"].size(), 5u);
    const auto& s1 = j["stalls"][1];
    for (const char* key : {"name", "index", "area", "number", "type", "direction", "state", "kind", "price",
                            "position", "taps"})
        EXPECT_TRUE(s1.contains(key)) << key;
    // Definition 4's stall 1: price 150, number 1, type 2, ready.
    EXPECT_EQ(s1["state"], 1);
    EXPECT_EQ(s1["price"], 150);
    EXPECT_EQ(s1["number"], 1);
    EXPECT_EQ(s1["type"], 2);
    // The shown price label's tap point lies on the 1080 x 1920 screen.
    bool shownPrice = false;
    for (const auto& t : s1["taps"])
        if (t["tag"] == "KVToiletMoney" && t["shown"]) {
            shownPrice = true;
            EXPECT_GT(t["point"][0].get<double>(), 0);
            EXPECT_LT(t["point"][1].get<double>(), 1920);
        }
    // Without this flag the loop would also pass when no tap matched.
    EXPECT_TRUE(shownPrice);
    EXPECT_EQ(j["cameras"].size(), 4u);
    EXPECT_EQ(j["walkRows"][0][0]["name"], "Point_0_0");
    EXPECT_FALSE(j["exitPoints"].empty());
    EXPECT_EQ(j["finish"]["value"], 10000);
}

TEST(LayoutTool, ChecksALayoutFileAndNamesTheBrokenRule) {
    LevelLayout layout;
    std::string error;
    ASSERT_TRUE(builtInLevelLayout(1, layout, error));
    const std::string good = writeTemp("good.json", std::string(builtInLevelLayoutText(1)));
    // No --definition is given, so the tool has to take number 1 from the file's own content.
    ToolRun r = run({"--check", good});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("passes every rule for definition 1"), std::string::npos);

    auto broken = nlohmann::json::parse(builtInLevelLayoutText(1));
    // Only the exit list is emptied, so the message must name that one rule.
    broken["exitPoints"] = nlohmann::json::array();
    r = run({"--check", writeTemp("broken.json", broken.dump()), "--definition", "1"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find(std::string("exits: ") + LayoutRules::exitPoint), std::string::npos) << r.err;

    // Checked against a definition with more stalls than the file has.
    r = run({"--check", good, "--definition", "6"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find(std::string("stalls: ") + LayoutRules::counts), std::string::npos) << r.err;
}

struct BadCall {
    std::vector<std::string> args;
    int rc;
    const char* err;
};

class LayoutToolRefuses : public testing::TestWithParam<BadCall> {};

TEST_P(LayoutToolRefuses, WithAMessage) {
    const ToolRun r = run(GetParam().args);
    EXPECT_EQ(r.rc, GetParam().rc);
    EXPECT_NE(r.err.find(GetParam().err), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

// "1x" shows that a number with trailing characters is refused whole. The a.json case expects 2
// for the bad definition number, not 1 for the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutToolRefuses,
    testing::Values(BadCall{{}, 2, "usage:"}, BadCall{{"7"}, 2, "not a definition number"},
                    BadCall{{"1x"}, 2, "not a definition number"}, BadCall{{"--check"}, 2, "usage:"},
                    BadCall{{"--check", "a.json", "--definition", "0"}, 2, "--definition"},
                    BadCall{{"--check", "/nonexistent/layout.json"}, 1, "cannot read the file"}));

TEST(LayoutTool, RefusesAFileThatIsNotALayout) {
    ToolRun r = run({"--check", writeTemp("notjson.json", "{ stalls: ")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("not valid JSON"), std::string::npos);
    // Valid JSON, but nothing in it tells which definition to check against, so the message asks
    // for the option.
    r = run({"--check", writeTemp("noground.json", "{\"name\": \"x\"}")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("--definition"), std::string::npos);
    // Help that was asked for goes to the normal output with code 0; the empty call above gets its
    // usage text as an error with code 2.
    r = run({"--help"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_NE(r.out.find("level layout N"), std::string::npos);
}

} // namespace
} // namespace sk
