#pragma once
// What an unlock record does to its target.

#include <cstdint>

namespace sk {

// Open and Ready raise a stall or waiting spot to that state; Set moves the camera. There is no
// member 2.
enum class EnumReturnType : int32_t {
    Open = 0,
    Ready = 1,
    Set = 3,
};

} // namespace sk
