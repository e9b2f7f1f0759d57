/*
 * Cuts a locale or language tag down to its lower-case language code and looks that code up in a
 * fixed table by linear search.
 */
#include "engine/services/LanguageName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace sk {
namespace {

// The count must match the rows: a spare slot would hold two empty views, and an empty tag would
// then match it and return "" instead of "Unknown".
constexpr std::array<std::pair<std::string_view, std::string_view>, 43> names{{
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"zh", "Chinese"},    {"cs", "Czech"},
    {"da", "Danish"},     {"nl", "Dutch"},      {"en", "English"},    {"et", "Estonian"},
    {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},
    {"el", "Greek"},      {"he", "Hebrew"},     {"hu", "Hungarian"},  {"is", "Icelandic"},
    {"id", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},   {"ko", "Korean"},
    {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"nb", "Norwegian"},  {"nn", "Norwegian"},
    {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},
    {"ru", "Russian"},    {"sr", "Serbian"},    {"sk", "Slovak"},     {"sl", "Slovenian"},
    {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"hr", "Croatian"},
}};

} // namespace

// "tr_TR.UTF-8" is cut at index 2 to "tr", giving "Turkish". A tag with no separator is taken
// whole, since substr accepts npos as its length.
std::string LanguageName::fromTag(std::string_view tag) {
    // rfind from position 0 is a prefix test, so "C.UTF-8" counts as the C locale.
    if (tag == "C" || tag == "POSIX" || tag.rfind("C.", 0) == 0)
        return "English";
    // The language is the part before the region, encoding or modifier.
    const std::size_t end = tag.find_first_of("_-.@");
    std::string code(tag.substr(0, end));
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [key, name] : names)
        if (key == code)
            return std::string(name);
    return "Unknown";
}

} // namespace sk
