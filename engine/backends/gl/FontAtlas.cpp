/*
 * Turns TrueType bytes into one coverage picture plus a sorted glyph table, and turns UTF-8 text
 * into positioned quads over that picture. The glyph table and picture come either from bake,
 * which rasterizes the font, or from restore, which reads back the bytes save wrote. Both empty
 * the atlas first and count as successful only once glyphs_ is filled, the state that save and
 * layout require. layout decodes the text, splits it into lines, measures each and then places its
 * glyphs, looking them up by binary search, so the table's order by code point must hold.
 */
#include "engine/backends/gl/FontAtlas.h"

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sk {

namespace {

uint32_t readBig(const std::vector<uint8_t>& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | d[at + size_t(i)];
    return v;
}

// The TrueType reader trusts the file's offsets; check that the table directory and every table lie
// inside the bytes first, so a cut-off or foreign file is refused instead of read past its end.
bool tablesInside(const std::vector<uint8_t>& d, size_t fontStart) {
    // The size test comes first because d.size() - 12 would wrap around for a shorter input; the
    // second test leaves room for the 12-byte header read below.
    if (d.size() < 16 || fontStart > d.size() - 12)
        return false;
    const uint32_t tables = readBig(d, fontStart + 4, 2);
    // A 12-byte header, then 16 bytes a table: 10 tables from offset 0 end at byte 172.
    const size_t directoryEnd = fontStart + 12 + size_t(tables) * 16;
    if (tables == 0 || directoryEnd > d.size())
        return false;
    for (uint32_t i = 0; i < tables; ++i) {
        const size_t record = fontStart + 12 + size_t(i) * 16;
        // Held in 64 bits so the sum cannot wrap: 0xFFFFFFFF + 1 would be 0 in 32 bits and pass
        // the test.
        const uint64_t offset = readBig(d, record + 8, 4), length = readBig(d, record + 12, 4);
        if (offset + length > d.size())
            return false;
    }
    return true;
}

} // namespace

const std::vector<char32_t>& FontAtlas::characterSet() {
    static const std::vector<char32_t> set = [] {
        std::vector<char32_t> s;
        for (char32_t c = 32; c < 127; ++c)
            s.push_back(c);
        // Turkish letters, a few Western ones, and the replacement for anything else.
        for (char32_t c : {0xC7, 0xE7, 0x11E, 0x11F, 0x130,  0x131,  0xD6,   0xF6,  0x15E, 0x15F,
                           0xDC, 0xFC, 0xE9,  0xE8,  0xE0,   0xE2,   0xEA,   0xEE,  0xF4,  0xFB,
                           0xF1, 0xDF, 0xE4,  0xC4,  0x20AC, 0x20BA, 0x2022, 0x2026})
            s.push_back(c);
        // The letters above are listed out of order. bake keeps this order in glyphs_, where find
        // searches by halves and restore insists on rising code points.
        std::sort(s.begin(), s.end());
        return s;
    }();
    return set;
}

// The old atlas is dropped before the first check, so a failed bake leaves the object unbaked, not
// holding the previous font.
bool FontAtlas::bake(const std::vector<uint8_t>& ttf, std::string& error, int pixelHeight, int size) {
    glyphs_.clear();
    pixels_.clear();
    if (ttf.empty() || pixelHeight <= 0 || size <= 0 || size > 4096) {
        error = "font: nothing to bake";
        return false;
    }
    stbtt_fontinfo info;
    // Finding the first font of a collection reads its offset from bytes 12 to 15, hence the
    // minimum of 16.
    const int offset = ttf.size() >= 16 ? stbtt_GetFontOffsetForIndex(ttf.data(), 0) : -1;
    // The order matters: tablesInside must pass before stbtt_InitFont follows the table offsets.
    if (offset < 0 || !tablesInside(ttf, size_t(offset)) || !stbtt_InitFont(&info, ttf.data(), offset)) {
        error = "font: not a TrueType font";
        return false;
    }
    const auto& set = characterSet();
    std::vector<int> codepoints(set.begin(), set.end());
    std::vector<stbtt_packedchar> packed(codepoints.size());
    std::vector<uint8_t> pixels(size_t(size) * size_t(size), 0);

    stbtt_pack_context pc;
    // Stride 0 means tightly packed rows; the padding of 1 keeps a texel between glyphs, so
    // filtering at an edge does not pick up a neighbour.
    if (!stbtt_PackBegin(&pc, pixels.data(), size, size, 0, 1, nullptr)) {
        error = "font: packing failed";
        return false;
    }
    stbtt_pack_range range{};
    range.font_size = float(pixelHeight);
    range.array_of_unicode_codepoints = codepoints.data();
    range.num_chars = int(codepoints.size());
    range.chardata_for_range = packed.data();
    const int ok = stbtt_PackFontRanges(&pc, ttf.data(), 0, &range, 1);
    // Ends the packing before the result is looked at, so the packer's working memory is freed on
    // failure too.
    stbtt_PackEnd(&pc);
    if (!ok) {
        error = "font: the glyphs do not fit a " + std::to_string(size) + " pixel atlas";
        return false;
    }

    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // This scale makes ascent minus descent equal pixelHeight. With 800 and -200 font units at 48
    // pixels it is 0.048, giving 38.4 and -9.6.
    const float scale = stbtt_ScaleForPixelHeight(&info, float(pixelHeight));
    ascent_ = float(ascent) * scale;
    descent_ = float(descent) * scale;
    lineGap_ = float(gap) * scale;

    const float inv = 1.0f / float(size);
    glyphs_.reserve(codepoints.size());
    for (size_t i = 0; i < codepoints.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        // A code point the font lacks packs as an empty box; leave it out so '?' stands in.
        if (codepoints[i] != ' ' && stbtt_FindGlyphIndex(&info, codepoints[i]) == 0)
            continue;
        // Texel corners become 0..1 coordinates: 128 in a 512 atlas is 0.25. The space is not
        // skipped above, so a successful bake has at least one glyph, which is what baked() tests.
        glyphs_.push_back(Glyph{char32_t(codepoints[i]), p.xoff, p.yoff, p.xoff2, p.yoff2, p.x0 * inv,
                                p.y0 * inv, p.x1 * inv, p.y1 * inv, p.xadvance});
    }
    pixels_ = std::move(pixels);
    size_ = size;
    pixelHeight_ = pixelHeight;
    return true;
}

namespace {

constexpr std::string_view atlasMark = "SKFONT01";

// FNV-1a over 64-bit words (the tail byte by byte): the check of a saved atlas, quick over its pixels.
uint64_t checksum(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;
    size_t i = 0;
    // 20 bytes are hashed as two words here and four single bytes below. Words are read in the
    // machine's byte order, so the sum depends on it.
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        hash = (hash ^ word) * 1099511628211ull;
    }
    for (; i < bytes.size(); ++i)
        hash = (hash ^ uint8_t(bytes[i])) * 1099511628211ull;
    return hash;
}

template <class T>
void put(std::string& out, const T& value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

// The reverse of put. On short input it returns false and changes neither argument, so restore can
// chain calls and stop at the first missing field.
template <class T>
bool take(std::string_view& in, T& value) {
    if (in.size() < sizeof(T))
        return false;
    std::memcpy(&value, in.data(), sizeof(T));
    in.remove_prefix(sizeof(T));
    return true;
}

} // namespace

std::string FontAtlas::defaultBakeStamp() {
    std::string set;
    for (char32_t c : characterSet())
        put(set, uint32_t(c));
    return std::to_string(defaultPixelHeight) + "@" + std::to_string(defaultSize) + "/" +
           std::to_string(checksum(set));
}

// Layout: mark, checksum, then the body the checksum covers: key length, key, sizes, metrics,
// glyph count, glyphs, pixels. restore reads the same order, so a change here needs one there. An
// unbaked atlas gives an empty string.
std::string FontAtlas::save(std::string_view key) const {
    if (!baked())
        return {};
    std::string body;
    put(body, uint32_t(key.size()));
    body += key;
    put(body, int32_t(size_));
    put(body, int32_t(pixelHeight_));
    put(body, ascent_);
    put(body, descent_);
    put(body, lineGap_);
    put(body, uint32_t(glyphs_.size()));
    for (const Glyph& g : glyphs_) {
        put(body, uint32_t(g.codepoint));
        for (float f : {g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, g.advance})
            put(body, f);
    }
    body.append(reinterpret_cast<const char*>(pixels_.data()), pixels_.size());
    std::string out(atlasMark);
    put(out, checksum(body));
    return out + body;
}

// Fields are read into locals and reach the members only after the last check, so a refusal midway
// leaves the atlas empty.
bool FontAtlas::restore(std::string_view in, std::string_view key) {
    glyphs_.clear();
    pixels_.clear();
    uint64_t check = 0;
    if (in.substr(0, atlasMark.size()) != atlasMark)
        return false;
    in.remove_prefix(atlasMark.size());
    // take has moved `in` past the stored sum by the time checksum runs, so it covers exactly the
    // body.
    if (!take(in, check) || checksum(in) != check)
        return false;
    uint32_t keySize = 0, count = 0;
    int32_t size = 0, pixelHeight = 0;
    float ascent = 0, descent = 0, gap = 0;
    if (!take(in, keySize) || in.size() < keySize || in.substr(0, keySize) != key)
        return false;
    in.remove_prefix(keySize);
    // The same size limits as bake. Bounding count by the character set also bounds the allocation
    // below.
    if (!take(in, size) || !take(in, pixelHeight) || !take(in, ascent) || !take(in, descent) ||
        !take(in, gap) || !take(in, count) || size <= 0 || size > 4096 || pixelHeight <= 0 || count == 0 ||
        count > characterSet().size() || !std::isfinite(ascent) || !std::isfinite(descent) ||
        !std::isfinite(gap))
        return false;
    std::vector<Glyph> glyphs(count);
    for (uint32_t i = 0; i < count; ++i) {
        Glyph& g = glyphs[i];
        uint32_t codepoint = 0;
        if (!take(in, codepoint))
            return false;
        g.codepoint = char32_t(codepoint);
        // The finite test is needed before the range test below: comparisons with NaN are false,
        // so NaN would slip through.
        for (float* f : {&g.x0, &g.y0, &g.x1, &g.y1, &g.u0, &g.v0, &g.u1, &g.v1, &g.advance})
            if (!take(in, *f) || !std::isfinite(*f))
                return false;
        // Kept sorted, each once (find searches them), and inside the picture.
        if ((i > 0 && g.codepoint <= glyphs[i - 1].codepoint) || g.u0 < 0 || g.u1 > 1 || g.v0 < 0 || g.v1 > 1)
            return false;
    }
    // The pixels carry no length of their own: a 512 atlas must have exactly 262144 bytes left,
    // neither fewer nor more.
    if (in.size() != size_t(size) * size_t(size))
        return false;
    pixels_.assign(in.begin(), in.end());
    glyphs_ = std::move(glyphs);
    size_ = size;
    pixelHeight_ = pixelHeight;
    ascent_ = ascent;
    descent_ = descent;
    lineGap_ = gap;
    return true;
}

const FontAtlas::Glyph* FontAtlas::find(char32_t c) const {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), c,
                               [](const Glyph& g, char32_t v) { return g.codepoint < v; });
    // lower_bound gives the first glyph not below c, which may be a later one, hence the equality
    // test. The pointer holds until the next bake or restore.
    return it != glyphs_.end() && it->codepoint == c ? &*it : nullptr;
}

