/*
 * Exercises the layer that turns records into JSON text and back, through a small sample record. A
 * record lists its fields once, and that list serves both directions, so the tests check the
 * written order, the round trip and the order of error checks against it. Reading is all or
 * nothing: missing members keep their values, but one bad member leaves the record as it was. Bad
 * text comes back as a false result with a reason, not as an exception.
 */
#include "engine/records/JsonRecord.h"

#include <gtest/gtest.h>

#include <limits>

namespace sk {
namespace {

// A record with one field of every kind the layer handles, fresh values not zero so that "left
// alone" is visible.
struct Sample {
    int32_t count = 5;
    bool flag = true;
    std::string name = "x";
    std::vector<int32_t> list{1};

    // The quoted names are the JSON keys, and the order of these calls sets both the order of
    // writing and the order in which members are checked on reading.
    template <class V>
    void fields(V& v) {
        v("count", count);
        v("flag", flag);
        v("name", name);
        v("list", list);
    }
    bool operator==(const Sample&) const = default;
};

TEST(JsonRecord, WritesFieldsInDeclarationOrderWithoutWhiteSpace) {
    struct Case {
        Sample record;
        std::string text;
    };
    // The smallest 32-bit value is written as a difference because 2147483648 does not fit an int
    // before the minus sign is applied.
    const Case cases[] = {
        {{}, R"({"count":5,"flag":true,"name":"x","list":[1]})"},
        {{-2147483647 - 1, false, "", {}}, R"({"count":-2147483648,"flag":false,"name":"","list":[]})"},
        {{2147483647, true, "a \"q\" \\ /", {0, -1, 2}},
         R"({"count":2147483647,"flag":true,"name":"a \"q\" \\ /","list":[0,-1,2]})"},
        {{0, true, "Größe\n", {}}, "{\"count\":0,\"flag\":true,\"name\":\"Größe\\n\",\"list\":[]}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonRecord::toText(c.record), c.text);
        // And the text reads back as the same record.
        EXPECT_EQ(JsonRecord::parse<Sample>(c.text), c.record) << c.text;
    }
}

// The byte FF cannot occur in UTF-8. It is replaced by U+FFFD, bytes EF BF BD, so the record stays
// readable although the name does not come back unchanged. That is why only the success of the
// parse is checked.
TEST(JsonRecord, TextThatIsNotValidUtf8IsStillWritten) {
    Sample record;
    record.name = "bad \xFF byte";
    const std::string text = JsonRecord::toText(record);
    EXPECT_EQ(text, "{\"count\":5,\"flag\":true,\"name\":\"bad \xEF\xBF\xBD byte\",\"list\":[1]}");
    EXPECT_TRUE(JsonRecord::parse<Sample>(text));
}

TEST(JsonRecord, ReadsMembersInAnyOrderAndKeepsWhatTheTextLeavesOut) {
    struct Case {
        std::string text;
        Sample expected;
    };
    // The outer object counts as one level, so 63 brackets inside it reach exactly the limit of
    // 64. The 500 brackets in the name follow an escaped quote, which must not be taken for the
    // end of the string.
    const Case cases[] = {
        {R"({"list":[3,4],"name":"n","flag":false,"count":9})", {9, false, "n", {3, 4}}},
        {R"({})", {}},
        {R"({"count":7})", {7, true, "x", {1}}},
        {R"( { "name" : "spaced" } )", {5, true, "spaced", {1}}},
        {R"({"unknown":{"deep":[1,{"a":null}]},"count":2,"Count":"ignored"})", {2, true, "x", {1}}},
        {R"({"list":[]})", {5, true, "x", {}}},
        {R"({"count":-0})", {0, true, "x", {1}}},
        // Nesting up to the limit is read; brackets inside texts are not nesting.
        {R"({"extra":)" + std::string(63, '[') + std::string(63, ']') + R"(,"count":4})",
         {4, true, "x", {1}}},
        {R"({"name":"\")" + std::string(500, '[') + R"(","count":2})",
         {2, true, "\"" + std::string(500, '['), {1}}},
    };
    for (const Case& c : cases) {
        // A new record for each case, so members the text omits show the initial values 5, true,
        // "x" and [1].
        Sample record;
        std::string error;
        EXPECT_TRUE(JsonRecord::read(c.text, record, &error)) << c.text << ": " << error;
        EXPECT_EQ(record, c.expected) << c.text;
    }
}

