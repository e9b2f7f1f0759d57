#pragma once
// The side or heading of a stall; requirements use only Left and Right.

#include <cstdint>
#include <string_view>

namespace sk {

enum class EnumDirection : int32_t {
    Blank = 0,
    Left = 1,
    Right = 2,
    Up = 3,
    Down = 4,
    Start = 5,
    End = 6,
    Center = 7,
    Random = 8,
};

constexpr std::string_view enumDirection(EnumDirection value) {
    switch (value) {
    case EnumDirection::Blank:
        return "Blank";
    case EnumDirection::Left:
        return "Left";
    case EnumDirection::Right:
        return "Right";
    case EnumDirection::Up:
        return "Up";
    case EnumDirection::Down:
        return "Down";
    case EnumDirection::Start:
        return "Start";
    case EnumDirection::End:
        return "End";
    case EnumDirection::Center:
        return "Center";
    case EnumDirection::Random:
        return "Random";
    }
    return "?";
}

} // namespace sk
