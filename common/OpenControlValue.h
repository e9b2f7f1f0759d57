#pragma once
// One unlock record of a level definition.

#include "common/EnumOpenType.h"
#include "common/EnumReturnType.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sk {

// When element (type, index) opens, target (type2, index2) is raised or the camera set (enumReturn).
class OpenControlValue {
  public:
    EnumOpenType type{};
    int32_t index = 0;
    EnumOpenType type2{};
    int32_t index2 = 0;
    EnumReturnType enumReturn = EnumReturnType::Open;

    // From "type,index,type2,index2,return" (further values ignored). A word that matches none of
    // its row leaves the field 0. Nothing, and the reason in `error`, when the text has fewer than
    // five values or an index is not an integer.
    static std::optional<OpenControlValue> fromText(std::string_view strArr, std::string& error);

    bool operator==(const OpenControlValue&) const = default;
};

} // namespace sk
