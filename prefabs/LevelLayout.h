#pragma once
// One level's floor plan as a designer writes it: cameras per area, stalls, waiting spots, walk rows,
// exits, the finish area and the bubble-size points. Every field has a usable default, so a layout
// file only states what it changes.

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

struct LevelLayout {
    // The view of one area: copied onto the main camera when the level moves there.
    struct CameraPose {
        Vec3 position{0, 12, -9};
        Vec3 euler{55, 0, 0};
    };
    // A stall: its root is named "Toilet-<area>-<number>"; its yaw (degrees) gives its side:
    // 0 Right, 180 Left, 90 Down, -90 Up.
    struct Stall {
        int32_t area = 0;
        int32_t number = 1;
        Vec3 position{0};
        float yaw = 0;
    };
    // A waiting spot: its root is named "WaitPoint-<area>".
    struct Spot {
        int32_t area = 0;
        Vec3 position{0};
        float yaw = 0;
    };
    // An axis-aligned box in the level's space.
    struct Box {
        Vec3 center{0};
        Vec3 size{1};
    };
    // A flat coloured slab of the room (floor tiles, walls, counters): scenery only.
    struct Decor {
        std::string name = "Decor";
        Vec3 position{0};
        Vec3 size{1};
        std::string color = "FFFFFF";
    };

    int32_t ground = 0;
    std::string name;
    std::vector<CameraPose> cameras;
    std::vector<Stall> stalls;
    std::vector<Spot> spots;
    // Rows of walk points in child order; a row's points share one z (the level splits rows by z).
    std::vector<std::vector<Vec3>> walkRows;
    // The parent of the exit points; its z is the line customers sent away at the level's end walk to.
    Vec3 exitParent{0, 0, -12};
    std::vector<Vec3> exitPoints;
    // The volume that removes leaving customers.
    Box exitVolume{{0, 0.5f, -12}, {40, 2, 3}};
    // The finish area and its tappable volume (relative to the finish area's node).
    Vec3 nextArea{0, 0, 10};
    Box nextAreaVolume{{0, 0.1f, 0}, {4, 0.2f, 2}};
    Vec3 bubbleSizeControlPoint{-1, 0, 0};
    Vec3 bubbleSizeControlPoint2{1, 0, 0};
    Box floor{{0, -0.05f, 0}, {20, 0.1f, 30}};
    std::string floorColor = "E8E2D6";
    std::vector<Decor> decor;
};

// Reads a layout from JSON text into `out` (which keeps its defaults for members the text leaves
// out). On failure returns false and `error` names the member it could not read, e.g.
// "stalls[3].position: expected an array of 3 numbers".
bool readLevelLayout(std::string_view text, LevelLayout& out, std::string& error);

// The layout text built into the program for ground number 1..6; "" for any other number.
std::string_view builtInLevelLayoutText(int ground);

// The built-in layout for ground number 1..6, read; false (with `error`) when it cannot be read.
bool builtInLevelLayout(int ground, LevelLayout& out, std::string& error);

} // namespace sk
