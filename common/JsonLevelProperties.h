#pragma once
// A level definition read into its record: template, elements, unlock records and numeric settings.

#include "common/EnumOpenType.h"
#include "common/EnumReturnType.h"
#include "common/OpenControlValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

// The record of one level definition ("n*ground*elements*unlocks*target*..."), owned by whoever made
// it until the level takes it over.
class JsonLevelProperties {
  public:
    using EnumOpenType = sk::EnumOpenType;
    using EnumReturnType = sk::EnumReturnType;
    using OpenControlValue = sk::OpenControlValue;
    struct ParseResult;

    int32_t levelNumber = 0;
    int32_t levelGameGroundNumber = 0;
    std::vector<OpenControlValue> openControlValues;
    // Element records as their value texts; the level reads and checks them when it applies them.
    std::vector<std::vector<std::string>> strFirstValues;
    int32_t nextLevelValue = 0;
    int32_t elemanlarSiraylaMiAcilsin = 0;
    int32_t reklamlarlaAcilabilsinmi = 0;
    int32_t sadeceReklamlaAcilabilecekToiletSayisi = 0;
    int32_t sadeceReklamlaAcilabilecekWaitPointSayisi = 0;
    int32_t sadeceParaylaAcilabilecekToiletSayisi = 0;
    int32_t sadeceParaylaAcilabilecekWaitPointSayisi = 0;

    // The fields of a definition, separated by "*"; later ones are ignored.
    static constexpr size_t fieldCount = 11;
    // The name of definition field 0..10 ("levelNumber", ..., "strFirstValues" for field 2).
    static std::string_view fieldName(size_t field);

    // Fills this record from a definition. On failure the record keeps what it had, the result is
    // false and `error` (when given) names the field or record and what was wrong with it.
    bool setStringToParse(std::string_view levelStr, std::string* error = nullptr);
    static ParseResult parse(std::string_view levelStr);
};

// A parsed definition, or why it could not be read.
struct JsonLevelProperties::ParseResult {
    bool ok = false;
    std::string error;
    JsonLevelProperties value;
};

} // namespace sk
