/*
 * Fixes the exact behaviour of a set of helper functions: splitting text and reading numbers,
 * converting colours, making user ids, formatting amounts, drawing values from level text and
 * destroying scene nodes. Most tests run a table of inputs and expected results. Functions that
 * draw take the generator as an argument, so a fixed seed repeats the same sequence. Node
 * destruction takes effect at the end of a frame, so those tests build a small world and step it
 * before looking at the outcome.
 */
#include "common/KvFunc.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>

namespace sk {
namespace {

using Pieces = std::vector<std::string>;

TEST(KvFuncSplit, DelimiterRules) {
    struct Case {
        std::string text;
        std::string delimiter;
        Pieces pieces;
    };
    // An empty text gives no pieces, but a lone delimiter gives one empty piece: "," splits into
    // two empty pieces and the last is dropped. An empty delimiter leaves the text whole.
    const Case cases[] = {
        {"", ",", {}},
        {",", ",", {""}},
        {"abc", ",", {"abc"}},
        {"a,b", ",", {"a", "b"}},
        {"a,b,", ",", {"a", "b"}},     // one trailing delimiter is dropped
        {"a,,", ",", {"a", ""}},       // only one: the second leaves an empty last piece
        {"a,,b", ",", {"a", "", "b"}}, // empty pieces in the middle are kept
        {",a", ",", {"", "a"}},
        {",,", ",", {"", ""}},
        {"1*2*;*", "*", {"1", "2", ";"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KvFunc::stringToArray(c.text, c.delimiter), c.pieces) << '"' << c.text << '"';
}

TEST(KvFuncSplit, PerCharacterKeepsMultiByteCharactersWhole) {
    EXPECT_EQ(KvFunc::stringToArray(""), Pieces{});
    EXPECT_EQ(KvFunc::stringToArray("ab"), (Pieces{"a", "b"}));
    // The two bytes C3 A7 form one UTF-8 character. The literal is split before "b" because b is a
    // hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(KvFunc::stringToArray("a\xC3\xA7"
                                    "b"),
              (Pieces{"a", "\xC3\xA7", "b"}));
    // A cut-off sequence does not swallow the bytes after it.
    EXPECT_EQ(KvFunc::stringToArray("\xC3"
                                    "a"),
              (Pieces{"\xC3", "a"}));
}

TEST(KvFuncRead, Integers) {
    // An empty optional means refusal, which keeps unreadable text apart from a real 0. The whole
    // text must be the number, so spaces on either side are refused, as is 2147483648, one above
    // the largest value.
    const std::pair<std::string, std::optional<int32_t>> cases[] = {
        {"12", 12},
        {"-3", -3},
        {"+4", 4},
        {"0", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", {}},
        {"", {}},
        {" 1", {}},
        {"1 ", {}},
        {"1.0", {}},
        {"+-1", {}},
        {"-", {}},
        {"+", {}},
        {"0x10", {}},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(KvFunc::stringToInt(text), want) << '"' << text << '"';
}

TEST(KvFuncRead, Floats) {
    // Only finite decimal numbers count: 1e999 is refused, not turned into infinity. The accepted
    // values are exactly representable as floats, so they can be compared without a tolerance.
    const std::pair<std::string, std::optional<float>> cases[] = {
        {"1.5", 1.5f}, {"-2", -2.0f}, {"+0.25", 0.25f}, {"3e2", 300.0f}, {".5", 0.5f},
        {"", {}},      {"inf", {}},   {"nan", {}},      {"0x10", {}},    {"1e999", {}},
        {"1e", {}},    {" 1", {}},    {"1,5", {}},      {".", {}},       {"-", {}},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(KvFunc::stringToFloat(text), want) << '"' << text << '"';
}

TEST(KvFuncRead, ArraysFailWholeOnOneBadPiece) {
    // The trailing comma is dropped by the split, but the gap in "1,,2" stays as an empty piece,
    // which is no number. An empty text is a success with an empty list, not a failure.
    EXPECT_EQ(KvFunc::stringToIntArray("1,2,3,", ","), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(KvFunc::stringToIntArray("", ","), std::vector<int32_t>{});
    EXPECT_EQ(KvFunc::stringToIntArray("1,,2", ","), std::nullopt);
    EXPECT_EQ(KvFunc::stringToIntArray("1,x", ","), std::nullopt);
    EXPECT_EQ(KvFunc::stringToFloatArray("0.5;2", ";"), (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(KvFunc::stringToFloatArray("0.5;y", ";"), std::nullopt);
}

TEST(KvFuncColor, HexForms) {
    struct Case {
        std::string text;
        Rgba colour;
    };
    // Short forms double each digit: in "#F0a", a becomes AA, which is 170, and a fourth digit 8
    // becomes 88, which is 136. Without alpha digits the colour is opaque. Six characters are
    // taken as a colour without its "#".
    const Case cases[] = {
        {"FD5050", Rgba(253, 80, 80, 255) / 255.0f},
        {"939393", Rgba(147, 147, 147, 255) / 255.0f},
        {"ff0000", Rgba(1, 0, 0, 1)},
        {"#00FF00", Rgba(0, 1, 0, 1)},
        {"#F0a", Rgba(1, 0, 170.0f / 255.0f, 1)},
        {"#FF000080", Rgba(1, 0, 0, 128.0f / 255.0f)},
        {"#F0a8", Rgba(1, 0, 170.0f / 255.0f, 136.0f / 255.0f)},
        // Anything else is all zero, alpha included.
        {"", Rgba(0)},
        {"FD505", Rgba(0)},
        {"GG0000", Rgba(0)},
        {"#12345", Rgba(0)}, // six characters: gets a second "#"
        {"#FF00FF0", Rgba(0)},
        {"red", Rgba(0)},
        {"#FF0000800", Rgba(0)},
    };
    for (const auto& c : cases) {
        const Rgba got = KvFunc::stringToColor(c.text);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.colour[i], 1e-6f) << '"' << c.text << "\" component " << i;
    }
}

TEST(KvFuncUserId, SecondsThenSixDigitDraw) {
    Random random(42);
    const std::string first = KvFunc::newUserLocalID(random, 1700000000);
    const std::string second = KvFunc::newUserLocalID(random, 1700000000);
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(first.substr(0, 10), "1700000000");
    EXPECT_EQ(second.substr(0, 10), "1700000000");
    EXPECT_NE(first.substr(10), second.substr(10));

    // The draw has 800000 possible values, so about 250 of the 20000 ids should fall in the lowest
    // 10000 and as many in the highest. Both limits below are therefore met unless the range is
    // wrong.
    int low = INT_MAX, high = INT_MIN;
    for (int i = 0; i < 20000; ++i) {
        const int r = std::stoi(KvFunc::newUserLocalID(random, 1700000000).substr(10));
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_GE(low, 100000);
    EXPECT_LE(high, 899999);
    EXPECT_LT(low, 110000); // the whole range is used, not a slice of it
    EXPECT_GT(high, 890000);

    // A clock before 1970 never puts a sign into an id.
    EXPECT_EQ(KvFunc::newUserLocalID(random, -5).substr(0, 1), "0");
    const std::string now = KvFunc::newUserLocalID(random);
    EXPECT_EQ(now.size(), 16u);
    EXPECT_EQ(now.find_first_not_of("0123456789"), std::string::npos);
}

TEST(KvFuncMoney, CompactText) {
    // The digit count picks the decimals, three significant digits in all: 12345 gives 12.3K and
    // 123456 gives 123K. Exact multiples have none, so 1000 is 1K but 1001 is 1.00K. T starts at a
    // thousand million and is the last suffix, so larger amounts just get longer. Negative amounts
    // get no suffix and stop at the smallest 32-bit integer; NaN gives 0.
    const std::pair<double, std::string> cases[] = {
        {999, "999"},       {999.9, "999"}, // truncated below 1000, not rounded
        {0, "0"},           {1000, "1K"},           {1001, "1.00K"},      {1500, "1.50K"},
        {1005, "1.01K"}, // rounded as written in decimal, not as the nearest binary value
        {12345, "12.3K"},   {123456, "123K"},       {2000000, "2M"},      {1234567, "1.23M"},
        {5000000000, "5T"}, {99960, "100.0K"}, // rounding after the digit count was taken
        {999600, "1000K"},  {1e12, "1000T"},        {1.5e15, "1500000T"}, {-5, "-5"},
        {-5000, "-5000"},   {-1e20, "-2147483648"}, {std::nan(""), "0"},
    };
    for (const auto& [money, text] : cases)
        EXPECT_EQ(KvFunc::moneyToDecimal(money), text) << money;
}

TEST(KvFuncNumbers, LeadingDigitsAndSmallFormatters) {
    // The first two characters of the decimal text stay and the rest become zeros. A minus sign
    // takes one of the two, so 12345 gives 12000 but -123 gives -100.
    const std::pair<int, int> rounds[] = {
        {12345, 12000},
        {987, 980},
        {-123, -100},
        {-12, -10},
        {99, 99},
        {5, 5},
        {-5, -5},
        {100, 100},
        {INT_MAX, 2100000000},
        {INT_MIN, -2000000000},
    };
    for (const auto& [value, want] : rounds)
        for (int round : {0, 3, -7})
            EXPECT_EQ(KvFunc::valueRaound(value, round), want) << value << " round " << round;

    EXPECT_EQ(KvFunc::printUI_int(0), "");
    EXPECT_EQ(KvFunc::printUI_int(-3), "-3");
    EXPECT_EQ(KvFunc::intToString(0), "0");

    // Computes 100 * first / second. A zero divisor gives 0, and results beyond the integer range
    // stop at its ends.
    EXPECT_EQ(KvFunc::percent(50, 200), 25);
    EXPECT_EQ(KvFunc::percent(2, 3), 66);   // truncated, not rounded
    EXPECT_EQ(KvFunc::percent(-2, 3), -66); // toward zero
    EXPECT_EQ(KvFunc::percent(5, 0), 0);
    EXPECT_EQ(KvFunc::percent(1e30f, 1e-10f), INT_MAX);
    EXPECT_EQ(KvFunc::percent(-1e30f, 1e-10f), INT_MIN);
}

TEST(KvFuncColor, HsvConversion) {
    struct Case {
        float h, s, v;
        Rgba colour;
    };
    // Hue is a fraction of a full turn, so 1/3 is green and 1 is red again. With s 0.5 and v 1 the
    // weakest component is v * (1 - s) = 0.5. A NaN or infinite hue gives the same colour as hue
    // 0.
    const Case cases[] = {
        {0, 1, 1, Rgba(1, 0, 0, 1)},
        {1.0f / 3, 1, 1, Rgba(0, 1, 0, 1)},
        {2.0f / 3, 1, 1, Rgba(0, 0, 1, 1)},
        {1.0f / 6, 1, 1, Rgba(1, 1, 0, 1)},
        {0.5f, 0.5f, 1, Rgba(0.5f, 1, 1, 1)},
        {5.0f / 6, 1, 1, Rgba(1, 0, 1, 1)},
        {1, 1, 1, Rgba(1, 0, 0, 1)},
        {0, 0, 0.5f, Rgba(0.5f, 0.5f, 0.5f, 1)},
        {0, 1, 2, Rgba(2, 0, 0, 1)}, // value is not clamped
        {std::nanf(""), 1, 1, Rgba(1, 0, 0, 1)},
        {INFINITY, 1, 1, Rgba(1, 0, 0, 1)},
    };
    for (const auto& c : cases) {
        const Rgba got = KvFunc::HSVtoRGB_Color(c.h, c.s, c.v);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], c.colour[i], 1e-5f) << "h " << c.h << " s " << c.s << " v " << c.v;
    }
}

// Counts what `draw` gives over many runs.
template <class F>
std::map<int, int> histogram(F draw, int runs = 3000) {
    // The map is sorted, so callers read the smallest and largest draw from its two ends. Each
    // draw is dereferenced unchecked, so only readable texts may be passed.
    std::map<int, int> seen;
    for (int i = 0; i < runs; ++i)
        ++seen[*draw()];
    return seen;
}

TEST(KvFuncLevelValue, TextForms) {
    Random random(7);
    auto value = [&](std::string_view text, int lo, int hi) {
        return KvFunc::kvLevelValue(text, lo, hi, random);
    };

    const auto range = histogram([&] { return value("5_9", 0, 1); });
    EXPECT_EQ(range.begin()->first, 5);
    EXPECT_EQ(range.rbegin()->first, 8); // the upper end is excluded
    EXPECT_EQ(range.size(), 4u);

    const auto empty = histogram([&] { return value("", 5, 9); });
    EXPECT_EQ(empty.begin()->first, 5);
    EXPECT_EQ(empty.rbegin()->first, 8);

    // Equal chance per piece, so a repeated value comes out about twice as often.
    const auto list = histogram([&] { return value("3,7,3", 0, 0); });
    ASSERT_EQ(list.size(), 2u);
    // Two of the three pieces are 3, so about 2000 of 3000 draws should be 3 and 1000 should be 7.
    // The tolerance allows for chance.
    EXPECT_NEAR(double(list.at(3)) / list.at(7), 2.0, 0.35);

    // An empty text with a negative bound gives 0 without a draw. "1_2_3,4" uses only its first
    // two parts, and as the upper end is excluded, 1 is the only result. "1_2,3" fails because its
    // second part is "2,3".
    const std::tuple<std::string, int, int, std::optional<int32_t>> fixed[] = {
        {"", -1, 9, 0},      {"", 5, -1, 0},    {"12", 0, 1, 12},     // bounds never clamp the text's value
        {"-4", 0, 1, -4},    {"5_5", 0, 0, 5},  {"1_2_3,4", 0, 0, 1}, // the range form is tested first
        {"1_2,3", 0, 0, {}}, {"x", 0, 9, {}},   {"a_3", 0, 9, {}},
        {"1,b", 0, 9, {}},   {"12,", 0, 9, {}}, {"_", 0, 9, {}},
    };
    for (const auto& [text, lo, hi, want] : fixed)
        EXPECT_EQ(value(text, lo, hi), want) << '"' << text << '"';
}

TEST(KvFuncLevelValue, FloatForm) {
    Random random(9);
    // Both start outside the range, so the first draw replaces them. About 40 of the 2000 draws
    // should land in each outer 0.02, which is what the narrow limits below test.
    float low = 10, high = -10;
    for (int i = 0; i < 2000; ++i) {
        const float v = *KvFunc::kvLevelValueFloat("1.5-2.5", 0, 0, random);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, 1.5f);
    EXPECT_LE(high, 2.5f);
    EXPECT_LT(low, 1.52f);
    EXPECT_GT(high, 2.48f);

    EXPECT_EQ(KvFunc::kvLevelValueFloat("-5", 0, 9, random), std::nullopt); // a range with an empty start
    EXPECT_EQ(KvFunc::kvLevelValueFloat("", -1.0f, 3, random), 0.0f);
    EXPECT_EQ(KvFunc::kvLevelValueFloat("2.5", 0, 1, random), 2.5f);
    const float pick = *KvFunc::kvLevelValueFloat("1,2", 0, 0, random);
    EXPECT_TRUE(pick == 1.0f || pick == 2.0f);
    const float drawn = *KvFunc::kvLevelValueFloat("", 3, 4, random);
    EXPECT_GE(drawn, 3.0f);
    EXPECT_LE(drawn, 4.0f);
}

// A parent with three children, each with a child of its own.
struct Family {
    // Must stay the first member: members are initialised in this order and parent is created from
    // it. It is also destroyed last, after the references to its nodes.
    World world;
    SceneNode& parent = world.createNode("parent");
    std::vector<Ref<SceneNode>> children, grandchildren;
    Family() {
        for (int i = 0; i < 3; ++i) {
            SceneNode& c = world.createNode("child" + std::to_string(i), &parent);
            children.emplace_back(c);
            grandchildren.emplace_back(world.createNode("grandchild", &c));
        }
    }
};

TEST(KvFuncDestroy, ChildrenGoAtFrameEndAndTheNodeStays) {
    Family f;
    KvFunc::kvDestroyAllChiledObjects(&f.parent);
    EXPECT_EQ(f.parent.childCount(), 3u); // still readable for the rest of the frame
    // Carries out the pending destruction. The grandchildren were not named in the call but go
    // with their parents.
    f.world.frame(1.0f / 60);
    EXPECT_EQ(f.parent.childCount(), 0u);
    EXPECT_FALSE(f.parent.isDestroyed());
    for (const auto& g : f.grandchildren)
        EXPECT_FALSE(g);
}

TEST(KvFuncDestroy, SampleChildIsSpared) {
    Family f;
    KvFunc::kvDestroyAllChiledObjects_andNotDestroySample(&f.parent, f.children[1].get());
    f.world.frame(1.0f / 60);
    // Fatal, because child 0 is read next. The spared child must also keep its own child.
    ASSERT_EQ(f.parent.childCount(), 1u);
    EXPECT_EQ(f.parent.child(0), f.children[1].get());
    EXPECT_TRUE(f.grandchildren[1].alive());
}

TEST(KvFuncDestroy, OneNodeWithItsSubtree) {
    Family f;
    KvFunc::kvDestroyObject(f.children[0].get());
    // Null is accepted by both calls and does nothing; the count of two at the end shows that only
    // the first child went.
    KvFunc::kvDestroyObject(nullptr);
    KvFunc::kvDestroyAllChiledObjects(nullptr);
    f.world.frame(1.0f / 60);
    EXPECT_FALSE(f.children[0]);
    EXPECT_FALSE(f.grandchildren[0]);
    EXPECT_EQ(f.parent.childCount(), 2u);
}

TEST(KvFuncPlatform, NativeBuildNamesTheLinuxDesktop) {
    EXPECT_EQ(KvFunc::platform_String(), "LinuxDesktop");
}

} // namespace
} // namespace sk
