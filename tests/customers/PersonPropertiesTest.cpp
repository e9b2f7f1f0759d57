// Requirement draws against small sets of stalls, and matching a stall against a requirement.
#include "CustomerFixture.h"

#include "common/PersonProperties.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sk {
namespace {

using Kind = EnumGenericPersonProperties;
using Dir = EnumDirection;
using Type = EnumToiletType;
using Stall = PersonProperties::StallFacts;

// State 2 is the one the draws count as open. The defaults give a stall that can supply a number
// and nothing else: Up is not a side that can be asked for, and Toilet0 is never drawn as a wanted
// type.
Stall open(int32_t number, Dir d = Dir::Up, Type t = Type::Toilet0) {
    return Stall{2, number, t, d};
}
// Takes the state as given, so a case can offer a stall that would supply a requirement if it were
// open. The cases use 0 and 1, and neither may lead to a draw.
Stall closedOrReady(int32_t state, int32_t number, Dir d, Type t) {
    return Stall{state, number, t, d};
}

// What a requirement asks for, as one comparable value.
struct Ask {
    Dir direction;
    // 0 stands for no number asked for, which is why stalls numbered 0 cannot supply a number
    // requirement.
    int32_t number;
    Type type;
    // The ordering lets std::set hold these values, and the equality that comes with the defaulted
    // operator lets two sets be compared whole.
    auto operator<=>(const Ask&) const = default;
};

// One row of the draw table. The kind asked for and the kind expected are separate because a draw
// that finds no candidate falls back to Normal, with Normal's pay of 50 to 60 and a blank
// requirement.
struct DrawCase {
    std::string name;
    Kind kind;
    std::vector<Stall> stalls;
    Kind expectKind;
    // Both ends are inclusive and both must turn up, so a range given too wide fails just as one
    // given too narrow does.
    int32_t payMin, payMax;
    std::set<Ask> allowed; // every requirement that may be drawn
};

// Draws many times per row and checks each draw against the row, then checks what the draws
// covered together. A direction draw needs an open stall on both the left and the right. A
// side-and-number draw needs the same number on both sides: with 3 on the left, 3 on the right and
// 4 on the left, only 3 can be asked for.
TEST(PersonPropertiesDraw, KindsFallbacksAndPay) {
    const std::vector<DrawCase> cases = {
        {"normal", Kind::Normal, {open(1)}, Kind::Normal, 50, 60, {{Dir::Blank, 0, Type::Blank}}},
        {"ads pays 500..599", Kind::Ads, {}, Kind::Ads, 500, 599, {{Dir::Blank, 0, Type::Blank}}},
        {"type-number has no requirement",
         Kind::ToiletTypeNumber,
         {open(1, Dir::Left, Type::Toilet2)},
         Kind::ToiletTypeNumber,
         50,
         60,
         {{Dir::Blank, 0, Type::Blank}}},
        {"number",
         Kind::Number,
         {open(1), open(2), open(2)},
         Kind::Number,
         55,
         80,
         {{Dir::Blank, 1, Type::Blank}, {Dir::Blank, 2, Type::Blank}}},
        {"number 0 only -> normal",
         Kind::Number,
         {open(0), open(0)},
         Kind::Normal,
         50,
         60,
         {{Dir::Blank, 0, Type::Blank}}},
        {"type",
         Kind::ToiletType,
         {open(1, Dir::Up, Type::Toilet0), open(2, Dir::Up, Type::Toilet3)},
         Kind::ToiletType,
         80,
         100,
         {{Dir::Blank, 0, Type::Toilet3}}},
        {"type0 only -> normal",
         Kind::ToiletType,
         {open(1), open(2)},
         Kind::Normal,
         50,
         60,
         {{Dir::Blank, 0, Type::Blank}}},
        {"both sides",
         Kind::Direction,
         {open(1, Dir::Left), open(2, Dir::Right)},
         Kind::Direction,
         70,
         90,
         {{Dir::Left, 0, Type::Blank}, {Dir::Right, 0, Type::Blank}}},
        {"left only -> normal",
         Kind::Direction,
         {open(1, Dir::Left), open(2, Dir::Left), open(3, Dir::Up)},
         Kind::Normal,
         50,
         60,
         {{Dir::Blank, 0, Type::Blank}}},
        {"side number on two stalls",
         Kind::DirectionNumber,
         {open(3, Dir::Left), open(3, Dir::Right), open(4, Dir::Left)},
         Kind::DirectionNumber,
         90,
         100,
         {{Dir::Left, 3, Type::Blank}, {Dir::Right, 3, Type::Blank}}},
        {"up/down stalls do not count",
         Kind::DirectionNumber,
         {open(3, Dir::Left), open(3, Dir::Up)},
         Kind::Normal,
         50,
         60,
         {{Dir::Blank, 0, Type::Blank}}},
        // The count table covers 0..99: larger or negative numbers can never be asked for.
        {"number beyond the table",
         Kind::DirectionNumber,
         {open(150, Dir::Left), open(150, Dir::Right)},
         Kind::Normal,
         50,
         60,
         {{Dir::Blank, 0, Type::Blank}}},
        {"negative number",
         Kind::DirectionNumber,
         {open(-1, Dir::Left), open(-1, Dir::Right)},
         Kind::Normal,
         50,
         60,
         {{Dir::Blank, 0, Type::Blank}}},
        {"out-of-table number beside valid ones",
         Kind::DirectionNumber,
         {open(100, Dir::Left), open(100, Dir::Right), open(99, Dir::Left), open(99, Dir::Right)},
         Kind::DirectionNumber,
         90,
         100,
         {{Dir::Left, 99, Type::Blank}, {Dir::Right, 99, Type::Blank}}},
        // Stalls that are not open never supply a requirement.
        {"closed stalls ignored",
         Kind::Number,
         {closedOrReady(0, 7, Dir::Left, Type::Toilet2), closedOrReady(1, 8, Dir::Right, Type::Toilet3)},
         Kind::Normal,
         50,
         60,
         {{Dir::Blank, 0, Type::Blank}}},
        {"closed sides ignored",
         Kind::Direction,
         {open(1, Dir::Left), closedOrReady(1, 2, Dir::Right, Type::Toilet0)},
         Kind::Normal,
         50,
         60,
         {{Dir::Blank, 0, Type::Blank}}},
        {"closed types ignored",
         Kind::ToiletType,
         {open(1), closedOrReady(0, 2, Dir::Up, Type::Toilet5)},
         Kind::Normal,
         50,
         60,
         {{Dir::Blank, 0, Type::Blank}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the same seed, so its draws are repeatable and do not change when
        // rows are added or moved.
        Random random(42);
        std::set<Ask> seen;
        // The starting values lie outside every pay range in the table, so the first draw replaces
        // both.
        int32_t lo = 1 << 30, hi = -1;
        // The count has to be large enough to hit both ends of the widest range, 500 to 599. With
        // even draws, the chance of missing one given value out of 100 in 2000 tries is about 2 in
        // a billion.
        for (int i = 0; i < 2000; ++i) {
            const PersonProperties p(c.kind, c.stalls, random);
            // A failed ASSERT leaves the whole test, so one wrong draw is reported once instead of
            // up to 2000 times, and the rows after it do not run.
            ASSERT_EQ(p.enumGenericPersonProperties, c.expectKind);
            const Ask ask{p.direction, p.toiletNumber, p.toiletType};
            ASSERT_TRUE(c.allowed.count(ask))
                << "drew " << int(ask.direction) << "/" << ask.number << "/" << int(ask.type);
            seen.insert(ask);
            lo = std::min(lo, p.money);
            hi = std::max(hi, p.money);
        }
        // Both ends of the pay are reached, and every allowed requirement occurs.
        EXPECT_EQ(lo, c.payMin);
        EXPECT_EQ(hi, c.payMax);
        // Equality checks the direction the loop cannot: each draw was already known to be
        // allowed, and this shows that no allowed requirement is left undrawn.
        EXPECT_EQ(seen, c.allowed);
    }
}

// Numbers are weighted by how many stalls carry them, while sides are not weighted by stalls.
TEST(PersonPropertiesDraw, CandidatesKeepDuplicates) {
    // Numbers 1, 2, 2: number 2 comes up about two times in three; the sides come up about evenly.
    Random random(7);
    // With 6000 draws the standard deviation of either share is about 0.006, so the tolerance of
    // 0.03 is more than four times that. It is still narrow enough to tell 2/3 from the 1/2 that
    // dropping duplicates would give.
    const int n = 6000;
    int twos = 0, lefts = 0;
    const std::vector<Stall> numbers{open(1), open(2), open(2)};
    // One stall on the left and two on the right: picking by stall would give left a third of the
    // time, well outside the tolerance around one half.
    const std::vector<Stall> sides{open(1, Dir::Left), open(2, Dir::Right), open(3, Dir::Right)};
    for (int i = 0; i < n; ++i) {
        // The comparison adds 1 or 0, so the sum counts the draws that asked for number 2.
        twos += PersonProperties(Kind::Number, numbers, random).toiletNumber == 2;
        lefts += PersonProperties(Kind::Direction, sides, random).direction == Dir::Left;
    }
    EXPECT_NEAR(double(twos) / n, 2.0 / 3, 0.03);
    EXPECT_NEAR(double(lefts) / n, 0.5, 0.03);
}

TEST(PersonPropertiesDraw, LevelFormReadsTheLevelsStallsInOrder) {
    test::CustomerWorld w;
    // The fixture's stall is open with number 1; a second stall, also open, has number 5 and one that is
    // destroyed before the draw must be skipped.
    SceneNode& second = w.world.instantiate(stallPrefab(), &w.level->node());
    auto* five = second.getComponent<ToiletPC>();
    five->firstSetting(*w.level, 5, 1, 0);
    // Set after firstSetting, so the stall is open whatever state the setup leaves behind.
    five->isOpenToilet = 2;
    w.level->setUpState().toiletPCsList.emplace_back(five);
    SceneNode& gone = w.world.instantiate(stallPrefab(), &w.level->node());
    auto* dead = gone.getComponent<ToiletPC>();
    // Number 9 is used by no other stall here, so a draw that still read the destroyed one would
    // show up in the result.
    dead->firstSetting(*w.level, 9, 2, 0);
    dead->isOpenToilet = 2;
    w.level->setUpState().toiletPCsList.emplace_back(dead);
    // The stall's entry stays in the level's list after this call, so the draw meets an entry
    // whose stall is gone. The world is advanced a step before drawing.
    w.world.destroy(gone);
    w.world.advance(0.02);

    std::set<int32_t> numbers;
    for (int i = 0; i < 400; ++i) {
        const PersonProperties p = w.level->drawPersonProperties(Kind::Number);
        ASSERT_EQ(p.enumGenericPersonProperties, Kind::Number);
        numbers.insert(p.toiletNumber);
    }
    EXPECT_EQ(numbers, (std::set<int32_t>{1, 5}));
}

// Each part of the requirement that is set must match, and blank parts or numbers of 0 and below
// accept anything. Toilet0 counts as a set type here, although the draws never ask for it.
TEST(PersonPropertiesMatch, IsControl) {
    struct Case {
        const char* name;
        PersonProperties want;
        Stall stall;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"no requirement, any stall", PersonProperties(Dir::Blank, 0, Type::Blank),
         open(7, Dir::Down, Type::Toilet6), true},
        {"negative number means any", PersonProperties(Dir::Blank, -3, Type::Blank), open(7), true},
        {"number matches", PersonProperties(Dir::Blank, 5, Type::Blank), open(5), true},
        {"number differs", PersonProperties(Dir::Blank, 5, Type::Blank), open(6), false},
        {"number ok, type differs", PersonProperties(Dir::Blank, 5, Type::Toilet2),
         open(5, Dir::Up, Type::Toilet3), false},
        {"side matches", PersonProperties(Dir::Left, 0, Type::Blank), open(2, Dir::Left), true},
        {"side differs", PersonProperties(Dir::Left, 0, Type::Blank), open(2, Dir::Right), false},
        {"side and number", PersonProperties(Dir::Right, 3, Type::Blank), open(3, Dir::Right), true},
        {"side ok, number differs", PersonProperties(Dir::Right, 3, Type::Blank), open(4, Dir::Right), false},
        {"type matches", PersonProperties(Dir::Blank, 0, Type::Toilet0), open(1, Dir::Up, Type::Toilet0),
         true},
        // Open or not is the caller's business.
        {"closed stall still matches", PersonProperties(Dir::Blank, 5, Type::Blank),
         closedOrReady(0, 5, Dir::Up, Type::Toilet0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want.isControl(c.stall), c.ok);
    }
}

TEST(PersonPropertiesMatch, ReadsTheStallComponent) {
    test::CustomerWorld w;
    w.stall->toiletNumber = 4;
    w.stall->enumToiletType = Type::Toilet2;
    // Taken from the stall instead of being assumed, so the checks hold whichever way the
    // fixture's stall faces.
    const Dir side = w.stall->direction;
    // The fields were changed directly on the component, so this also shows that stallFacts
    // reports its current values.
    EXPECT_TRUE(PersonProperties(side, 4, Type::Toilet2).isControl(w.stall->stallFacts()));
    EXPECT_FALSE(PersonProperties(side, 4, Type::Toilet3).isControl(w.stall->stallFacts()));
    // Side and type both fit here, so the number alone must cause the refusal.
    EXPECT_FALSE(PersonProperties(side, 5, Type::Blank).isControl(w.stall->stallFacts()));
    // Kind and pay are not consulted: a lowered or ad customer matches any stall.
    PersonProperties ads(Dir::Blank, 0, Type::Blank);
    // Set by hand because the constructor used here takes only side, number and type.
    ads.enumGenericPersonProperties = Kind::Ads;
    ads.money = 599;
    EXPECT_TRUE(ads.isControl(w.stall->stallFacts()));
}

} // namespace
} // namespace sk
