// The analytics hooks: the remote switch decides what reaches the kit; the first line of a level start
// is written either way.
#include "services/KvStatics.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/services/MemoryPrefStore.h"
#include "flow/MainControl.h"
#include "services/KvPrefs.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

// Calls the same three hooks with the remote switch at 0 and at 1 and compares the log lines and
// the kept events. Events are kept in both cases, three for three calls, and the switch shows in
// their toKit mark and in which lines are written. The settings are loaded, changed and linked to
// the control before the hooks are called.
TEST(KvStatics, RemoteSwitchDecidesWhatReachesTheKit) {
    struct Case {
        int32_t publisherSwitch;
        std::vector<std::string> lines;
    };
    // One levelStart writes two lines when the switch is on, so three calls give four lines; when
    // it is off only its first line remains.
    const Case cases[] = {
        {0, {"Zestkit : LevelStart 1: 3"}},
        {1,
         {"Zestkit : GameStart ", "Zestkit : LevelStart 1: 3", "Zestkit : LevelStart 2: 3",
          "Zestkit : LevelFinished : 7 - isLevelComple: True - Score : 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.publisherSwitch);
        MemoryPrefStore store;
        World world;
        SceneNode& root = world.createNode("Game");
        MainControl& mc = root.addComponent<MainControl>();
        KvPrefs& prefs = root.addComponent<KvPrefs>();
        KvStatics& statics = root.addComponent<KvStatics>();
        prefs.firstSetting(store, 1, true, true);
        // Set after prefs.firstSetting, so that loading the settings cannot overwrite the value of
        // the case.
        prefs.gameJsonAds.isPublishertatics = c.publisherSwitch;
        mc.kvPrefs = prefs;
        statics.firstSetting();

        ScopedLogCapture log;
        statics.gameStart();
        statics.levelStart(3);
        statics.levelFinished(7, true, 0);
        EXPECT_EQ(log.lines(), c.lines);
        ASSERT_EQ(statics.events().size(), 3u);
        for (const auto& e : statics.events())
            EXPECT_EQ(e.toKit, c.publisherSwitch != 0);
        // The third call is at index 2. Its level 7 differs from the 3 of the level start, so a
        // mixed-up event would show.
        const auto& finished = statics.events()[2];
        EXPECT_EQ(finished.kind, KvStatics::Event::Kind::LevelFinished);
        EXPECT_EQ(finished.levelNumber, 7);
        EXPECT_TRUE(finished.isLevelComplete);
        EXPECT_EQ(finished.score, 0);
    }
}

} // namespace
} // namespace sk
