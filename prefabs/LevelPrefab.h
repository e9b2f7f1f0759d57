#pragma once
// The level templates: one prefab per ground number, built from its layout, with LevelPC on the root
// and every node the level runtime looks up.

#include "engine/core/Prefab.h"

namespace sk {

struct LevelLayout;

class LevelPrefab {
  public:
    // Node names below the level root (the four the level finds by name, and the parents it is given).
    static constexpr const char* cameraParentName = "CameraParent";
    static constexpr const char* nextAreaName = "NextArea";
    static constexpr const char* bubblePointName = "BubbleSizeControlPoint";
    static constexpr const char* bubblePoint2Name = "BubbleSizeControlPoint2";
    static constexpr const char* toiletsName = "Toilets";
    static constexpr const char* waitPointsName = "WaitPoints";
    static constexpr const char* walkPointsName = "WalkPoints";
    static constexpr const char* exitPointsName = "ExitPoints";
    static constexpr const char* exitVolumeName = "ExitVolume";
    static constexpr const char* nextAreaTag = "KVNextArea";
    // Name prefixes of the element nodes: "Toilet-<area>-<number>", "WaitPoint-<area>".
    static constexpr const char* toiletPrefix = "Toilet";
    static constexpr const char* waitPointPrefix = "WaitPoint";

    // The template of `layout`, named "Level<ground>".
    static PrefabPtr make(const LevelLayout& layout);
    // The template of built-in ground 1..6; null (with a log line) when its layout cannot be read.
    static PrefabPtr builtIn(int ground);
};

} // namespace sk
