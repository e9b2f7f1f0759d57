/*
 * Pins down the text format of a level definition: fields separated by "*", records by ";" and
 * values by ",". The tests go from a single unlock record, through whole definitions and their
 * error messages, to huge and randomly damaged texts. Numbers and unlock records are checked while
 * parsing, whereas element records are passed on as plain text. A parse ends either with a value
 * or with an error text, and a failed one must leave an existing record unchanged.
 */
#include "common/JsonLevelProperties.h"
#include "flow/BuiltInLevels.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

using Type = EnumOpenType;
using Return = EnumReturnType;

// Takes its arguments in the order of the text record: trigger kind and index, target kind and
// index, return word.
OpenControlValue unlock(Type type, int index, Type type2, int index2, Return enumReturn) {
    OpenControlValue v;
    v.type = type;
    v.index = index;
    v.type2 = type2;
    v.index2 = index2;
    v.enumReturn = enumReturn;
    return v;
}

// A definition with the given unlock field and otherwise plain values.
std::string withUnlocks(const std::string& unlocks) {
    // The argument becomes field 3 of 11. It must not contain "*", which would shift the fields
    // after it.
    return "1*1*toilet,0,0,1,0,video,open;*" + unlocks + "*100*1*1*0*0*0*0";
}

TEST(OpenControlValueTest, WordsAndIndexes) {
    // The value 0 is what a kind holds when its word is not recognised; the record still parses.
    const Type none{0};
    // Five values are enough and further ones are ignored, so trailing commas do no harm. Indexes
    // may carry a sign, and a negative one is accepted, because the parser knows no element counts
    // to compare it with.
    const std::pair<std::string, OpenControlValue> cases[] = {
        {"toilet,2,camera,1,set,,", unlock(Type::Toilet, 2, Type::Camera, 1, Return::Set)},
        {"waitpoint,1,levelfinish,0,open", unlock(Type::WaitPoint, 1, Type::LevelFinish, 0, Return::Open)},
        {"toilet,0,waitpoint,3,ready,x,y,z", unlock(Type::Toilet, 0, Type::WaitPoint, 3, Return::Ready)},
        {"waitpoint,-1,toilet,+4,ready", unlock(Type::WaitPoint, -1, Type::Toilet, 4, Return::Ready)},
        // Letter case counts: a capital first letter names no kind.
        {"Toilet,0,Toilet,1,Open", unlock(none, 0, none, 1, Return::Open)},
        // Camera and finish are targets only; as the trigger they name no kind.
        {"camera,0,toilet,1,ready", unlock(none, 0, Type::Toilet, 1, Return::Ready)},
        // An unknown return word leaves Open.
        {"toilet,0,toilet,1,close", unlock(Type::Toilet, 0, Type::Toilet, 1, Return::Open)},
        {",0,,1,,", unlock(none, 0, none, 1, Return::Open)},
    };
    for (const auto& [text, want] : cases) {
        std::string error;
        const auto got = OpenControlValue::fromText(text, error);
        // Has to stop the test on failure, since the next line dereferences the result.
        ASSERT_TRUE(got) << text << ": " << error;
        EXPECT_EQ(*got, want) << text;
    }
}

