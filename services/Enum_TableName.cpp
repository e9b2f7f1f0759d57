/*
 * Turns a table value into the text sent to the server, each case returning its member's own
 * spelling.
 */
#include "services/Enum_TableName.h"

namespace sk {

std::string_view enumName(Enum_TableName value) {
    switch (value) {
    case Enum_TableName::blank:
        return "blank";
    case Enum_TableName::pellinor_app_opening:
        return "pellinor_app_opening";
    case Enum_TableName::pellinor_game_playing:
        return "pellinor_game_playing";
    case Enum_TableName::pellinor_game_completed:
        return "pellinor_game_completed";
    case Enum_TableName::pellinor_ads_showing:
        return "pellinor_ads_showing";
    case Enum_TableName::pellinor_rate_us:
        return "pellinor_rate_us";
    }
    // Reached for a number outside the enum, such as 6 cast to it.
    return "";
}

} // namespace sk
