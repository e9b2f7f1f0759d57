#pragma once
// A font baked into one single-channel coverage picture, and the layout of text into glyph quads.

#include "engine/scene/WorldText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class FontAtlas {
  public:
    // One glyph's rectangle, in units where a line is `lineHeight` tall (y up), and its place in the
    // atlas (u, v from the atlas's top left, 0..1).
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };
    struct Layout {
        std::vector<Quad> quads;
        float width = 0;  // of the widest line
        float height = 0; // of all lines
    };

    // Bakes printable ASCII and the accented letters the game's texts use, at `pixelHeight`, into a
    // `size` x `size` picture. False with `error` set when the bytes are no font or the glyphs do not
    // fit. The bytes are not kept.
    static constexpr int defaultPixelHeight = 48;
    static constexpr int defaultSize = 512;
    bool bake(const std::vector<uint8_t>& ttf, std::string& error, int pixelHeight = defaultPixelHeight,
              int size = defaultSize);
    // What a default bake depends on besides the font (its height, size and character set), to add to
    // a saved atlas's key: an atlas saved by a build that bakes otherwise is not taken back.
    static std::string defaultBakeStamp();

    // The baked atlas as bytes, under `key` (what it was baked from, as the caller names it), and the
    // reverse: false, leaving the atlas unbaked, for bytes that are not a whole atlas saved under `key`.
    // A program keeps its atlas between runs this way instead of baking it at every start.
    std::string save(std::string_view key) const;
    bool restore(std::string_view bytes, std::string_view key);

    bool baked() const { return !glyphs_.empty(); }
    int size() const { return size_; }
    // size x size coverage values, top row first.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    int pixelHeight() const { return pixelHeight_; }
    bool hasGlyph(char32_t codepoint) const;

    // Lays out UTF-8 text ('\n' breaks lines) with lines `lineHeight` tall. The block is centred
    // vertically on y = 0; horizontally each line starts at x = 0 (Left), is centred on it (Center) or
    // ends at it (Right). Letters the atlas lacks show as '?'.
    Layout layout(std::string_view utf8, float lineHeight, TextAlign align) const;

    // The code points of UTF-8 text; a malformed sequence gives U+FFFD and reading goes on.
    static std::u32string decodeUtf8(std::string_view utf8);
    // Every code point that gets a glyph.
    static const std::vector<char32_t>& characterSet();

  private:
    struct Glyph {
        char32_t codepoint;
        float x0, y0, x1, y1; // pixels at the baked height, relative to the pen on the baseline, y down
        float u0, v0, u1, v1;
        float advance;
    };
    const Glyph* find(char32_t codepoint) const;

    std::vector<Glyph> glyphs_; // sorted by code point
    std::vector<uint8_t> pixels_;
    int size_ = 0;
    int pixelHeight_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0; // pixels at the baked height; descent negative
};

} // namespace sk
