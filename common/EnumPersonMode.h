#pragma once
// The state of a customer, from creation to leaving.

#include <cstdint>
#include <string_view>

namespace sk {

enum class EnumPersonMode : int32_t {
    Blank = 0,
    WalkingToStart = 1,
    WaitingToStart = 2,
    // Same state as WaitingToStart: walking to the spot and then waiting there.
    WaitingToToilet = 2,
    WalkingToToilet = 3,
    ToiletSit = 4,
    FinishToiletWalking = 5,
    FinishWalking = 6,
};

constexpr std::string_view enumPersonMode(EnumPersonMode value) {
    switch (value) {
    case EnumPersonMode::Blank:
        return "Blank";
    case EnumPersonMode::WalkingToStart:
        return "WalkingToStart";
    case EnumPersonMode::WaitingToStart:
        return "WaitingToStart";
    case EnumPersonMode::WalkingToToilet:
        return "WalkingToToilet";
    case EnumPersonMode::ToiletSit:
        return "ToiletSit";
    case EnumPersonMode::FinishToiletWalking:
        return "FinishToiletWalking";
    case EnumPersonMode::FinishWalking:
        return "FinishWalking";
    }
    return "?";
}

} // namespace sk
