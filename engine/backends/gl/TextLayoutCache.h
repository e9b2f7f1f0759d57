#pragma once
// The font's layouts of the texts drawn, kept between frames: most texts on screen (captions, labels,
// prices, the bubbles' amounts) stay the same from one frame to the next.

#include "engine/backends/gl/FontAtlas.h"
#include "engine/scene/WorldText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sk {

class TextLayoutCache {
  public:
    explicit TextLayoutCache(size_t capacity = 512) : capacity_(capacity) {}

    // `font`'s layout of the text, made the first time it is asked for and kept while it is asked for
    // again. Valid until the next endFrame() or clear().
    const FontAtlas::Layout& layout(const FontAtlas& font, std::string_view text, float lineHeight,
                                    TextAlign align);
    // Once a frame, after drawing: while the cache holds more than its capacity, the layouts not asked
    // for in the frame that ended are dropped (those of one frame are never, however many).
    void endFrame();
    // The font changed: every layout is dropped.
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

  private:
    struct Key {
        std::string text;
        uint32_t lineHeightBits;
        TextAlign align;
    };
    struct KeyView {
        std::string_view text;
        uint32_t lineHeightBits;
        TextAlign align;
    };
    // Looked up by a view of the text, so that finding a kept layout copies nothing.
    struct Hash {
        using is_transparent = void;
        size_t operator()(const KeyView& k) const;
        size_t operator()(const Key& k) const { return (*this)(KeyView{k.text, k.lineHeightBits, k.align}); }
    };
    struct Equal {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return a.lineHeightBits == b.lineHeightBits && a.align == b.align &&
                   std::string_view(a.text) == std::string_view(b.text);
        }
    };
    struct Entry {
        FontAtlas::Layout layout;
        uint64_t usedInFrame = 0;
    };

    std::unordered_map<Key, Entry, Hash, Equal> entries_;
    size_t capacity_;
    uint64_t frame_ = 0;
};

} // namespace sk
