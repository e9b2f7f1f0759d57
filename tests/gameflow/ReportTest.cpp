// Game reports: which table each status goes to, its fields, and the analytics event raised with it,
// whether or not anything can be sent.
#include "FlowScene.h"

#include "engine/services/FixedDeviceFacts.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "services/KVInternetSend.h"
#include "services/KvStatics.h"

#include <gtest/gtest.h>

namespace sk::test {
namespace {

// All cases run in one scene and one after another, so the sent records and the events pile up;
// each round looks at the newest entry of both lists.
TEST(Report, StatusChoosesTableAndAnalyticsEvent) {
    using Kind = KvStatics::Event::Kind;
    struct Case {
        int32_t status;
        Enum_TableName table;
        bool analytics;
        Kind kind;
    };
    // Status 2 raises the same LevelStart as status 0. Where analytics is false the empty kind is
    // a filler that is not compared.
    const Case cases[] = {
        {0, Enum_TableName::pellinor_game_completed, true, Kind::LevelStart},
        {1, Enum_TableName::pellinor_game_completed, true, Kind::LevelFinished},
        {2, Enum_TableName::pellinor_game_completed, true, Kind::LevelStart},
        {11, Enum_TableName::pellinor_game_playing, false, {}},
        {12, Enum_TableName::pellinor_game_playing, false, {}},
        {21, Enum_TableName::pellinor_game_playing, false, {}},
        {22, Enum_TableName::pellinor_game_playing, false, {}},
        {41, Enum_TableName::pellinor_game_playing, false, {}},
    };
    PlatformServices services = memoryServices();
    // The level has to be in the store before the scene starts. 4 differs from the 1 of an empty
    // store, so the levelNumber check below cannot pass by default.
    storePlayerLevel(*services.store, 4);
    FlowScene s(services);
    s.startGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const size_t events = s.statics->events().size();
        s.control->sendToServer(c.status, 5, -6, "info");
        const auto& r = s.sender->sentRecords().back();
        EXPECT_EQ(r.table, c.table);
        ASSERT_GE(r.fields.size(), 4u);
        const std::vector<std::pair<std::string, std::string>> own(r.fields.begin(), r.fields.begin() + 4);
        // The call extends the info text it was given: "info" arrives as "info, GameTime: 0".
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"extra_type", std::to_string(c.status)},
            {"extra_value", "5"},
            {"extra_value2", "-6"},
            {"extra_info", "info, GameTime: 0"}};
        EXPECT_EQ(own, expected);
        EXPECT_EQ(r.fields[4].first, "vl_platform") << "the standard fields follow";
        // Compares growth, not totals, as the start has already raised events: status 1 must add
        // one, status 11 none. It is an ASSERT so that back() is not read as this case's event
        // when nothing was added.
        ASSERT_EQ(s.statics->events().size(), events + (c.analytics ? 1 : 0));
        if (c.analytics) {
            const auto& e = s.statics->events().back();
            EXPECT_EQ(e.kind, c.kind);
            EXPECT_EQ(e.levelNumber, 4) << "the player's level";
            if (c.kind == Kind::LevelFinished) {
                EXPECT_TRUE(e.isLevelComplete);
                EXPECT_EQ(e.score, 0);
            }
        }
    }
}

TEST(Report, NothingIsSentWithoutReportingOrNetworkButAnalyticsStillHears) {
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "reporting off");
        FixedDeviceFacts device;
        PlatformServices services = memoryServices();
        FlowScene s(services);
        // The world gets the address, so setting online to false further down reaches it. The
        // device is declared before the scene and therefore outlives it.
        s.world.setDeviceFacts(&device);
        s.startGame();
        int replies = 0;
        s.sender->addEvent_delegate_getToServerData([&replies](const std::string&) { ++replies; });
        if (offline)
            device.online = false;
        else
            s.mc->isInternetSend = false;
        // Counted after the start, which sends a report and raises events of its own.
        const size_t sent = s.sender->sentRecords().size();
        const size_t events = s.statics->events().size();
        s.control->sendToServer(1, 3, 3, "x");
        s.control->sendToServer(12, 3, 3, "x");
        // Gives a reply a second of game time to turn up before the counter is compared with 0.
        s.world.advance(1);
        EXPECT_EQ(s.sender->sentRecords().size(), sent);
        // Of the two reports just made, status 1 raises an event and status 12 does not, hence one
        // more.
        EXPECT_EQ(s.statics->events().size(), events + 1);
        EXPECT_EQ(replies, 0);
    }
}

} // namespace
} // namespace sk::test
