#pragma once
// Where a driven tap on a game object lands: the point found for it, or why there is none.

#include "engine/core/Math.h"

#include <string>

namespace sk {

// The game objects a command can tap by name.
enum class TapObject { Stall, Spot, Finish };
// The object itself, its price label or its video label: the game's tap kinds 0, 1 and 2.
enum class TapPart { Element, Price, Video };

struct TapAim {
    enum class Status {
        Aimed,       // `point` is where to touch
        NoSuchIndex, // the list has no such entry: a mistake in the commands
        Hidden,      // the target exists but is not shown (or there is no level yet): nothing to touch
        OffScreen,   // shown, but its centre projects outside the screen or behind the camera
    };
    Status status = Status::Hidden;
    // Screen pixels, origin bottom left (the engine's touch coordinates).
    Vec2 point{0};
    // For every status but Aimed: what is wrong, for the message.
    std::string why;
};

} // namespace sk