TEST(JsonLevelPropertiesTest, ReadsEveryField) {
    const auto r =
        JsonLevelProperties::parse("7*-2*toilet,2,100,3,1,money,ready;waitpoint,0,0,1,0,video,open;*"
                                   "toilet,2,camera,1,set,,;toilet,0,toilet,1,open,,;*"
                                   "500*1*0*2*3*4*5*later*fields*are*ignored");
    // The number fields hold 7, -2, 500, 1, 0, 2, 3, 4 and 5, all different, so two fields read in
    // the wrong order cannot go unnoticed.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.error.empty());
    const auto& v = r.value;
    EXPECT_EQ(v.levelNumber, 7);
    EXPECT_EQ(v.levelGameGroundNumber, -2);
    // Both record lists in the text end with ";", yet give two records each: a closing separator
    // does not start another, empty record. The size must hold before the records are indexed.
    ASSERT_EQ(v.strFirstValues.size(), 2u);
    EXPECT_EQ(v.strFirstValues[0],
              (std::vector<std::string>{"toilet", "2", "100", "3", "1", "money", "ready"}));
    EXPECT_EQ(v.strFirstValues[1],
              (std::vector<std::string>{"waitpoint", "0", "0", "1", "0", "video", "open"}));
    EXPECT_EQ(v.openControlValues,
              (std::vector<OpenControlValue>{unlock(Type::Toilet, 2, Type::Camera, 1, Return::Set),
                                             unlock(Type::Toilet, 0, Type::Toilet, 1, Return::Open)}));
    EXPECT_EQ(v.nextLevelValue, 500);
    EXPECT_EQ(v.elemanlarSiraylaMiAcilsin, 1);
    EXPECT_EQ(v.reklamlarlaAcilabilsinmi, 0);
    EXPECT_EQ(v.sadeceReklamlaAcilabilecekToiletSayisi, 2);
    EXPECT_EQ(v.sadeceReklamlaAcilabilecekWaitPointSayisi, 3);
    EXPECT_EQ(v.sadeceParaylaAcilabilecekToiletSayisi, 4);
    EXPECT_EQ(v.sadeceParaylaAcilabilecekWaitPointSayisi, 5);
}

TEST(JsonLevelPropertiesTest, RecordListShapes) {
    // Empty fields give empty lists, not one empty record.
    auto r = JsonLevelProperties::parse("1*1***100*1*1*0*0*0*0");
    // In "1*1***100" the fields 2 and 3 are both empty, while field 4 is 100.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.value.strFirstValues.empty());
    EXPECT_TRUE(r.value.openControlValues.empty());

    // Element records are kept as text, unchecked: a record with no values, a word the level will
    // skip, a wrong count, non-numbers where numbers go.
    r = JsonLevelProperties::parse(
        "1*1*a,b;;lamp,x,y;waitpoint,0,0,1,0,videoonly,open,extra*;*100*1*1*0*0*0*0");
    // Field 3 is ";" here. Its closing separator is dropped, which leaves one record without
    // values, and an unlock record needs five. The same emptiness is accepted among the element
    // records.
    EXPECT_FALSE(r.ok); // field 3 is one empty unlock record
    r = JsonLevelProperties::parse(
        "1*1*a,b;;lamp,x,y;waitpoint,0,0,1,0,videoonly,open,extra**100*1*1*0*0*0*0");
    ASSERT_TRUE(r.ok) << r.error;
    // The ";;" in the text gives the empty second entry. It is kept, so that the later records do
    // not move up.
    const std::vector<std::vector<std::string>> elements = {
        {"a", "b"}, {}, {"lamp", "x", "y"}, {"waitpoint", "0", "0", "1", "0", "videoonly", "open", "extra"}};
    EXPECT_EQ(r.value.strFirstValues, elements);

    // The same unlock record twice: both copies stay.
    r = JsonLevelProperties::parse(
        withUnlocks("waitpoint,2,waitpoint,3,ready,,;waitpoint,2,waitpoint,3,ready,,;"));
    ASSERT_TRUE(r.ok) << r.error;
    // The built-in definitions contain such a repeated record, so merging equal records would
    // change their list.
    ASSERT_EQ(r.value.openControlValues.size(), 2u);
    EXPECT_EQ(r.value.openControlValues[0], r.value.openControlValues[1]);
}

