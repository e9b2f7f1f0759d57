/*
 * Tests the layout rules from both sides: the built-in layouts must pass without a violation, and
 * deliberately damaged copies of layout 1 must be refused for the expected reason. Each check
 * pairs a layout with the level definition of the same number and returns a list of violations,
 * which the tests search by rule and by the start of the element's name. The damage is kept as
 * small edits in tables, each applied to a newly built layout, so no case sees another's change.
 */
#include "prefabs/LayoutRules.h"
#include "common/JsonLevelProperties.h"
#include "flow/BuiltInLevels.h"
#include "prefabs/LevelLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sk {
namespace {

// Takes the parsed value without looking at whether parsing succeeded, so n must be the number of
// a built-in level.
JsonLevelProperties definition(int n) {
    return JsonLevelProperties::parse(BuiltInLevels::definition(n)).value;
}

LevelLayout builtIn(int g) {
    LevelLayout layout;
    std::string error;
    // A failure is recorded but the layout is still returned, because the ASSERT macros return
    // without a value and cannot be used in a function that returns one.
    EXPECT_TRUE(builtInLevelLayout(g, layout, error)) << error;
    return layout;
}

std::string listed(const std::vector<LayoutRules::Violation>& broken) {
    std::string text;
    for (const auto& v : broken)
        text += v.message() + "\n";
    return text;
}

// Every built-in layout passes every rule, for every area's camera, every screen shape and every
// pair of spot and stall.
class BuiltInLayout : public testing::TestWithParam<int> {};

TEST_P(BuiltInLayout, PassesEveryRule) {
    const auto broken = LayoutRules::check(builtIn(GetParam()), definition(GetParam()));
    EXPECT_TRUE(broken.empty()) << listed(broken);
}

TEST_P(BuiltInLayout, HasExactlyTheDefinitionsCountsAndFourAreas) {
    const LevelLayout layout = builtIn(GetParam());
    int stalls = 0, spots = 0;
    // Reading the member straight off the temporary keeps the whole definition alive until the
    // loop ends. Fetching the list through a function that returns a reference would not guarantee
    // that.
    for (const auto& rec : definition(GetParam()).strFirstValues)
        (rec[0] == "toilet" ? stalls : spots) += 1;
    // More elements than the definition names would stay closed for ever and keep the finish shut.
    EXPECT_EQ(int(layout.stalls.size()), stalls);
    EXPECT_EQ(int(layout.spots.size()), spots);
    EXPECT_GE(layout.cameras.size(), 4u);
}

// The range leaves out its upper end, so this runs levels 1 to 6.
INSTANTIATE_TEST_SUITE_P(Grounds, BuiltInLayout, testing::Range(1, 7));

struct Breakage {
    const char* what;
    std::function<void(LevelLayout&)> edit;
    const char* rule;
    const char* element; // the start of the element named, "" for any
};

class BrokenLayout : public testing::TestWithParam<Breakage> {};

TEST_P(BrokenLayout, IsRefusedNamingTheRule) {
    LevelLayout layout = builtIn(1);
    GetParam().edit(layout);
    const auto broken = LayoutRules::check(layout, definition(1));
    // One edit may break several rules, so a single matching violation is enough and others are
    // tolerated. Searching with rfind from position 0 compares only the start of the element, so
    // "stall 3" matches whatever text follows it.
    bool found = false;
    for (const auto& v : broken)
        found = found || (v.rule == GetParam().rule && v.element.rfind(GetParam().element, 0) == 0);
    EXPECT_TRUE(found) << GetParam().what << ": expected \"" << GetParam().rule << "\" on \""
                       << GetParam().element << "\", got:\n"
                       << listed(broken);
}

const float aisle = 6.2f;

// The edits index layout 1 directly, with no bounds check, so it must keep at least 12 stalls and
// 4 spots. Its cameras are numbered 0 to 3, which makes area 4 the first one without a camera.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLayout,
    testing::Values(
        Breakage{"a stall short", [](LevelLayout& l) { l.stalls.pop_back(); }, LayoutRules::counts, "stalls"},
        Breakage{"a spot short", [](LevelLayout& l) { l.spots.pop_back(); }, LayoutRules::counts, "spots"},
        Breakage{"area past the cameras", [](LevelLayout& l) { l.stalls[11].area = 4; },
                 LayoutRules::areaRange, "stall 11"},
        Breakage{"camera without elements",
                 [](LevelLayout& l) {
                     // Moving area 3's stalls into area 2 leaves camera 3 without a stall while
                     // every stall's area number stays in range.
                     for (auto& s : l.stalls)
                         s.area = s.area == 3 ? 2 : s.area;
                 },
                 LayoutRules::areaEmpty, "camera 3"},
        Breakage{"open stall outside area 0", [](LevelLayout& l) { l.stalls[1].area = 1; },
                 LayoutRules::startInArea0, "stall 1"},
        Breakage{"ready stall outside area 0", [](LevelLayout& l) { l.stalls[2].area = 1; },
                 LayoutRules::startInArea0, "stall 2"},
        Breakage{"no walk rows", [](LevelLayout& l) { l.walkRows.clear(); }, LayoutRules::walkRowInFront,
                 "stall 0"},
        Breakage{"no exit point", [](LevelLayout& l) { l.exitPoints.clear(); }, LayoutRules::exitPoint,
                 "exits"},
        Breakage{"exit volume far away", [](LevelLayout& l) { l.exitVolume.center.z = -40; },
                 LayoutRules::giveUpExit, "spot 0"},
        Breakage{"exit volume too narrow for the sides", [](LevelLayout& l) { l.exitVolume.size.x = 4; },
                 LayoutRules::levelEndExit, "stall 0"},
        Breakage{"exit points off the exit volume",
                 [](LevelLayout& l) {
                     // Scaling pushes points outward from x = 0: one at 2 lands at 10, while one
                     // exactly at 0 would not move.
                     for (auto& p : l.exitPoints)
                         p.x *= 5;
                 },
                 LayoutRules::servedExit, ""},
        Breakage{"first camera turned away", [](LevelLayout& l) { l.cameras[0].euler.y = 40; },
                 LayoutRules::tapOnScreen, ""},
        // A tilted camera no longer does it: the lens follows the area's content into the play area.
        // A spot drawn back out of what an area's reference view shows falls under the bottom bar.
        Breakage{"a spot moved back under the HUD's bottom bar",
                 [](LevelLayout& l) { l.spots[0].position.z -= 6; }, LayoutRules::tapClearOfHud, ""},
        Breakage{"a stall in front of another's taps",
                 [](LevelLayout& l) { l.stalls[5].position = l.stalls[4].position + Vec3(0.3f, 0, -0.5f); },
                 LayoutRules::tapReaches, ""},
        Breakage{"a spot on the path in front of the others",
                 [](LevelLayout& l) { l.spots[3].position = Vec3(l.spots[0].position.x + 1.2f, 0, -1); },
                 LayoutRules::wayInClear, ""},
        Breakage{"a spot behind another",
                 [](LevelLayout& l) { l.spots[3].position = l.spots[0].position - Vec3(0, 0, 5); },
                 LayoutRules::giveUpExit, "spot 0"},
        Breakage{"a spot in the served customers' lane",
                 [](LevelLayout& l) { l.spots[3].position = Vec3(aisle + 1, 0, 3); },
                 LayoutRules::wayOutClear, ""},
        Breakage{"a stall turned away from its row", [](LevelLayout& l) { l.stalls[3].yaw = 180; },
                 LayoutRules::wayInVolumes, "stall 3"}));

