#pragma once
// The look and kind of a stall; the value also indexes the HUD's type pictures and colours.

#include <cstdint>
#include <string_view>

namespace sk {

enum class EnumToiletType : int32_t {
    Toilet0 = 0,
    Toilet1 = 1,
    Toilet2 = 2,
    Toilet3 = 3,
    Toilet4 = 4,
    Toilet5 = 5,
    Toilet6 = 6,
    // No type required. Kept apart from the real types so a table indexed by type never reaches it.
    Blank = 10,
};

// The number of real stall types (Toilet0..Toilet6): the size of tables indexed by type.
inline constexpr int32_t toiletTypeCount = 7;

constexpr std::string_view enumToiletType(EnumToiletType value) {
    switch (value) {
    case EnumToiletType::Toilet0:
        return "Toilet0";
    case EnumToiletType::Toilet1:
        return "Toilet1";
    case EnumToiletType::Toilet2:
        return "Toilet2";
    case EnumToiletType::Toilet3:
        return "Toilet3";
    case EnumToiletType::Toilet4:
        return "Toilet4";
    case EnumToiletType::Toilet5:
        return "Toilet5";
    case EnumToiletType::Toilet6:
        return "Toilet6";
    case EnumToiletType::Blank:
        return "Blank";
    }
    return "?";
}

} // namespace sk