TEST(JsonLevelPropertiesTest, MalformedDefinitionsNameTheirFault) {
    // The base text must parse, or the failures below could come from something other than the
    // fault each case introduces.
    const std::string good = "1*1*toilet,0,0,1,0,video,open;*toilet,0,toilet,1,open,,;*100*1*1*0*0*0*0";
    ASSERT_TRUE(JsonLevelProperties::parse(good).ok);
    // Each text is paired with pieces its error must contain; the full wording stays free. Fields
    // and records are counted from 0. A missing field is named ahead of a bad unlock record:
    // "1*1*a*b" has the unusable record "b" in field 3, yet the error is about field 4. Numbers
    // must fill their field exactly, so a leading space or a closing line break is refused, and
    // the line break is quoted as \x0A to keep it visible.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {"field 0 (levelNumber) is missing", "has 0 fields"}},
        {"1*1*a*b", {"field 4 (nextLevelValue) is missing", "has 4 fields"}},
        {"1*1***100*1*1*0*0*0", {"field 10 (sadeceParaylaAcilabilecekWaitPointSayisi) is missing"}},
        {"1*1***100*1*1*0*0*0*", {"field 10", "is missing"}}, // the trailing "*" is dropped
        {"1,1,,,100,1,1,0,0,0,0", {"field 1 (levelGameGroundNumber) is missing", "has 1 fields"}},
        {"x*1***100*1*1*0*0*0*0", {"field 0 (levelNumber): \"x\" is not an integer"}},
        {"1*1.5***100*1*1*0*0*0*0", {"field 1 (levelGameGroundNumber): \"1.5\" is not an integer"}},
        {"1*1***99999999999*1*1*0*0*0*0", {"field 4 (nextLevelValue)", "does not fit a 32-bit integer"}},
        {"1*1***100**1*0*0*0*0", {"field 5 (elemanlarSiraylaMiAcilsin): \"\" is not an integer"}},
        {"1*1***100*1*1*0*0* 1*0", {"field 9 (sadeceParaylaAcilabilecekToiletSayisi)"}},
        {"1*1***100*1*1*0*0*0*0\n", {"field 10 (sadeceParaylaAcilabilecekWaitPointSayisi): \"0\\x0A\""}},
        {withUnlocks("toilet,0,toilet,1,open;;toilet,1,toilet,2,open"),
         {"field 3 (openControlValues), unlock record 1 \"\": has 0 values, needs 5"}},
        {withUnlocks(";"), {"unlock record 0", "has 0 values"}},
        {withUnlocks("toilet,0,toilet,1"), {"unlock record 0 \"toilet,0,toilet,1\": has 4 values"}},
        {withUnlocks("toilet,0,toilet,1,open;toilet,a,toilet,1,open"),
         {"unlock record 1", "index: \"a\" is not an integer"}},
        {withUnlocks("toilet,1,camera,,set"), {"unlock record 0", "index2: \"\" is not an integer"}},
        // Further checks (index ranges, states) belong to the level, not to the parser.
    };
    for (const auto& [text, parts] : cases) {
        const auto r = JsonLevelProperties::parse(text);
        EXPECT_FALSE(r.ok) << text;
        for (const auto& part : parts)
            EXPECT_NE(r.error.find(part), std::string::npos)
                << "error \"" << r.error << "\" lacks \"" << part << '"';
        // A failed parse hands over nothing.
        EXPECT_TRUE(r.value.openControlValues.empty() && r.value.strFirstValues.empty()) << text;
        // The first field is a valid 1 in most of these texts, so a 0 here shows that values read
        // before the fault are not handed over either.
        EXPECT_EQ(r.value.levelNumber, 0) << text;
    }
}

