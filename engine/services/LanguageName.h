#pragma once
// The English name of a language from a locale or language tag ("tr_TR.UTF-8", "pt-BR" -> "Turkish",
// "Portuguese"), as the reports name the device's system language.

#include <string>
#include <string_view>

namespace sk {

class LanguageName {
  public:
    // "English" for the C and POSIX locales; "Unknown" for an empty or unrecognised tag.
    static std::string fromTag(std::string_view tag);
};

} // namespace sk
