// The six built-in levels on their real templates: set up from their definitions, then bought out with
// money, one offer at a time, until the finish opens.

#include "LevelFixture.h"

#include "flow/BuiltInLevels.h"
#include "prefabs/LevelPrefab.h"

#include <gtest/gtest.h>

namespace sk::test {
namespace {

// Runs each definition under two seeds, and SCOPED_TRACE names the pair in any failure. Every pass
// starts from a fresh LevelFixture, so no purchase carries over to the next.
TEST(BuiltInLevelsPlay, EveryLevelCanBeBoughtOutAreaByAreaToTheFinish) {
    for (int number = 1; number <= BuiltInLevels::count; ++number) {
        for (uint64_t seed : {1u, 2u}) {
            SCOPED_TRACE("definition " + std::to_string(number) + " seed " + std::to_string(seed));
            LevelFixture f(seed);
            const auto parsed = JsonLevelProperties::parse(BuiltInLevels::definition(number));
            ASSERT_TRUE(parsed.ok) << parsed.error;
            PrefabPtr prefab = LevelPrefab::builtIn(parsed.value.levelGameGroundNumber);
            ASSERT_TRUE(prefab);
            SceneNode& node = f.world.instantiate(prefab, f.root);
            LevelPC* level = node.getComponent<LevelPC>();
            ASSERT_NE(level, nullptr);
            // The fixture's constructor left its own small level here; the controller has to refer
            // to the level that is set up and clicked below.
            f.lc->currentLevel = level;
            level->firstSetting(*f.mc, 1, parsed.value);
            // A balance this large keeps the prices from deciding how far the level opens.
            level->setUpState().moneyTotal = 1000000;
            const size_t cameras = level->state().cameraSetPositions.size();
            ASSERT_GT(cameras, 0u);

            int purchases = 0;
            // The cap ends the loop when the finish never activates, so the test fails at the
            // expectation below instead of hanging.
            while (!level->state().nextAreaTrf->activeSelf() && purchases < 200) {
                // Both loops share this flag, so a pass buys one thing at most, stalls before
                // spots. The states are then read afresh, since a purchase may put something else
                // on sale. State 1 is on offer and 2 is bought.
                bool bought = false;
                for (auto& stall : level->state().toiletPCsList)
                    if (!bought && stall->isOpenToilet == 1) {
                        level->clickedToilet(*stall, 1);
                        bought = true;
                    }
                for (auto& spot : level->state().waitPointPCsList)
                    if (!bought && spot->isOpened == 1) {
                        level->clickedWaitPoint(*spot, 1);
                        bought = true;
                    }
                ASSERT_TRUE(bought) << "nothing left on sale after " << purchases << " purchases";
                ++purchases;
            }
            EXPECT_TRUE(level->state().nextAreaTrf->activeSelf());
            // Buying everything must also have moved the camera to its last position: index 2 when
            // there are three.
            EXPECT_EQ(level->state().currentCameraPositionIndex, int32_t(cameras) - 1);
            for (auto& stall : level->state().toiletPCsList)
                EXPECT_EQ(stall->isOpenToilet, 2);
            for (auto& spot : level->state().waitPointPCsList)
                EXPECT_EQ(spot->isOpened, 2);
        }
    }
}

} // namespace
} // namespace sk::test
