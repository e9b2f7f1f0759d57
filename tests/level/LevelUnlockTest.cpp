// The unlock pass across areas, camera moves, the finish and the unlock-record evaluation.

#include "LevelFixture.h"

#include "engine/ui/UIRect.h"
#include "prefabs/HudPrefab.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"

#include <gtest/gtest.h>

namespace sk::test {
namespace {

// Every element of area 0 open except stall 2 (ready), everything beyond closed.
JsonLevelProperties areaZeroDone() {
    JsonLevelProperties def = defaultDefinition();
    def.strFirstValues[7] = record("waitpoint", 1, 20, 0, 0, "money", "open");
    return def;
}

void expectCameraAt(LevelFixture& f, size_t index) {
    const Vec3 p = f.camera->node().position();
    const Vec3 t = f.cameraPositions[index]->position();
    EXPECT_NEAR(p.x, t.x, 1e-3);
    EXPECT_NEAR(p.y, t.y, 1e-3);
    EXPECT_NEAR(p.z, t.z, 1e-3);
}

TEST(LevelUnlock, PassWithTwoMoneyOffersOnlySavesAndRecomputesTheInterval) {
    LevelFixture f;
    JsonLevelProperties def = defaultDefinition();
    def.strFirstValues[7] = record("waitpoint", 1, 20, 0, 0, "money", "ready");
    f.setUp(def);
    f.level->setUpState().waitNextPerson_Min = 99;
    f.level->openControlProperties(EnumOpenType::Toilet, 2);
    EXPECT_EQ(f.stallStates(), (std::vector<int>{2, 2, 1, 0, 0, 0}));
    EXPECT_EQ(f.spotStates(), (std::vector<int>{2, 1, 0, 0}));
    EXPECT_NE(f.level->state().waitNextPerson_Min, 99);
    EXPECT_EQ(f.stored().toiletOpenType, f.stallStates());
}

TEST(LevelUnlock, EmptyAreaMovesTheCameraOnAndOffersThere) {
    LevelFixture f;
    f.setUp(areaZeroDone());
    f.level->setUpState().moneyTotal = 30;
    f.level->clickedToilet(f.stall(2), 1);
    // Area 0 has nothing closed: the pass goes to area 1 and offers in list order.
    EXPECT_EQ(f.level->state().currentCameraPositionIndex, 1);
    EXPECT_EQ(f.stallStates()[2], 2);
    // One offer, the first stall or the first spot of the area (list order); the bought stall still
    // counted as a money offer during the pass, so the second ends it.
    EXPECT_EQ((f.stall(3).isOpenToilet == 1) + (f.spot(2).isOpened == 1), 1);
    EXPECT_EQ(f.stall(4).isOpenToilet, 0);
    // The move is animated over 1.1 s.
    f.world.advance(0.5);
    EXPECT_GT(glm::distance(f.camera->node().position(), f.cameraPositions[1]->position()), 0.01f);
    f.world.advance(0.7);
    expectCameraAt(f, 1);
}

TEST(LevelUnlock, PassRunsAcrossAllAreasAndOpensTheFinishLast) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        LevelFixture f(seed);
        f.setUp(areaZeroDone());
        f.level->setUpState().moneyTotal = 10000;
        // Buy whatever is offered until nothing is left.
        for (int guard = 0; guard < 40 && !f.finish->activeSelf(); ++guard) {
            bool bought = false;
            for (int i = 0; i < 6 && !bought; ++i)
                if (f.stall(i).isOpenToilet == 1) {
                    f.level->clickedToilet(f.stall(i), 1);
                    bought = true;
                }
            for (int i = 0; i < 4 && !bought; ++i)
                if (f.spot(i).isOpened == 1) {
                    f.level->clickedWaitPoint(f.spot(i), 1);
                    bought = true;
                }
            ASSERT_TRUE(bought) << "nothing offered, seed " << seed;
            // Offers never run ahead of the camera.
            for (int i = 0; i < 6; ++i)
                if (f.stall(i).isOpenToilet == 1) {
                    EXPECT_LE(f.stall(i).cameraIndex, f.level->state().currentCameraPositionIndex);
                }
        }
        EXPECT_TRUE(f.finish->activeSelf());
        EXPECT_EQ(f.stallStates(), (std::vector<int>(6, 2)));
        EXPECT_EQ(f.spotStates(), (std::vector<int>(4, 2)));
        EXPECT_EQ(f.level->state().currentCameraPositionIndex, 2);
    }
}

