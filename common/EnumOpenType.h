#pragma once
// What an unlock record reacts to or acts on.

#include <cstdint>

namespace sk {

// The kind of a level element named by an unlock record. There is no member 0: a record field
// holding 0 names no kind and matches nothing.
enum class EnumOpenType : int32_t {
    Toilet = 1,
    WaitPoint = 2,
    Camera = 3,
    LevelFinish = 4,
};

} // namespace sk
