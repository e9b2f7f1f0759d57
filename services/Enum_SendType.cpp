/*
 * Gives each request kind its name as text; delete_ needs its underscore because delete is a C++
 * keyword, and the text drops it.
 */
#include "services/Enum_SendType.h"

namespace sk {

std::string_view enumName(Enum_SendType value) {
    switch (value) {
    case Enum_SendType::Blank:
        return "Blank";
    case Enum_SendType::add:
        return "add";
    case Enum_SendType::select:
        return "select";
    case Enum_SendType::update:
        return "update";
    case Enum_SendType::delete_:
        return "delete";
    case Enum_SendType::get_date_and_numbers:
        return "get_date_and_numbers";
    }
    return "";
}

} // namespace sk
