/*
 * Looks a layout up by exact text, line height and alignment, and asks the font for one only on a
 * miss. The font is not part of the key, so clear() must come before another font is used.
 */
#include "engine/backends/gl/TextLayoutCache.h"

#include <cstring>
#include <functional>

namespace sk {

namespace {

// Bits compare exactly, in step with the hash: 0.0 and -0.0 get separate entries.
uint32_t bitsOf(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

size_t TextLayoutCache::Hash::operator()(const KeyView& k) const {
    const size_t h = std::hash<std::string_view>{}(k.text);
    return h ^ (size_t(k.lineHeightBits) * 0x9E3779B97F4A7C15u) ^ (size_t(k.align) << 1);
}

const FontAtlas::Layout& TextLayoutCache::layout(const FontAtlas& font, std::string_view text,
                                                 float lineHeight, TextAlign align) {
    const KeyView key{text, bitsOf(lineHeight), align};
    auto it = entries_.find(key);
    if (it == entries_.end())
        it = entries_
                 .emplace(Key{std::string(text), key.lineHeightBits, align},
                          Entry{font.layout(text, lineHeight, align)})
                 .first;
    it->second.usedInFrame = frame_;
    return it->second.layout;
}

void TextLayoutCache::endFrame() {
    // Must precede the increment: afterwards no entry would carry the current frame's number.
    if (entries_.size() > capacity_)
        std::erase_if(entries_, [&](const auto& e) { return e.second.usedInFrame != frame_; });
    ++frame_;
}

} // namespace sk
