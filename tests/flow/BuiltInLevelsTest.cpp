/*
 * Checks the built-in level definitions as data. Each definition text is parsed once more per test
 * and compared with tables written out by hand, so any change to a price, count or first state has
 * to be repeated here. Two helpers turn the parsed element records into a compact text that a
 * table can hold. The remaining tests check that the unlock list stays within the bounds of every
 * definition and that any level number maps to a definition. No scene or level is built.
 */
#include "flow/BuiltInLevels.h"
#include "common/JsonLevelProperties.h"

#include <gtest/gtest.h>

#include <climits>

namespace sk {
namespace {

// A parse failure is recorded but does not stop the test: the caller then goes on with whatever
// value the failed result holds, and its own comparisons fail as well.
JsonLevelProperties parsed(int number) {
    const auto r = JsonLevelProperties::parse(BuiltInLevels::definition(number));
    EXPECT_TRUE(r.ok) << "definition " << number << ": " << r.error;
    return r.value;
}

// Copies the matching records in the order of the definition, which the position check in cells
// relies on.
std::vector<std::vector<std::string>> elementsOfKind(const JsonLevelProperties& p, const std::string& kind) {
    std::vector<std::vector<std::string>> out;
    // The parser keeps a record without values as an empty vector, so the emptiness test has to
    // come before e[0].
    for (const auto& e : p.strFirstValues)
        if (!e.empty() && e[0] == kind)
            out.push_back(e);
    return out;
}

TEST(BuiltInLevelsTest, SummaryOfTheSix) {
    struct Row {
        int levelNumber, ground, stalls, spots, nextLevelValue, inOrder, withAds;
        int videoStalls, videoSpots, moneyStalls, moneySpots;
    };
    // Written in the member order of Row. If count grows and no row is added, the new row is all
    // zeros and the comparison of levelNumber reports it.
    const Row rows[BuiltInLevels::count] = {
        {1, 1, 12, 4, 5000, 1, 1, 2, 1, 1, 1}, {2, 2, 12, 5, 7000, 1, 1, 2, 1, 1, 1},
        {3, 3, 13, 5, 8000, 1, 1, 2, 1, 1, 1}, {4, 4, 12, 5, 10000, 1, 1, 2, 1, 1, 1},
        {5, 5, 13, 5, 1200, 1, 1, 2, 2, 1, 1}, {6, 6, 14, 5, 15000, 1, 1, 2, 1, 1, 1},
    };
    for (int n = 1; n <= BuiltInLevels::count; ++n) {
        SCOPED_TRACE("definition " + std::to_string(n));
        // Definitions are numbered from 1, the rows from 0.
        const Row& w = rows[n - 1];
        const auto p = parsed(n);
        EXPECT_EQ(p.levelNumber, w.levelNumber);
        EXPECT_EQ(p.levelGameGroundNumber, w.ground);
        EXPECT_EQ(int(elementsOfKind(p, "toilet").size()), w.stalls);
        EXPECT_EQ(int(elementsOfKind(p, "waitpoint").size()), w.spots);
        // Definition 1 must hold exactly 12 + 4 = 16 records. A misspelt kind word would fall out
        // of both counts above and show up here too.
        EXPECT_EQ(int(p.strFirstValues.size()), w.stalls + w.spots); // no record of another kind
        EXPECT_EQ(p.nextLevelValue, w.nextLevelValue);
        EXPECT_EQ(p.elemanlarSiraylaMiAcilsin, w.inOrder);
        EXPECT_EQ(p.reklamlarlaAcilabilsinmi, w.withAds);
        EXPECT_EQ(p.sadeceReklamlaAcilabilecekToiletSayisi, w.videoStalls);
        EXPECT_EQ(p.sadeceReklamlaAcilabilecekWaitPointSayisi, w.videoSpots);
        EXPECT_EQ(p.sadeceParaylaAcilabilecekToiletSayisi, w.moneyStalls);
        EXPECT_EQ(p.sadeceParaylaAcilabilecekWaitPointSayisi, w.moneySpots);
    }
}

// One element as "price/number/type" (stalls) or "price" (spots), then " money" for a money-only
// stall and " open" or " ready" for its first state.
std::string cells(const JsonLevelProperties& p, const std::string& kind) {
    // A stall record "toilet,2,100,3,1,money,ready" becomes "100/3/1 money ready": price, number,
    // type, then the two optional words. The kind and the position are checked here and left out
    // of the text.
    std::string out;
    int position = 0;
    for (const auto& e : elementsOfKind(p, kind)) {
        EXPECT_EQ(e.size(), 7u);
        // The check above does not stop the function, so a short record must be skipped before
        // e[2] to e[6] are read. Skipping also leaves position unchanged, so the elements after it
        // are reported as out of order.
        if (e.size() != 7)
            continue;
        // Positions count from 0 separately for stalls and spots, since the loop sees one kind at
        // a time.
        EXPECT_EQ(e[1], std::to_string(position++)) << "elements are listed in template order";
        EXPECT_TRUE(e[5] == "video" || e[5] == "money") << e[5];
        EXPECT_TRUE(e[6] == "open" || e[6] == "ready" || e[6] == "close") << e[6];
        out += out.empty() ? "" : ";";
        // For a spot just the price is compared; its number and type values do not reach the text.
        out += kind == "toilet" ? e[2] + "/" + e[3] + "/" + e[4] : e[2];
        if (kind == "toilet" && e[5] == "money")
            out += " money";
        // A closed element gets no word, so a plain "200/4/0" in the table means closed.
        if (e[6] != "close")
            out += " " + e[6];
    }
    return out;
}

TEST(BuiltInLevelsTest, ElementsOfEachDefinition) {
    // The first text of each pair lists the stalls and the second the spots, both in definition
    // order. Adjacent string literals are joined by the compiler, so a ";" at the end of a source
    // line is part of the expected text.
    const std::pair<std::string, std::string> want[BuiltInLevels::count] = {
        {"0/1/0 open;0/2/0 open;100/3/1 money ready;200/4/0;400/5/1;600/6/0;200/1/0;400/2/1;500/3/0;600/4/1;"
         "800/5/0;1000/6/1",
         "0 open;100;200;400"},
        {"0/1/0 open;150/2/4 ready;200/3/0;300/1/1;400/2/0;500/3/0;600/4/1;600/1/0;800/2/1;800/3/0;900/4/4;"
         "1000/5/4",
         "0 open;100;200;400;400"},
        {"0/1/0 open;200/2/3 ready;300/3/0;400/1/0;400/2/3;500/3/0;600/4/2;600/4/2;700/5/0;800/5/0;900/6/1;"
         "1000/6/1;1000/6/0",
         "0 open;150;250;400;600"},
        {"0/1/0 open;150/1/2 ready;200/2/2;400/2/0;400/3/0;600/3/1;500/3/1;600/4/2;700/4/2;600/5/1;800/5/0;"
         "1000/5/0",
         "0 open;200;300;500;700"},
        {"0/1/0 open;200/1/5 ready;300/1/5;400/2/0;500/2/0;600/3/4;600/3/4;700/3/0;800/3/0;800/4/5;900/4/5;"
         "1000/5/0;1000/5/0",
         "0 open;150;250;400;600"},
        {"0/1/0 open;200/1/6 ready;300/1/0;400/2/0;500/2/3;600/3/6;700/3/0;800/1/6;900/2/3;1000/3/6;1100/4/2;"
         "1200/4/0;1300/4/0;1500/4/2",
         "0 open;200;400;600;800"},
    };
    for (int n = 1; n <= BuiltInLevels::count; ++n) {
        SCOPED_TRACE("definition " + std::to_string(n));
        const auto p = parsed(n);
        EXPECT_EQ(cells(p, "toilet"), want[n - 1].first);
        EXPECT_EQ(cells(p, "waitpoint"), want[n - 1].second);
    }
}

TEST(BuiltInLevelsTest, OneSharedUnlockListThatFitsEveryDefinition) {
    const auto first = parsed(1);
    // Stops the test if the length differs, because the indexes 25 and 26 below would otherwise
    // read past the end.
    ASSERT_EQ(first.openControlValues.size(), 27u);
    // The repeated record is kept twice.
    const auto& list = first.openControlValues;
    EXPECT_EQ(list[25], list[26]);
    EXPECT_EQ(list[25].type, EnumOpenType::WaitPoint);

    for (int n = 1; n <= BuiltInLevels::count; ++n) {
        SCOPED_TRACE("definition " + std::to_string(n));
        const auto p = parsed(n);
        // As the list is the same everywhere, its indexes must suit the smallest definition: with
        // 12 stalls and 4 spots, stall index 11 and spot index 3 are the highest that pass.
        EXPECT_EQ(p.openControlValues, list);
        const int stalls = int(elementsOfKind(p, "toilet").size());
        const int spots = int(elementsOfKind(p, "waitpoint").size());
        auto fits = [&](EnumOpenType type, int index) {
            switch (type) {
            case EnumOpenType::Toilet:
                return index >= 0 && index < stalls;
            case EnumOpenType::WaitPoint:
                return index >= 0 && index < spots;
            case EnumOpenType::Camera:
                return index >= 0 && index < 4;
            case EnumOpenType::LevelFinish:
                return index == 0;
            }
            // Reached for a value outside the four kinds, such as the 0 the parser leaves for an
            // unknown word, so a misspelt kind in the list fails the test.
            return false;
        };
        for (const auto& u : p.openControlValues) {
            // A camera may be the target of an unlock but not its trigger.
            EXPECT_TRUE(fits(u.type, u.index) && u.type != EnumOpenType::Camera)
                << int(u.type) << "," << u.index;
            EXPECT_TRUE(fits(u.type2, u.index2)) << int(u.type2) << "," << u.index2;
            // Holds in both directions: a camera target needs the return word for Set, and Set may
            // not be used with another target.
            EXPECT_EQ(u.type2 == EnumOpenType::Camera, u.enumReturn == EnumReturnType::Set);
        }
    }
}

TEST(BuiltInLevelsTest, LevelNumbersCycleThroughTheSix) {
    // From 1 upwards the number is (level - 1) % 6 + 1: level 13 gives 12 % 6 + 1 = 1, and 601
    // gives 600 % 6 + 1 = 1. At INT_MIN the subtraction itself would overflow, which is why that
    // end is listed too.
    const std::pair<int, int> cases[] = {
        {1, 1},
        {2, 2},
        {5, 5},
        {6, 6},
        {7, 1},
        {8, 2},
        {12, 6},
        {13, 1},
        {601, 1},
        {INT_MAX, 1},
        // No place in the cycle below 1: the first definition rather than none.
        {0, 1},
        {-1, 1},
        {-6, 1},
        {INT_MIN, 1},
    };
    for (const auto& [level, number] : cases) {
        EXPECT_EQ(BuiltInLevels::definitionNumberForLevel(level), number) << "level " << level;
        EXPECT_EQ(BuiltInLevels::definitionForLevel(level), BuiltInLevels::definition(number));
    }
    // Lookup by definition number does not cycle: 0 and 7 give an empty text, whereas lookup by
    // level 7 gives definition 1.
    EXPECT_TRUE(BuiltInLevels::definition(0).empty());
    EXPECT_TRUE(BuiltInLevels::definition(7).empty());
    // Each definition carries its own number.
    for (int n = 1; n <= BuiltInLevels::count; ++n)
        EXPECT_TRUE(
            BuiltInLevels::definition(n).starts_with(std::to_string(n) + "*" + std::to_string(n) + "*"));
}

} // namespace
} // namespace sk
