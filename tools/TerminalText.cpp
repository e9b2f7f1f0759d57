#include "tools/TerminalText.h"

#include "engine/core/EscapedText.h"

namespace sk {

std::string TerminalText::escaped(std::string_view text) {
    return EscapedText::escaped(text);
}

std::string TerminalText::quoted(std::string_view text, size_t maxBytes) {
    const size_t cut = EscapedText::cutBetweenCharacters(text, maxBytes);
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on a literal + std::string.
    std::string out(1, '"');
    out += EscapedText::escaped(text.substr(0, cut));
    out += cut < text.size() ? "...\"" : "\"";
    return out;
}

} // namespace sk