// List errors carry the index: in [1,"2"] the second element is at fault, so the name is list[1].
// When several members are bad, the first in declaration order is reported, whatever their order
// in the text.
TEST(JsonRecord, AMemberOfTheWrongKindFailsTheWholeReadWithItsName) {
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {R"({"count":"5"})", R"(member "count": expected a 32-bit integer, found a string)"},
        {R"({"count":1.5})", R"(member "count": expected a 32-bit integer, found the number 1.5)"},
        {R"({"count":2147483648})",
         R"(member "count": expected a 32-bit integer, found the integer 2147483648)"},
        {R"({"count":-2147483649})", "found the integer -2147483649"},
        {R"({"count":null})", "found null"},
        {R"({"count":true})", "found true"},
        {R"({"flag":1})", R"(member "flag": expected true or false, found the integer 1)"},
        {R"({"flag":"true"})", "found a string"},
        {R"({"name":5})", R"(member "name": expected a string, found the integer 5)"},
        {R"({"name":["x"]})", "found an array"},
        {R"({"list":{"0":1}})", R"(member "list": expected an array of integers, found an object)"},
        {R"({"list":[1,"2"]})", R"(member "list[1]": expected a 32-bit integer, found a string)"},
        {R"({"list":[1,2,3e9]})", "member \"list[2]\""},
        // Fields are checked in declaration order; a good member before the bad one is not taken either.
        {R"({"count":8,"name":1,"flag":2})", "member \"flag\""},
    };
    for (const Case& c : cases) {
        Sample record;
        // 42 differs from the initial 5, so a failed read that reset the record would be noticed
        // as well as one that stored part of the text.
        record.count = 42;
        std::string error;
        EXPECT_FALSE(JsonRecord::read(c.text, record, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
        EXPECT_EQ(record, (Sample{42, true, "x", {1}})) << "a failed read changes nothing: " << c.text;
    }
}

// The unclosed run of 100000 brackets is reported as too deep, not as bad JSON, which shows that
// depth is checked before the syntax error at its end is found.
TEST(JsonRecord, TextThatIsNotAJsonObjectIsReportedNotThrown) {
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"", "not JSON"},
        {"   ", "not JSON"},
        {"{", "not JSON"},
        {R"({"count":1} trailing)", "not JSON"},
        {R"({"count":1,})", "not JSON"},
        {"{\"name\":\"\xFF\"}", "not JSON"},
        {std::string(100000, '['), "nested deeper than 64 levels"},
        // Deep but well formed, with a member after it: would overflow the stack inside the parser.
        {R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') + R"(,"count":3})",
         "nested deeper than 64 levels"},
        {"[1,2]", "not a JSON object but an array"},
        {R"("text")", "not a JSON object but a string"},
        {"42", "not a JSON object but the integer 42"},
        {"null", "not a JSON object but null"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Printing at most 40 characters keeps the huge inputs out of a failure message.
        EXPECT_FALSE(JsonRecord::parse<Sample>(c.text, &error)) << c.text.substr(0, 40);
        // Searching backwards from position 0 can match only at the start, so the reason must open
        // the error text and not merely occur in it.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.text.substr(0, 40) << " gave: " << error;
    }
    std::string error;
    JsonRecord::parse<Sample>("{\"count\":", &error);
    EXPECT_NE(error.find("column"), std::string::npos) << "the reason says where: " << error;
}

} // namespace
} // namespace sk
