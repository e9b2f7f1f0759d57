#include "engine/backends/gl/TextLayoutCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sk {
namespace {

const FontAtlas& atlas() {
    static const FontAtlas baked = [] {
        std::ifstream in(SK_TEST_FONT, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        FontAtlas a;
        std::string error;
        EXPECT_TRUE(a.bake(bytes, error)) << error;
        return a;
    }();
    return baked;
}

bool sameLayout(const FontAtlas::Layout& a, const FontAtlas::Layout& b) {
    if (a.quads.size() != b.quads.size() || a.width != b.width || a.height != b.height)
        return false;
    for (size_t i = 0; i < a.quads.size(); ++i) {
        const auto &p = a.quads[i], &q = b.quads[i];
        if (p.x0 != q.x0 || p.y0 != q.y0 || p.x1 != q.x1 || p.y1 != q.y1 || p.u0 != q.u0 || p.v0 != q.v0 ||
            p.u1 != q.u1 || p.v1 != q.v1)
            return false;
    }
    return true;
}

// A kept layout is the font's own, for each text, height and alignment apart: one that matched on the
// text alone would put a right-aligned price where a centred one belongs.
TEST(TextLayoutCache, GivesTheFontsLayoutForEachTextHeightAndAlignment) {
    struct Case {
        std::string text;
        float lineHeight;
        TextAlign align;
    };
    const Case cases[] = {
        {"1,250", 40, TextAlign::Center},       {"1,250", 40, TextAlign::Right},
        {"1,250", 60, TextAlign::Center},       {"1,251", 40, TextAlign::Center},
        {"Level 6\nNext", 40, TextAlign::Left}, {"Çay ğüş", 32, TextAlign::Left},
    };
    TextLayoutCache cache;
    for (int round = 0; round < 2; ++round) // made, then found again
        for (const Case& c : cases)
            EXPECT_TRUE(sameLayout(cache.layout(atlas(), c.text, c.lineHeight, c.align),
                                   atlas().layout(c.text, c.lineHeight, c.align)))
                << c.text << " at " << c.lineHeight << ", round " << round;
    EXPECT_EQ(cache.size(), std::size(cases));
}

TEST(TextLayoutCache, DropsTextsNoLongerDrawnOnceOverCapacityButNeverThoseOfTheFrame) {
    TextLayoutCache cache(4);
    // A counter counting up: every frame a new text, and the old ones go once there are too many.
    for (int money = 0; money < 50; ++money) {
        cache.layout(atlas(), "Level 6", 40, TextAlign::Center);
        cache.layout(atlas(), std::to_string(money), 40, TextAlign::Right);
        cache.endFrame();
        EXPECT_LE(cache.size(), 5u);
    }
    // A frame with more texts than the capacity keeps them all while they are drawn.
    for (int i = 0; i < 10; ++i)
        cache.layout(atlas(), "label " + std::to_string(i), 30, TextAlign::Left);
    cache.endFrame();
    EXPECT_EQ(cache.size(), 10u);
    const FontAtlas::Layout& again = cache.layout(atlas(), "label 3", 30, TextAlign::Left);
    EXPECT_TRUE(sameLayout(again, atlas().layout("label 3", 30, TextAlign::Left)));
}

} // namespace
} // namespace sk
