#pragma once
// The checks a level layout must pass to be playable: counts and areas against its definition, and,
// measured on the built level through the real camera and ray cast, taps that reach their element
// from every screen shape and walks that meet the volumes they rely on.

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace sk {

class JsonLevelProperties;
class SceneNode;
class World;
struct LevelLayout;

class LayoutRules {
  public:
    // One broken rule: which element, which rule, and what was measured.
    struct Violation {
        std::string element; // e.g. "stall 3 (Toilet-1-4)", "spot 0", "camera 2", "finish"
        std::string rule;    // one of the rule names below
        std::string detail;
        std::string message() const { return element + ": " + rule + ": " + detail; }
    };

    // Rule names.
    static constexpr const char* counts = "counts";
    static constexpr const char* areaRange = "area below camera count";
    static constexpr const char* areaEmpty = "camera area holds an element";
    static constexpr const char* startInArea0 = "open or ready at start lies in area 0";
    static constexpr const char* walkRowInFront = "walk row in front of stall entry";
    static constexpr const char* exitPoint = "exit point";
    static constexpr const char* exitVolume = "exit volume";
    static constexpr const char* tapOnScreen = "tap inside camera screen";
    static constexpr const char* tapClearOfHud = "tap clear of HUD bars";
    static constexpr const char* tapReaches = "tap reaches own element first";
    static constexpr const char* spotArrival = "walk onto spot crosses its arrival volume";
    static constexpr const char* wayInVolumes = "way in crosses door and seat";
    static constexpr const char* wayInClear = "way in crosses no other element";
    static constexpr const char* wayOutClear = "way out crosses no other element";
    static constexpr const char* giveUpExit = "give-up walk ends in exit volume";
    static constexpr const char* servedExit = "served way out ends in exit volume";
    static constexpr const char* levelEndExit = "level-end walk ends in exit volume";
    static constexpr const char* labelsClear = "offer labels clear of each other, the top bar and the edges";

    // The screens every tap must work on: phones and a tablet upright, and a phone turned.
    static const std::vector<Vec2>& screenShapes();

    // The rules that need only the data: counts, areas, start states, walk rows, exits.
    static std::vector<Violation> checkData(const LevelLayout& layout, const JsonLevelProperties& definition);

    // The rules measured on a built level template copy `level` (its LevelPC, stalls and spots set up
    // or not) in `world`, whose main camera is moved to each area's pose in turn. The offer labels
    // are measured with the prices `definition` gives them.
    static std::vector<Violation> checkBuilt(World& world, SceneNode& level,
                                             const JsonLevelProperties& definition);

    // Both: builds the level from `layout` in a scratch world with the game's camera and checks it.
    static std::vector<Violation> check(const LevelLayout& layout, const JsonLevelProperties& definition);
};

} // namespace sk