TEST(JsonLevelPropertiesTest, FailedParseLeavesTheRecordAsItWas) {
    JsonLevelProperties record;
    ASSERT_TRUE(record.setStringToParse(BuiltInLevels::definition(2)));
    const JsonLevelProperties before = record;
    std::string error;
    // The first three fields are valid and differ from definition 2; the fault comes in field 3.
    // Code that wrote into the record while reading would already have set levelNumber to 9.
    EXPECT_FALSE(record.setStringToParse("9*9*toilet,0,0,1,0,video,open;*bad*100*1*1*0*0*0*0", &error));
    EXPECT_NE(error.find("unlock record 0"), std::string::npos) << error;
    EXPECT_EQ(record.levelNumber, before.levelNumber);
    EXPECT_EQ(record.strFirstValues, before.strFirstValues);
    EXPECT_EQ(record.openControlValues, before.openControlValues);
    // The error argument may be left out, and the empty text fails in the same way.
    EXPECT_FALSE(record.setStringToParse(""));

    // A good parse replaces both lists rather than adding to them.
    ASSERT_TRUE(record.setStringToParse(BuiltInLevels::definition(2)));
    // Definition 2 has 12 stalls and 5 spots, so 17 elements and 27 unlock records. Adding to the
    // old lists would give 34 and 54.
    EXPECT_EQ(record.strFirstValues.size(), before.strFirstValues.size());
    EXPECT_EQ(record.openControlValues.size(), before.openControlValues.size());
}

TEST(JsonLevelPropertiesTest, HugeInputIsHandled) {
    // A huge number: refused, and the error quotes only its start.
    auto r = JsonLevelProperties::parse(std::string(1 << 20, '9') + "*1***100*1*1*0*0*0*0");
    // The number has 1 << 20, or 1048576, digits. The error must stay under 200 characters, and
    // the dots after the closing quote mark the cut.
    EXPECT_FALSE(r.ok);
    EXPECT_LT(r.error.size(), 200u);
    EXPECT_NE(r.error.find("\"..."), std::string::npos);

    // A huge text of separators only.
    EXPECT_FALSE(JsonLevelProperties::parse(std::string(1 << 20, '*')).ok);
    // A field of separators gives records without values, and the first of them is enough to
    // refuse the text.
    EXPECT_FALSE(JsonLevelProperties::parse(withUnlocks(std::string(1 << 20, ';'))).ok);

    // Many records are fine.
    std::string unlocks;
    // The indexes run up to 49999, far beyond any level. They are accepted because ranges are not
    // the parser's concern, and the last one shows that the end of the list was read.
    for (int i = 0; i < 50000; ++i)
        unlocks += "toilet," + std::to_string(i) + ",toilet,1,open;";
    r = JsonLevelProperties::parse(withUnlocks(unlocks));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.openControlValues.size(), 50000u);
    EXPECT_EQ(r.value.openControlValues.back().index, 49999);
}

TEST(JsonLevelPropertiesTest, MangledDefinitionsNeverCrash) {
    // Each built-in definition with bytes dropped, changed or doubled: every outcome is a clean
    // success or a failure with a reason.
    Random random(2024);
    // Contains the three separators, digits, signs, letters of the kind words, a line break and a
    // byte that is not valid UTF-8. Damaged texts therefore often stay close to the format instead
    // of failing at the first character.
    const std::string alphabet = "*;,0123456789-+toiletwaitpoint\n\xff";
    // The remainder walks through the definitions in turn, so with six of them each is damaged 500
    // times.
    for (int i = 0; i < 3000; ++i) {
        std::string text(BuiltInLevels::definition(1 + i % BuiltInLevels::count));
        for (int edits = 1 + random.range(0, 6); edits > 0; --edits) {
            const size_t at = random.index(text.size());
            switch (random.range(0, 3)) {
            case 0:
                // erase stops at the end of the text, so the length needs no limit of its own;
                // substr below does the same.
                text.erase(at, 1 + random.index(40));
                break;
            case 1:
                text[at] = alphabet[random.index(alphabet.size())];
                break;
            default:
                // substr makes a copy first, so the text can be inserted into itself. A length of
                // 0 changes nothing.
                text.insert(at, text.substr(at, random.index(30)));
            }
        }
        const auto r = JsonLevelProperties::parse(text);
        // Some damaged texts are still valid, so success is allowed. What must hold is that an
        // error text is present exactly when the parse failed.
        EXPECT_EQ(r.ok, r.error.empty()) << text;
    }
}

} // namespace
} // namespace sk
