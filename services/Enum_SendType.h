#pragma once
// The kind of request posted to the server; the member's name is the request path's last segment.

#include <cstdint>
#include <string_view>

namespace sk {

enum class Enum_SendType : int32_t {
    Blank = 0,
    add = 1,
    select = 2,
    update = 3,
    delete_ = 4,
    get_date_and_numbers = 5,
};

// The member's name ("delete" for delete_); "" for a value that names none.
std::string_view enumName(Enum_SendType value);

} // namespace sk
