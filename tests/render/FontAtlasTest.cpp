#include "engine/backends/gl/FontAtlas.h"
#include "engine/scene/TextMetrics.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace sk {
namespace {

// A font that can't be opened gives an empty vector, which bake() refuses, so a wrong path shows
// up as a failed bake.
std::vector<uint8_t> fontBytes() {
    std::ifstream in(SK_TEST_FONT, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Baking the real font takes a moment: once for all tests.
const FontAtlas& atlas() {
    // Baked on the first call and kept until the program ends. EXPECT is used because a fatal
    // ASSERT can't return from a lambda that yields a value; after a failed bake the first test
    // stops at its baked() check.
    static const FontAtlas baked = [] {
        FontAtlas a;
        std::string error;
        EXPECT_TRUE(a.bake(fontBytes(), error)) << error;
        return a;
    }();
    return baked;
}

// Left edge of the whole layout. Without quads it stays at the huge start value, so callers need
// text that draws something.
float minX(const FontAtlas::Layout& l) {
    float v = 1e9f;
    for (const auto& q : l.quads)
        v = std::min(v, q.x0);
    return v;
}
float maxX(const FontAtlas::Layout& l) {
    float v = -1e9f;
    for (const auto& q : l.quads)
        v = std::max(v, q.x1);
    return v;
}

TEST(FontAtlas, BakesEveryLetterTheGameWritesIntoASmallAtlas) {
    const FontAtlas& a = atlas();
    ASSERT_TRUE(a.baked());
    // The size is the side of a square in pixels, and each pixel takes one byte.
    EXPECT_LE(a.size(), 512);
    EXPECT_EQ(a.pixels().size(), size_t(a.size()) * size_t(a.size()));
    for (char32_t c : FontAtlas::characterSet())
        EXPECT_TRUE(a.hasGlyph(c)) << "U+" << std::hex << uint32_t(c);
    // Coverage was drawn, not just reserved.
    EXPECT_GT(std::count_if(a.pixels().begin(), a.pixels().end(), [](uint8_t v) { return v > 200; }), 5000);
}

TEST(FontAtlas, RefusesWhatIsNoFontOrDoesNotFit) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int size;
    };
    std::vector<uint8_t> cut = fontBytes();
    cut.resize(cut.size() / 3); // the table directory points past the end
    std::vector<uint8_t> header = {0, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"empty", {}, 512},
        {"text", std::vector<uint8_t>(200, 'x'), 512},
        {"cut off", cut, 512},
        {"a header claiming 65535 tables", header, 512},
        {"an atlas too small", fontBytes(), 32},
    };
    for (const Case& c : cases) {
        FontAtlas a;
        std::string error;
        // The last row passes the complete font with a side of 32, so there it is the lack of room
        // alone that makes the bake fail.
        EXPECT_FALSE(a.bake(c.bytes, error, 48, c.size)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(a.baked()) << c.name;
        // An atlas that failed to bake can still be asked for a layout and answers with no quads.
        EXPECT_TRUE(a.layout("12", 10, TextAlign::Left).quads.empty()) << c.name;
    }
}

TEST(FontAtlas, AlignsLinesAroundTheOriginAndCentresTheBlock) {
    const FontAtlas& a = atlas();
    const auto left = a.layout("1250", 20, TextAlign::Left);
    const auto centre = a.layout("1250", 20, TextAlign::Center);
    const auto right = a.layout("1250", 20, TextAlign::Right);
    ASSERT_EQ(left.quads.size(), 4u);
    EXPECT_GT(left.width, 20);
    EXPECT_GE(minX(left), 0);
    // Centring moves both edges left by half the width, so their sum drops by one full width. With
    // edges 1 and 39 and a width of 40, they become -19 and 19, and the sum goes from 40 to 0.
    EXPECT_NEAR(minX(centre) + maxX(centre), minX(left) + maxX(left) - left.width, 1e-3f);
    EXPECT_LE(maxX(right), 0);
    // Right alignment moves each edge by the full width, not half.
    EXPECT_NEAR(maxX(right) - maxX(left), -left.width, 1e-3f);
    // Digits sit about the middle of the line: the block is centred on y = 0.
    for (const auto& q : left.quads) {
        EXPECT_LT(q.y0, 0);
        EXPECT_GT(q.y1, 0);
        // The sum is twice the offset of the digit's middle, so a limit of 3 allows it to lie 1.5
        // units off the line's centre at size 20.
        EXPECT_NEAR(q.y0 + q.y1, 0, 20 * 0.15f);
    }
    // Twice the height, twice everything.
    const auto big = a.layout("1250", 40, TextAlign::Left);
    EXPECT_NEAR(big.width, left.width * 2, 1e-3f);
    EXPECT_NEAR(big.quads[2].x1, left.quads[2].x1 * 2, 1e-3f);
}

TEST(FontAtlas, BreaksLinesAndStandsInForMissingLetters) {
    const FontAtlas& a = atlas();
    const auto one = a.layout("$25", 20, TextAlign::Center);
    const auto two = a.layout("$25\n$25", 20, TextAlign::Center);
    ASSERT_EQ(two.quads.size(), 2 * one.quads.size());
    EXPECT_NEAR(two.width, one.width, 1e-3f);
    EXPECT_NEAR(two.height, 2 * one.height, 20 * 0.3f); // DejaVu has no extra line gap
    // The first line above the second, the pair centred on y = 0 together.
    const size_t n = one.quads.size();
    EXPECT_GT(two.quads[0].y0, two.quads[n].y1);
    // Centring the pair lifts the first line as far as it lowers the second, so the two shifts
    // cancel in this sum and the single line's value remains.
    EXPECT_NEAR(two.quads[0].y1 + two.quads[n].y0, one.quads[0].y1 + one.quads[0].y0, 1e-3f);
    // A letter outside the atlas shows as '?'.
    const auto question = a.layout("?", 20, TextAlign::Left);
    const auto han = a.layout("\xE4\xB8\xAD", 20, TextAlign::Left);
    ASSERT_EQ(han.quads.size(), 1u);
    EXPECT_EQ(han.quads[0].u0, question.quads[0].u0);
    EXPECT_EQ(han.width, question.width);
    // Spaces advance without drawing.
    EXPECT_EQ(a.layout("1 2", 20, TextAlign::Left).quads.size(), 2u);
    EXPECT_TRUE(a.layout("", 20, TextAlign::Left).quads.empty());
}

TEST(FontAtlas, DecodesUtf8AndReplacesMalformedBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // Malformed input gives one U+FFFD for each byte that can't be used, and decoding resumes at
    // the next byte: the broken sequence yields two and still keeps its x. Some literals are split
    // because a hex escape takes in every hex digit after it, so the 5 or b would join the escape.
    const Case cases[] = {
        {"ascii", "Level 3", U"Level 3"},
        {"turkish two-byte letters", "\xC4\x9F\xC5\x9F\xC4\xB1", U"\u011F\u015F\u0131"},
        {"three bytes",
         "\xE2\x82\xAC"
         "5",
         U"\u20AC5"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"cut-off sequence at the end", "a\xC4", U"a\uFFFD"},
        {"lone continuation byte",
         "\x80"
         "b",
         U"\uFFFDb"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate half", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"sequence broken by ascii",
         "\xE2\x82"
         "x",
         U"\uFFFD\uFFFDx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontAtlas::decodeUtf8(c.bytes), c.expected) << c.name;
}

} // namespace
} // namespace sk

namespace sk {
namespace {

// The layout check measures labels without the font: its estimate must never be narrower than what
// the font draws, or a label it passes could still run into its neighbour.
TEST(TextMetricsEstimate, IsNeverNarrowerThanTheFontDrawsTheLabels) {
    for (const char* text : {"0", "AD", "100", "386", "1000", "9999", "60", "Level 12", "VIDEO"}) {
        const FontAtlas::Layout l = atlas().layout(text, 1.0f, TextAlign::Center);
        const float drawn = std::max(l.width, maxX(l) - minX(l));
        EXPECT_GE(TextMetrics::estimate().lineWidth(text, 1.0f), drawn) << text;
        EXPECT_NEAR(TextMetrics::estimate().lineWidth(text, 2.0f),
                    2 * TextMetrics::estimate().lineWidth(text, 1.0f), 1e-5f);
    }
    EXPECT_EQ(TextMetrics::estimate().lineWidth("", 1.0f), 0);
    EXPECT_EQ(&TextMetrics::current(), &TextMetrics::estimate()) << "nothing installed in this program";
}

// An atlas kept between runs comes back exactly as baked, under the key it was saved with only; bytes
// that are cut short, changed or another key's give no atlas, never a wrong one.
TEST(FontAtlas, ASavedAtlasComesBackWholeUnderItsKeyOnly) {
    const std::string saved = atlas().save("font|1");
    FontAtlas back;
    ASSERT_TRUE(back.restore(saved, "font|1"));
    EXPECT_EQ(back.pixels(), atlas().pixels());
    EXPECT_EQ(back.size(), atlas().size());
    EXPECT_EQ(back.pixelHeight(), atlas().pixelHeight());
    for (const char* text : {"Stallkeeper", "Loading...", "Level 12\n$1,250", "Ünïcödé?"}) {
        const auto a = atlas().layout(text, 60, TextAlign::Center),
                   b = back.layout(text, 60, TextAlign::Center);
        ASSERT_EQ(a.quads.size(), b.quads.size()) << text;
        for (size_t i = 0; i < a.quads.size(); ++i) {
            EXPECT_EQ(a.quads[i].x0, b.quads[i].x0) << text;
            EXPECT_EQ(a.quads[i].u1, b.quads[i].u1) << text;
            EXPECT_EQ(a.quads[i].v0, b.quads[i].v0) << text;
        }
        EXPECT_EQ(a.width, b.width) << text;
    }
    // The same atlas saved twice is the same bytes.
    EXPECT_EQ(back.save("font|1"), saved);

    std::string changedPixel = saved;
    changedPixel[saved.size() - 1000] ^= 0x10;
    std::string changedGlyph = saved;
    changedGlyph[60] ^= 0x01;
    struct Case {
        const char* what;
        std::string bytes;
        const char* key;
    };
    const Case cases[] = {
        {"another key", saved, "font|2"},
        {"nothing", "", "font|1"},
        {"cut short", saved.substr(0, saved.size() - 1), "font|1"},
        {"a byte more", saved + "x", "font|1"},
        {"a changed pixel", changedPixel, "font|1"},
        {"a changed glyph", changedGlyph, "font|1"},
        {"only the mark", saved.substr(0, 8), "font|1"},
    };
    for (const Case& c : cases) {
        FontAtlas a;
        EXPECT_FALSE(a.restore(c.bytes, c.key)) << c.what;
        EXPECT_FALSE(a.baked()) << c.what;
    }
    // Nothing baked: nothing to keep.
    EXPECT_TRUE(FontAtlas().save("font|1").empty());
}

} // namespace
} // namespace sk