TEST(LevelUnlock, AreaPastTheLastCameraStopsThePass) {
    LevelFixture f;
    // Stall 5 claims area 7, which has no camera position.
    f.levelNode->find("Toilets")->child(5)->setName("Toilet-7-6");
    JsonLevelProperties def = areaZeroDone();
    for (int i = 3; i < 5; ++i)
        def.strFirstValues[size_t(i)] = record("toilet", i, 10, 1, 0, "money", "open");
    def.strFirstValues[8] = record("waitpoint", 2, 10, 0, 0, "money", "open");
    def.strFirstValues[9] = record("waitpoint", 3, 10, 0, 0, "money", "open");
    f.setUp(def);
    f.level->setUpState().moneyTotal = 30;
    f.level->clickedToilet(f.stall(2), 1); // would look for area 7 for ever
    EXPECT_EQ(f.stall(2).isOpenToilet, 2);
    EXPECT_EQ(f.stall(5).isOpenToilet, 0);
    EXPECT_EQ(f.level->state().currentCameraPositionIndex, 2);
    EXPECT_FALSE(f.finish->activeSelf());
}

TEST(LevelUnlock, CameraMoveToPositionZeroIsNeverAnimated) {
    LevelFixture f;
    f.setUp();
    f.camera->node().setPosition(Vec3(50, 50, 50));
    f.level->setCameraIndexPosition(0, true);
    expectCameraAt(f, 0);
    f.level->setCameraIndexPosition(2, false);
    expectCameraAt(f, 2);
    EXPECT_EQ(f.level->state().currentCameraPositionIndex, 0); // callers set it
    f.level->setCameraIndexPosition(9, true);                  // no such position: stays
    expectCameraAt(f, 2);
}

TEST(LevelUnlock, FinishIsDimUntilTheMoneyReachesTheTarget) {
    struct Case {
        int money;
        float alpha;
        bool back2;
    };
    const Case cases[] = {{99, 0.35f, false}, {100, 1.0f, true}, {0, 0.35f, false}};
    for (const auto& c : cases) {
        LevelFixture f;
        f.setUp();
        f.level->setUpState().moneyTotal = c.money;
        f.level->openLevelFinish_NextLevel(true, true);
        EXPECT_TRUE(f.finish->activeSelf());
        auto* text = f.finish->find("TextMoney")->getComponent<WorldText>();
        EXPECT_EQ(text->text, "100");
        EXPECT_FLOAT_EQ(text->color.a, c.alpha) << c.money;
        EXPECT_FLOAT_EQ(f.finish->find("Text")->getComponent<WorldText>()->color.a, c.alpha);
        const Rgba plate = f.finish->find("Back1")->getComponent<MeshRenderer>()->instanceMaterial()->color;
        EXPECT_FLOAT_EQ(plate.a, c.alpha);
        EXPECT_EQ(Vec3(plate), Vec3(0.2f, 0.6f, 0.3f)); // the plate keeps its own colour
        EXPECT_EQ(f.finish->find("Back2")->activeSelf(), c.back2);
    }
}

TEST(LevelUnlock, MoneyChangeRecoloursTheFinishWithoutShowingIt) {
    LevelFixture f;
    f.setUp();
    f.lc->addMoney(150, false, Vec3(0));
    EXPECT_FALSE(f.finish->activeSelf());
    EXPECT_TRUE(f.finish->find("Back2")->activeSelf());
}