// Labels planted on top of one another are refused, the message naming both elements' labels.
TEST(LayoutRulesLabels, RefuseCollidingOfferLabelsNamingThem) {
    struct Case {
        const char* name;
        std::function<void(LevelLayout&)> plant;
        const char* element;
        const char* other;
    };
    // Each case sets one element a short step along x from its neighbour. The violation is
    // expected under the lower-numbered element, with the other one in its detail.
    const Case cases[] = {
        {"two spots crowded together",
         [](LevelLayout& l) { l.spots[1].position = l.spots[0].position + Vec3(1.0f, 0, 0); }, "spot 0",
         "spot 1"},
        // Plates 1.3 wide clear each other at 1.6 apart; the coin beside the next spot's price does not.
        {"two spots whose prices clear but for the coin",
         [](LevelLayout& l) { l.spots[1].position = l.spots[0].position + Vec3(1.6f, 0, 0); }, "spot 0",
         "spot 1"},
        {"a stall moved up against its neighbour",
         [](LevelLayout& l) { l.stalls[3].position = l.stalls[2].position + Vec3(0.9f, 0, 0); }, "stall 2",
         "stall 3"},
    };
    for (const Case& c : cases) {
        LevelLayout layout = builtIn(1);
        c.plant(layout);
        const auto broken = LayoutRules::check(layout, definition(1));
        bool named = false;
        // All the conditions must hold for the same violation. The bracket after the other
        // element's name closes its number, so "spot 1 (" is not found in "spot 10 (".
        for (const auto& v : broken)
            named = named || (v.rule == LayoutRules::labelsClear && v.element.rfind(c.element, 0) == 0 &&
                              v.detail.find(std::string(c.other) + " (") != std::string::npos &&
                              v.detail.find(" label ") != std::string::npos);
        EXPECT_TRUE(named) << c.name << ": got\n" << listed(broken);
    }
}

TEST(LayoutRulesData, ReportsEveryBrokenRuleNotJustTheFirst) {
    LevelLayout layout = builtIn(1);
    layout.exitPoints.clear();
    layout.stalls[0].area = 9;
    const auto broken = LayoutRules::checkData(layout, definition(1));
    // Stops the test when the list is too short, since the next line reads its first entry.
    ASSERT_GE(broken.size(), 3u) << listed(broken);
    // A message begins with its element and a colon. The stall's violation must come first in the
    // list, so the order of the checks matters here.
    EXPECT_EQ(broken[0].message().rfind("stall 0: ", 0), 0u);
}

} // namespace
} // namespace sk
