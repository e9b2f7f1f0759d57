/*
 * Parses one comma-separated record in column order: the text is split, the count is checked, then
 * words are matched and the two indexes are read by LevelFieldReader. The first bad index ends the
 * parse with its reason in `error`, whereas an unknown word is no error.
 */
#include "common/OpenControlValue.h"

#include "common/KvFunc.h"
#include "common/LevelFieldReader.h"

namespace sk {

std::optional<OpenControlValue> OpenControlValue::fromText(std::string_view strArr, std::string& error) {
    const auto values = KvFunc::stringToArray(strArr, ",");
    // The splitter drops one closing comma, so "toilet,1,camera,2," counts as four values and is
    // refused.
    if (values.size() < 5) {
        error =
            "has " + std::to_string(values.size()) + " values, needs 5 (type,index,type2,index2,enumReturn)";
        return std::nullopt;
    }
    OpenControlValue r;
    // Words are compared exactly: "Toilet" is no kind at all.
    if (values[0] == "toilet")
        r.type = EnumOpenType::Toilet;
    if (values[0] == "waitpoint")
        r.type = EnumOpenType::WaitPoint;
    if (!LevelFieldReader::readInt(values[1], "index", r.index, error))
        return std::nullopt;
    if (values[2] == "toilet")
        r.type2 = EnumOpenType::Toilet;
    if (values[2] == "waitpoint")
        r.type2 = EnumOpenType::WaitPoint;
    if (values[2] == "camera")
        r.type2 = EnumOpenType::Camera;
    if (values[2] == "levelfinish")
        r.type2 = EnumOpenType::LevelFinish;
    if (!LevelFieldReader::readInt(values[3], "index2", r.index2, error))
        return std::nullopt;
    // enumReturn starts as Open, so an unknown word here acts like "open".
    if (values[4] == "open")
        r.enumReturn = EnumReturnType::Open;
    if (values[4] == "ready")
        r.enumReturn = EnumReturnType::Ready;
    if (values[4] == "set")
        r.enumReturn = EnumReturnType::Set;
    return r;
}

} // namespace sk
