#pragma once
// The kind of a customer: which requirement it carries, if any.

#include <cstdint>
#include <string_view>

namespace sk {

enum class EnumGenericPersonProperties : int32_t {
    Blank = 0,
    Normal = 1,
    Number = 2,
    ToiletType = 3,
    Direction = 4,
    DirectionNumber = 5,
    ToiletTypeNumber = 6,
    Ads = 7,
};

constexpr std::string_view enumGenericPersonProperties(EnumGenericPersonProperties value) {
    switch (value) {
    case EnumGenericPersonProperties::Blank:
        return "Blank";
    case EnumGenericPersonProperties::Normal:
        return "Normal";
    case EnumGenericPersonProperties::Number:
        return "Number";
    case EnumGenericPersonProperties::ToiletType:
        return "ToiletType";
    case EnumGenericPersonProperties::Direction:
        return "Direction";
    case EnumGenericPersonProperties::DirectionNumber:
        return "DirectionNumber";
    case EnumGenericPersonProperties::ToiletTypeNumber:
        return "ToiletTypeNumber";
    case EnumGenericPersonProperties::Ads:
        return "Ads";
    }
    return "?";
}

} // namespace sk
