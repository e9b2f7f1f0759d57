// Level setup: walk rows, camera positions, stalls and spots from their node names, and the definition.

#include "LevelFixture.h"

#include "common/EnumGenericPersonProperties.h"
#include "common/EnumToiletType.h"

#include <gtest/gtest.h>

#include <set>

namespace sk::test {
namespace {

// Checks what a level holds once it is set up and before play starts. Apart from this first test,
// which builds a walk node by hand and calls setWalkPoints directly, the tests change a copy of
// defaultDefinition(), pass it to setUp and read the stalls, spots and level state back. The order
// of strFirstValues matters to them: entries 0 to 5 are the stalls and 6 to 9 the spots, so a
// record is replaced by its position. The fixture takes the random seed first and the
// rewarded-video switch second.
TEST(LevelSetup, WalkRowsAreRunsOfEqualZInChildOrder) {
    struct Case {
        std::vector<float> z;
        std::vector<size_t> rowSizes;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{5, 5, 5, 8, 8}, {3, 2}, {"Point_0_0", "Point_0_1", "Point_0_2", "Point_1_0", "Point_1_1"}},
        // The same z apart in child order makes two rows.
        {{5, 8, 5}, {1, 1, 1}, {"Point_0_0", "Point_1_0", "Point_2_0"}},
        // A first point at the starting sentinel still opens a row.
        {{-1000, -1000, 2}, {2, 1}, {"Point_0_0", "Point_0_1", "Point_1_0"}},
    };
    for (const auto& c : cases) {
        LevelFixture f;
        SceneNode& walk = f.world.createNode("Walk", f.levelNode);
        for (float z : c.z)
            f.world.createNode("w", &walk).setPosition(Vec3(0, 0, z));
        // setUp is not called here, so the parent node has to be in the state before setWalkPoints
        // reads its children.
        f.level->setUpState().parentWalkPoint = &walk;
        f.level->setWalkPoints();
        // An assert, because the loop below indexes walkPoints by the expected row count.
        ASSERT_EQ(f.level->state().walkPoints.size(), c.rowSizes.size());
        for (size_t r = 0; r < c.rowSizes.size(); ++r)
            EXPECT_EQ(f.level->state().walkPoints[r].size(), c.rowSizes[r]);
        // The children were all created as "w", so these names come from setWalkPoints: row, then
        // place in the row. With z 5, 5, 5, 8, 8 the fourth child opens row 1 and its place
        // restarts at 0, giving Point_1_0.
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(walk.child(i)->name(), c.names[i]);
    }
}

TEST(LevelSetup, ElementsTakeAreasNumbersAndDefinitionValues) {
    LevelFixture f;
    f.setUp();
    ASSERT_EQ(f.level->state().toiletPCsList.size(), 6u);
    ASSERT_EQ(f.level->state().waitPointPCsList.size(), 4u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.stall(i).cameraIndex, stallAreas[i]) << i;
        EXPECT_EQ(f.stall(i).toiletIndex, i);
        // The definition replaces the number from the node name.
        EXPECT_EQ(f.stall(i).toiletNumber, 20 + i);
        EXPECT_EQ(f.stall(i).openedMoney, 10 * (i + 1));
        EXPECT_EQ(f.stall(i).enumToiletType, EnumToiletType(i % 3));
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.spot(i).cameraIndex, spotAreas[i]);
        EXPECT_EQ(f.spot(i).index, i);
        EXPECT_EQ(f.spot(i).openedMoney, 10 * (i + 1));
    }
    // 2 is open, 1 is offered for sale and 0 is closed: stalls 0 and 1 can be used, stall 2 can be
    // bought for 30.
    EXPECT_EQ(f.stallStates(), (std::vector<int>{2, 2, 1, 0, 0, 0}));
    EXPECT_EQ(f.spotStates(), (std::vector<int>{2, 0, 0, 0}));
    EXPECT_FALSE(f.finish->activeSelf());
    EXPECT_EQ(f.level->state().cameraSetPositions.size(), 3u);
    EXPECT_EQ(f.level->state().currentCameraPositionIndex, 0);
    // Position 0 is taken at once.
    EXPECT_EQ(f.camera->node().position(), f.cameraPositions[0]->position());
    EXPECT_EQ(f.level->state().walkPoints.size(), 2u);
    // The first requirement is a plain customer.
    EXPECT_EQ(f.level->state().nextEnumGenericPersonProperties,
              (std::vector<EnumGenericPersonProperties>{EnumGenericPersonProperties::Normal}));
    EXPECT_EQ(f.level->state().moneyTotal, 0);
    // Setting up does not start play; tests that need the play clock set isPlay themselves.
    EXPECT_FALSE(f.level->state().isPlay);
}

TEST(LevelSetup, StallNumberComesFromItsNameUntilTheDefinitionSetsIt) {
    LevelFixture f;
    JsonLevelProperties def = defaultDefinition();
    def.strFirstValues.erase(def.strFirstValues.begin() + 4); // no record for stall 4
    f.setUp(def);
    // With its record stall 4 would have number 24 (20 + 4); without it the 5 from the node name
    // stays. The camera area is still set, so it does not depend on the record.
    EXPECT_EQ(f.stall(4).toiletNumber, 5);
    EXPECT_EQ(f.stall(4).cameraIndex, 1);
}

