#include "common/JsonLevelProperties.h"

#include "common/KvFunc.h"
#include "common/LevelFieldReader.h"

#include <array>

namespace sk {

namespace {
constexpr std::array<std::string_view, JsonLevelProperties::fieldCount> kFieldNames = {
    "levelNumber",
    "levelGameGroundNumber",
    "strFirstValues",
    "openControlValues",
    "nextLevelValue",
    "elemanlarSiraylaMiAcilsin",
    "reklamlarlaAcilabilsinmi",
    "sadeceReklamlaAcilabilecekToiletSayisi",
    "sadeceReklamlaAcilabilecekWaitPointSayisi",
    "sadeceParaylaAcilabilecekToiletSayisi",
    "sadeceParaylaAcilabilecekWaitPointSayisi",
};

std::string fieldLabel(size_t field) {
    return "field " + std::to_string(field) + " (" + std::string(kFieldNames[field]) + ")";
}
} // namespace

std::string_view JsonLevelProperties::fieldName(size_t field) {
    return field < fieldCount ? kFieldNames[field] : std::string_view();
}

JsonLevelProperties::ParseResult JsonLevelProperties::parse(std::string_view levelStr) {
    ParseResult result;
    const auto fields = KvFunc::stringToArray(levelStr, "*");
    // Filled aside and handed over only when whole, so a failure never shows half a record.
    JsonLevelProperties r;
    if (fields.size() < fieldCount) {
        result.error = fieldLabel(fields.size()) + " is missing: the definition has " +
                       std::to_string(fields.size()) + " fields separated by \"*\", needs " +
                       std::to_string(fieldCount);
        return result;
    }
    auto readField = [&](size_t field, int32_t& out) {
        return LevelFieldReader::readInt(fields[field], fieldLabel(field), out, result.error);
    };

    if (!readField(0, r.levelNumber) || !readField(1, r.levelGameGroundNumber))
        return result;

    // Element records are kept as text; the level checks them when it applies them.
    for (const auto& record : KvFunc::stringToArray(fields[2], ";"))
        r.strFirstValues.push_back(KvFunc::stringToArray(record, ","));

    const auto unlocks = KvFunc::stringToArray(fields[3], ";");
    for (size_t i = 0; i < unlocks.size(); ++i) {
        std::string why;
        auto value = OpenControlValue::fromText(unlocks[i], why);
        if (!value) {
            result.error = fieldLabel(3) + ", unlock record " + std::to_string(i) + " " +
                           LevelFieldReader::quote(unlocks[i]) + ": " + why;
            return result;
        }
        r.openControlValues.push_back(*value);
    }

    int32_t* const tail[] = {
        &r.nextLevelValue,
        &r.elemanlarSiraylaMiAcilsin,
        &r.reklamlarlaAcilabilsinmi,
        &r.sadeceReklamlaAcilabilecekToiletSayisi,
        &r.sadeceReklamlaAcilabilecekWaitPointSayisi,
        &r.sadeceParaylaAcilabilecekToiletSayisi,
        &r.sadeceParaylaAcilabilecekWaitPointSayisi,
    };
    for (size_t i = 0; i < std::size(tail); ++i)
        if (!readField(4 + i, *tail[i]))
            return result;

    result.ok = true;
    result.value = std::move(r);
    return result;
}

bool JsonLevelProperties::setStringToParse(std::string_view levelStr, std::string* error) {
    auto result = parse(levelStr);
    if (!result.ok) {
        if (error)
            *error = std::move(result.error);
        return false;
    }
    *this = std::move(result.value);
    return true;
}

} // namespace sk
