// The bot's reading of a state line: the members it uses, taken as the JSON library would take them,
// whatever else the line holds around them.

#include "app/headless/AutoPlayState.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

TEST(AutoPlayState, MembersAreReadByKindAndAnythingElseReadsAsMissing) {
    const AutoPlayState s = AutoPlayState::read(
        R"({"time":12.5,"seed":18446744073709551615,"phase":"playing","levelNumber":6,"definition":6.0,)"
        R"("money":null,"nextLevelValue":"900","hud":{"caption":"a \"}\" [b]","loading":false},)"
        R"("camera":{"position":[1.0,-2e-3,3E+2],"euler":null},"finish":{"active":true,"alpha":0.5},)"
        R"("stalls":[{"index":3,"name":"x","state":2,"full":true,"type":-1},7,{"index":4,"full":1}],)"
        R"("spots":[],"customers":[{"id":9007199254740993,"mode":2,"spot":1,"stall":null,)"
        R"("position":[0.0,0.0,0.0],"bubble":{"visible":false,"screen":[1.0,2.0]}}],)"
        R"("playTime":3,"ads":{"initialised":true,"showing":"rewarded\u0021"},)"
        R"("rate":{"open":true,"stars":0,"laterShown":false,"neverShown":true}})"
        "\n");
    EXPECT_EQ(s.time, 12.5);
    EXPECT_EQ(s.playTime, 3.0) << "a whole number is a number too";
    EXPECT_EQ(s.phase, "playing");
    EXPECT_EQ(s.levelNumber, 6);
    EXPECT_EQ(s.definition, std::nullopt) << "6.0 is not a whole number to the library";
    EXPECT_EQ(s.money, std::nullopt);
    EXPECT_EQ(s.nextLevelValue, std::nullopt) << "a text is not a number";
    EXPECT_TRUE(s.loadingHidden);
    EXPECT_TRUE(s.finishActive);
    EXPECT_EQ(s.adShowing, "rewarded!") << "escapes are decoded";
    EXPECT_TRUE(s.rateOpen);
    EXPECT_TRUE(s.rateNeverShown);
    EXPECT_FALSE(s.rateLaterShown);

    ASSERT_EQ(s.stalls.size(), 3u);
    EXPECT_EQ(s.stalls[0].index, 3);
    EXPECT_EQ(s.stalls[0].state, 2);
    EXPECT_EQ(s.stalls[0].type, -1);
    EXPECT_TRUE(s.stalls[0].full);
    EXPECT_EQ(s.stalls[1].index, std::nullopt) << "an entry that is not an object reads as empty";
    EXPECT_FALSE(s.stalls[2].full) << "only true is true";
    EXPECT_EQ(s.element(true, 4), &s.stalls[2]);
    EXPECT_EQ(s.element(true, 5), nullptr);
    EXPECT_EQ(s.element(false, 3), nullptr);

    ASSERT_EQ(s.customers.size(), 1u);
    EXPECT_EQ(s.customers[0].id, int64_t(9007199254740993)) << "ids are read exactly, not as doubles";
    EXPECT_EQ(s.customers[0].mode, 2);
    EXPECT_EQ(s.customers[0].spot, 1);
}

TEST(AutoPlayState, ALineThatIsNotOneJsonObjectReadsAsEmpty) {
    for (const char* line : {"", "null", "[]", "{\"time\":1", "{\"time\":1}{", "{\"time\":1,}",
                             "{\"phase\":\"playing}", "{\"a\":[1,2}", "{\"time\" 1}", "{\"t\":tru}"}) {
        const AutoPlayState s = AutoPlayState::read(line);
        EXPECT_EQ(s.time, std::nullopt) << line;
        EXPECT_TRUE(s.phase.empty()) << line;
    }
    EXPECT_EQ(AutoPlayState::read(" {\"time\":1} \n").time, 1.0) << "white space around it is fine";
}

} // namespace
} // namespace sk
