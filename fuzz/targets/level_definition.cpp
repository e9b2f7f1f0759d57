// The level definition parser ("n*ground*elements*unlocks*..."), as the game and `level check -` read it.

#include "FuzzCheck.h"

#include "common/JsonLevelProperties.h"
#include "common/KvFunc.h"
#include "tools/LevelTool.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

using namespace sk;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto result = JsonLevelProperties::parse(text);
    require(result.ok == result.error.empty(), "a parse fails exactly when it gives a reason");
    require(fuzz::printable(result.error), "the reason holds no control byte");

    // A failed parse leaves the record as it was; a good one replaces it with the parse's values.
    JsonLevelProperties record;
    record.levelNumber = -77;
    record.strFirstValues = {{"kept"}};
    std::string error;
    const bool set = record.setStringToParse(text, &error);
    require(set == result.ok && error == result.error, "setStringToParse agrees with parse");
    if (!set) {
        require(record.levelNumber == -77 && record.strFirstValues.size() == 1, "a failure keeps the record");
    } else {
        const auto fields = KvFunc::stringToArray(text, "*");
        require(fields.size() >= JsonLevelProperties::fieldCount, "a good definition has every field");
        require(KvFunc::stringToInt(fields[0]) == record.levelNumber, "field 0 is the level number");
        require(KvFunc::stringToArray(fields[2], ";").size() == record.strFirstValues.size(),
                "one element record per \";\" piece");
        require(KvFunc::stringToArray(fields[3], ";").size() == record.openControlValues.size(),
                "one unlock record per \";\" piece");
    }

    // The designers' command: never throws, exit 0 exactly for a definition the game reads.
    std::istringstream in(text);
    std::ostringstream out, err;
    const int code = runLevelTool({"check", "-"}, in, out, err);
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'))
        trimmed.pop_back();
    require(code == (JsonLevelProperties::parse(trimmed).ok ? 0 : 1),
            "level check exits 0 or 1 as the parse");
    require(fuzz::printable(err.str(), "\n"), "level check's messages hold no control byte");
    // JSON escapes every control byte but DEL, which it may write as it is.
    require(fuzz::printable(out.str(), "\n", true), "level check's record holds no control byte");
    return 0;
}