TEST(LevelUnlock, UnlockRecordsRaiseStatesAndAreRemoved) {
    LevelFixture f;
    JsonLevelProperties def = defaultDefinition();
    auto rec = [](EnumOpenType t, int i, EnumOpenType t2, int i2, EnumReturnType r) {
        OpenControlValue v;
        v.type = t;
        v.index = i;
        v.type2 = t2;
        v.index2 = i2;
        v.enumReturn = r;
        return v;
    };
    def.openControlValues = {
        rec(EnumOpenType::Toilet, 2, EnumOpenType::Toilet, 3, EnumReturnType::Ready),
        rec(EnumOpenType::Toilet, 2, EnumOpenType::WaitPoint, 1, EnumReturnType::Open),
        rec(EnumOpenType::Toilet, 2, EnumOpenType::Toilet, 0, EnumReturnType::Set),     // never lowers
        rec(EnumOpenType::Toilet, 2, EnumOpenType::Camera, 0, EnumReturnType::Open),    // stays
        rec(EnumOpenType::WaitPoint, 2, EnumOpenType::Toilet, 4, EnumReturnType::Open), // other trigger
    };
    f.setUp(def);
    f.level->openControlProperties2(EnumOpenType::Toilet, 2);
    EXPECT_EQ(f.stall(3).isOpenToilet, 1);
    EXPECT_EQ(f.spot(1).isOpened, 2);
    EXPECT_EQ(f.stall(0).isOpenToilet, 2);
    EXPECT_EQ(f.stall(4).isOpenToilet, 0);
    ASSERT_EQ(f.level->state().levelProperties.openControlValues.size(), 2u);
    EXPECT_EQ(f.level->state().levelProperties.openControlValues[0].type2, EnumOpenType::Camera);
    EXPECT_EQ(f.level->state().levelProperties.openControlValues[1].type, EnumOpenType::WaitPoint);
}

// The bubble scale is the ratio of two projected level points to the bubble template's own control
// points: it follows the camera (after a move has finished) and never exceeds 1.3.
TEST(LevelUnlock, BubbleScaleFollowsTheCameraAndIsCapped) {
    LevelFixture f;
    SceneNode& hud = HudPrefab::build(f.world);
    auto* pm = hud.getComponent<PanelMain>();
    ASSERT_NE(pm, nullptr);
    f.mc->pm = pm;
    pm->firstSetting(*f.mc);
    SceneNode* sample = pm->panelGame->sampleBubble.get();
    ASSERT_NE(sample, nullptr);
    if (!sample->find("ControlPoint2")) {
        // The scale measures against a second control point of the template, left of the first.
        auto& rect = f.world.createNode("ControlPoint2", sample).addComponent<UIRect>();
        const auto* first = sample->find("ControlPoint")->getComponent<UIRect>();
        rect.anchor = first->anchor;
        rect.pivot = first->pivot;
        rect.size = first->size;
        rect.setAnchoredPosition(first->anchoredPosition() + Vec2(-86, 0));
    }
    f.cameraPositions[1]->setPosition(Vec3(0, 60, -50));  // far above the control points
    f.cameraPositions[2]->setPosition(Vec3(0, 1.2f, -1)); // close to them
    f.setUp();
    f.level->startPerson();
    f.world.advance(0.2); // the timed call after setup
    const float start = f.level->state().bubbleSize;
    EXPECT_GT(start, 0);

    f.level->setCameraIndexPosition(1, true);
    f.world.advance(0.5);
    EXPECT_EQ(f.level->state().bubbleSize, start); // not before the move ends
    f.world.advance(0.7);
    const float far = f.level->state().bubbleSize;
    EXPECT_GT(far, 0);
    EXPECT_LT(far, start);
    f.world.advance(1);
    PersonPC& person = *f.level->state().allPerson.at(0);
    ASSERT_TRUE(person.state().bubble);
    EXPECT_NEAR(person.state().bubble->localScale().x, far, 1e-4);

    f.level->setCameraIndexPosition(2, false);
    EXPECT_FLOAT_EQ(f.level->state().bubbleSize, 1.3f);
}

} // namespace
} // namespace sk::test
