/*
 * Pins down the form text that FormBody writes and the wider range that it reads. The static
 * encode and decode treat a single name or value; add collects fields in order, encoded joins
 * them, and parse turns such text back into fields, or into nothing when an escape is broken.
 */
#include "engine/services/FormBody.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

TEST(FormBody, EncodesEachNameAndValueOnItsOwn) {
    struct Case {
        // A view and not a C string, because one row holds a zero byte that would end the text
        // early.
        std::string_view text;
        std::string_view encoded;
    };
    const Case cases[] = {
        {"plain-Text_1.2~", "plain-Text_1.2~"},
        {"a b", "a%20b"},
        // The characters that would change the form's shape.
        {"x&y=z+w", "x%26y%3Dz%2Bw"},
        {"names[]", "names%5B%5D"},
        {"%41", "%2541"},
        {"a/b?c#d", "a%2Fb%3Fc%23d"},
        {"Device Name:pc;", "Device%20Name%3Apc%3B"},
        // UTF-8 goes as its bytes.
        {"Türkçe", "T%C3%BCrk%C3%A7e"},
        {"\xE2\x82\xAC", "%E2%82%AC"},
        {std::string_view("\0\n", 2), "%00%0A"},
        {"", ""},
    };
    // Each row runs both ways. The text %41 becomes %2541, and decoding that once must give %41
    // again and not the letter A.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(FormBody::encode(c.text), c.encoded);
        EXPECT_EQ(FormBody::decode(c.encoded), std::string(c.text));
    }
}

TEST(FormBody, KeepsRepeatedNamesInTheOrderAdded) {
    FormBody form;
    form.add("tb", "pellinor_rate_us")
        .add("names[]", "star_count")
        .add("values[]", "5")
        .add("names[]", "vl_language")
        .add("values[]", "English")
        .add("kv[]", "11111")
        .add("kv[]", "22222");
    EXPECT_EQ(form.encoded(),
              "tb=pellinor_rate_us&names%5B%5D=star_count&values%5B%5D=5&names%5B%5D=vl_language"
              "&values%5B%5D=English&kv%5B%5D=11111&kv%5B%5D=22222");
    const auto parsed = FormBody::parse(form.encoded());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, form.fields());
}

TEST(FormBody, ParsesWhatBrowsersAndToolsSend) {
    // The gap between the two ampersands gives no field, but b= and c both give one with an empty
    // value. A plus sign reads as a space, although encode writes %20.
    const auto parsed = FormBody::parse("a=1+2&&b=&c&d=%c3%bc");
    ASSERT_TRUE(parsed);
    const std::vector<FormBody::Field> expected{{"a", "1 2"}, {"b", ""}, {"c", ""}, {"d", "\xC3\xBC"}};
    EXPECT_EQ(*parsed, expected);
}

TEST(FormBody, RefusesBrokenEscapes) {
    // One broken escape refuses the whole body, even after a good field as in the last text.
    for (const char* body : {"a=%", "a=%4", "a=%G1", "%zz=1", "a=1&b=%2"}) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(FormBody::parse(body));
    }
}

} // namespace
} // namespace sk
