/*
 * Searches the kept lines for a substring; a match never spans two lines.
 */
#include "engine/core/MemoryLogSink.h"

#include <algorithm>

namespace sk {

bool MemoryLogSink::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

} // namespace sk
