#pragma once
// The server table a usage record goes to; the member's name is sent as the table.

#include <cstdint>
#include <string_view>

namespace sk {

enum class Enum_TableName : int32_t {
    blank = 0,
    pellinor_app_opening = 1,
    pellinor_game_playing = 2,
    pellinor_game_completed = 3,
    pellinor_ads_showing = 4,
    pellinor_rate_us = 5,
};

// The member's name; "" for a value that names none.
std::string_view enumName(Enum_TableName value);

} // namespace sk