bool FontAtlas::hasGlyph(char32_t c) const {
    return find(c) != nullptr;
}

// The lead byte gives the length and top bits, and each continuation byte adds six: E2 82 AC goes
// 0x2, 0x82, 0x20AC.
std::u32string FontAtlas::decodeUtf8(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        const auto b = uint8_t(s[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text is malformed; checking here keeps the loop
        // from reading past it.
        bool good = i + size_t(extra) < s.size();
        for (int k = 1; good && k <= extra; ++k) {
            const auto cont = uint8_t(s[i + size_t(k)]);
            if ((cont & 0xC0) != 0x80)
                good = false;
            else
                c = (c << 6) | (cont & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it is refused.
        if (good && (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            good = false;
        if (!good) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so E2 followed by 'A' gives U+FFFD and still keeps
            // the 'A'.
            ++i; // resynchronise on the next byte
            continue;
        }
        out.push_back(c);
        i += size_t(extra) + 1;
    }
    return out;
}

FontAtlas::Layout FontAtlas::layout(std::string_view utf8, float lineHeight, TextAlign align) const {
    Layout result;
    // Written as a negation so that a NaN height is refused as well.
    if (!baked() || !(lineHeight > 0))
        return result;
    const float k = lineHeight / float(pixelHeight_);
    const float advanceY = (ascent_ - descent_ + lineGap_) * k;

    // Split into lines first: alignment needs each line's width.
    std::vector<std::u32string> lines(1);
    // Empty text still makes one line, and a trailing '\n' adds an empty one. Dropping '\r' makes
    // "\r\n" a single break.
    for (char32_t c : decodeUtf8(utf8)) {
        if (c == U'\n')
            lines.emplace_back();
        else if (c != U'\r')
            lines.back().push_back(c);
    }
    // Three lines of height 24 with an advance of 26 make 24 + 52 = 76; the line gap counts only
    // between lines.
    const float blockHeight = lineHeight + advanceY * float(lines.size() - 1);
    result.height = blockHeight;
    // The first baseline: the block's top sits at +blockHeight / 2, the line's top at its ascent.
    float baseline = blockHeight * 0.5f - ascent_ * k;
    // Null when the font has no '?'. Both loops below then skip the character, so the measured
    // width and the pen still agree.
    const Glyph* fallback = find(U'?');
    for (const auto& line : lines) {
        float width = 0;
        for (char32_t c : line) {
            const Glyph* g = find(c);
            g = g ? g : fallback;
            if (g)
                width += g->advance * k;
        }
        result.width = std::max(result.width, width);
        float pen = align == TextAlign::Left ? 0 : align == TextAlign::Center ? -width * 0.5f : -width;
        for (char32_t c : line) {
            const Glyph* g = find(c);
            g = g ? g : fallback;
            if (!g)
                continue;
            // A space has no box, so it adds no quad but still moves the pen. Baked y runs down
            // and layout y runs up, so y1 becomes the lower edge and is paired with v1.
            if (g->x1 > g->x0 && g->y1 > g->y0)
                result.quads.push_back(Quad{pen + g->x0 * k, baseline - g->y1 * k, pen + g->x1 * k,
                                            baseline - g->y0 * k, g->u0, g->v1, g->u1, g->v0});
            pen += g->advance * k;
        }
        baseline -= advanceY;
    }
    return result;
}

} // namespace sk
