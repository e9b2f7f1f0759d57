#pragma once
// The role of a contact volume: what a receiver learns about each side of a contact.

#include <cstdint>

namespace sk {

enum class EnumCatchType : int32_t {
    Blank = 0,
    Toilet = 1,
    Person = 2,
    WaitPointClick = 3,
    WaitPointPerson = 4,
    ToiletOpenClose = 5,
    DestroyPerson = 6,
};

} // namespace sk