TEST(LevelSetup, PaymentWordsGiveUnlockKindsOnlyWithRewardedVideosOn) {
    struct Case {
        int rewarded;
        std::string word;
        int kind;
    };
    const Case cases[] = {{1, "videoonly", 2}, {1, "video", 3},     {1, "money", 1},
                          {1, "other", 1},     {0, "videoonly", 1}, {0, "video", 1}};
    for (const auto& c : cases) {
        LevelFixture f(1, c.rewarded);
        JsonLevelProperties def = defaultDefinition();
        // Price 40 and number 23 are the default ones of stall 3 (10 * 4 and 20 + 3). An unknown
        // payment word falls back to kind 1, the money kind.
        def.strFirstValues[3] = record("toilet", 3, 40, 23, 0, c.word, "ready");
        f.setUp(def);
        EXPECT_EQ(f.stall(3).openedType, c.kind) << c.rewarded << " " << c.word;
    }
}

TEST(LevelSetup, MalformedRecordsAreSkipped) {
    LevelFixture f;
    JsonLevelProperties def = defaultDefinition();
    // The bad records come after the good ones, so one that was wrongly applied would overwrite a
    // good value. Reading "x" as 0, for instance, would close stall 0 and change the first state
    // below.
    def.strFirstValues.push_back({"toilet", "1", "5"});                             // too short
    def.strFirstValues.push_back(record("toilet", 99, 5, 1, 0, "money", "open"));   // no such stall
    def.strFirstValues.push_back({"toilet", "x", "5", "1", "0", "money", "close"}); // not a number
    def.strFirstValues.push_back(record("lamp", 0, 5, 1, 0, "money", "close"));     // unknown kind
    f.setUp(def);
    EXPECT_EQ(f.stallStates(), (std::vector<int>{2, 2, 1, 0, 0, 0}));
}

// The random video-only / money-only choice never touches the first two stalls, the last stall, the
// first spot or the last spot, and each draw takes a different candidate.
TEST(LevelSetup, OnlyKindsArePickedAmongClosedMiddleElements) {
    // Collected over the seeds: each single seed must keep the rules, and the sets then show that
    // the choice reaches every candidate.
    std::set<int> stallsPicked, spotsPicked;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        LevelFixture f(seed, 1);
        JsonLevelProperties def = defaultDefinition();
        // Each stall starts closed and at kind 3, so a kind of 2 or 1 afterwards can only come
        // from the random choice.
        for (int i = 0; i < 6; ++i)
            def.strFirstValues[size_t(i)] = record("toilet", i, 10, i + 1, 0, "video", "close");
        for (int i = 0; i < 4; ++i)
            def.strFirstValues[size_t(6 + i)] = record("waitpoint", i, 10, 0, 0, "money", "close");
        def.sadeceReklamlaAcilabilecekToiletSayisi = 2;
        def.sadeceParaylaAcilabilecekToiletSayisi = 5; // more than the candidates: the rest is dropped
        def.sadeceReklamlaAcilabilecekWaitPointSayisi = 1;
        def.sadeceParaylaAcilabilecekWaitPointSayisi = 1;
        f.setUp(def);
        int video = 0, money = 0;
        for (int i = 0; i < 6; ++i) {
            const int kind = f.stall(i).openedType;
            if (i < 2 || i == 5) {
                EXPECT_EQ(kind, 3) << "stall " << i << " seed " << seed;
                continue;
            }
            video += kind == 2;
            money += kind == 1;
            if (kind != 3)
                stallsPicked.insert(i);
        }
        // Three candidates (2, 3, 4): two video-only, then one money-only.
        EXPECT_EQ(video, 2);
        EXPECT_EQ(money, 1);
        // The spots were written with the word "money", yet those outside the choice are expected
        // at kind 3, unlike a stall with that word.
        EXPECT_EQ(f.spot(0).openedType, 3);
        EXPECT_EQ(f.spot(3).openedType, 3);
        // Which middle spot becomes video-only depends on the seed, so the two are compared
        // without order.
        std::multiset<int> middle{f.spot(1).openedType, f.spot(2).openedType};
        EXPECT_EQ(middle, (std::multiset<int>{1, 2}));
        // Spot 1 is enough: spot 2 holds the other kind, so seeing both 1 and 2 here means both
        // orders occurred.
        spotsPicked.insert(f.spot(1).openedType);
    }
    EXPECT_EQ(stallsPicked, (std::set<int>{2, 3, 4}));
    EXPECT_EQ(spotsPicked, (std::set<int>{1, 2}));
}

TEST(LevelSetup, OnlyKindsSkipElementsThatAreNotClosed) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        LevelFixture f(seed, 1);
        JsonLevelProperties def = defaultDefinition();
        for (int i = 0; i < 6; ++i)
            def.strFirstValues[size_t(i)] =
                record("toilet", i, 10, i + 1, 0, "video", i == 2 || i == 3 ? "ready" : "close");
        // Three are asked for, but with stalls 2 and 3 on offer stall 4 is the one candidate left,
        // so the result is the same for each seed.
        def.sadeceReklamlaAcilabilecekToiletSayisi = 3;
        f.setUp(def);
        EXPECT_EQ(f.stall(2).openedType, 3);
        EXPECT_EQ(f.stall(3).openedType, 3);
        EXPECT_EQ(f.stall(4).openedType, 2);
    }
}

} // namespace
} // namespace sk::test
