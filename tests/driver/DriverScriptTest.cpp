// The play driver's command lines: what each form reads as, and the message a malformed one gets.

#include "app/headless/DriverScript.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

using Command = DriverScript::Command;
using Kind = Command::Kind;

// Tap points are checked against this size with the edges included: x 1080 is accepted and 1081 is
// refused.
const Vec2 headlessScreen{1080, 1920};

// Success and a command are two separate results of parseLine, so both are checked. If no command
// came back, a default Command is returned, which lets the caller's own expectations fail in turn
// instead of reading an empty optional.
Command one(const std::string& line) {
    std::optional<Command> c;
    std::string error;
    EXPECT_TRUE(DriverScript::parseLine(line, 1, headlessScreen, c, error)) << line << ": " << error;
    EXPECT_TRUE(c) << line;
    return c.value_or(Command{});
}

TEST(DriverScript, ReadsEveryFormOfCommand) {
    // Seconds become frames at 60 to the second, so 0.5 gives 30. 0.009 is 0.54 of a frame and
    // rounds up to 1, while 0.008 is 0.48 and rounds down to 0.
    EXPECT_EQ(one("wait 0.5").frames, 30);
    EXPECT_EQ(one("wait 2").frames, 120);
    EXPECT_EQ(one("wait 0").frames, 0);
    EXPECT_EQ(one("wait 0.009").frames, 1) << "rounded to the nearest frame";
    EXPECT_EQ(one("wait 0.008").frames, 0);
    EXPECT_EQ(one("  wait\t1  \r").frames, 60) << "spaces, tabs and a carriage return around the words";

    const Command key = one("key Escape");
    EXPECT_EQ(key.kind, Kind::Key);
    EXPECT_EQ(key.key, Key::Escape);
    // The digit is a key name here and the second number a length: 0.25 x 60 = 15 frames.
    const Command hold = one("hold 7 0.25");
    EXPECT_EQ(hold.kind, Kind::Hold);
    EXPECT_EQ(hold.key, Key::Num7);
    EXPECT_EQ(hold.frames, 15);

    // Both points lie on an edge of the screen. The y stays as typed, counted from the top; it is
    // turned over only when PlayDriver runs the tap.
    const Command point = one("tap 1080 0");
    EXPECT_EQ(point.kind, Kind::TapPoint);
    EXPECT_EQ(point.point, Vec2(1080, 0));
    EXPECT_EQ(one("tap 12.5 1920").point, Vec2(12.5f, 1920));

    struct ObjectCase {
        const char* line;
        TapObject object;
        int index;
        TapPart part;
    };
    // Words left out give defaults: without a part the tap aims at Element, and finish, which
    // takes no index, reads as index 0.
    const ObjectCase objects[] = {
        {"tap stall 3", TapObject::Stall, 3, TapPart::Element},
        {"tap stall 0 price", TapObject::Stall, 0, TapPart::Price},
        {"tap spot 2 video", TapObject::Spot, 2, TapPart::Video},
        {"tap finish", TapObject::Finish, 0, TapPart::Element},
    };
    for (const auto& o : objects) {
        const Command c = one(o.line);
        EXPECT_EQ(c.kind, Kind::TapObject) << o.line;
        EXPECT_EQ(c.object, o.object) << o.line;
        EXPECT_EQ(c.index, o.index) << o.line;
        EXPECT_EQ(c.part, o.part) << o.line;
    }
    const Command button = one("tap button EndUI/Button Next");
    EXPECT_EQ(button.kind, Kind::TapButton);
    EXPECT_EQ(button.path, "EndUI/Button Next") << "a node name may hold a space";
    // The spaces around the file name are dropped while the one inside it stays, so the name is
    // the trimmed rest of the line and not a single word.
    const Command shot = one("screenshot  shots/level 1.png ");
    EXPECT_EQ(shot.kind, Kind::Screenshot);
    EXPECT_EQ(shot.path, "shots/level 1.png") << "a file name may hold a space";

    for (const auto& [line, kind] : std::vector<std::pair<std::string, Kind>>{{"state", Kind::State},
                                                                              {"prefs", Kind::Prefs},
                                                                              {"log", Kind::Log},
                                                                              {"quit", Kind::Quit},
                                                                              {"crash", Kind::Crash}})
        EXPECT_EQ(one(line).kind, kind) << line;
}

TEST(DriverScript, KnowsTheKeyNamesAndNoOthers) {
    for (const char* name : {"A", "Z", "0", "9", "Left", "Right", "Up", "Down", "Space", "Enter", "Escape"})
        EXPECT_TRUE(DriverScript::keyNamed(name)) << name;
    // Case counts, so "a" and "left" are refused although "A" and "Left" are keys. Being one
    // character long is not enough either, as "-" shows.
    for (const char* name : {"a", "left", "ESC", "F1", "AB", "", "-"})
        EXPECT_FALSE(DriverScript::keyNamed(name)) << name;
}

TEST(DriverScript, AMalformedLineSaysWhatIsWrongWithItsLineNumber) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Where only the start of a message is given, the rest is free to change. Note the pairs that
    // differ by one step: 3600 seconds is the longest wait, so 3601 fails, and a hold of 0 frames
    // is refused although "wait 0" is a valid command.
    const Case cases[] = {
        {"jump", "line 4: unknown command 'jump'"},
        {"Wait 1", "line 4: unknown command 'Wait'"},
        {"wait", "line 4: wait takes SECONDS"},
        {"wait 1 2", "line 4: wait takes SECONDS"},
        {"wait -1", "line 4: wait takes seconds from 0 to 3600, not '-1'"},
        {"wait 3601", "line 4: wait takes seconds"},
        {"wait nan", "line 4: wait takes seconds"},
        {"wait inf", "line 4: wait takes seconds"},
        {"wait 0x10", "line 4: wait takes seconds"},
        {"wait 1s", "line 4: wait takes seconds"},
        {"key", "line 4: key takes a key NAME"},
        {"key F1", "line 4: key knows no key 'F1'"},
        {"hold Left", "line 4: hold takes a key NAME and SECONDS"},
        {"hold Left 0", "line 4: hold holds a key for at least one frame"},
        {"hold Shift 1", "line 4: hold knows no key 'Shift'"},
        {"tap", "line 4: tap needs X Y"},
        {"tap 10", "line 4: tap needs X Y"},
        {"tap 10 20 30", "line 4: tap needs X Y"},
        {"tap 1081 10", "line 4: tap point (1081, 10) is off the screen (1080 x 1920)"},
        {"tap 10 -1", "line 4: tap point (10, -1) is off the screen"},
        {"tap stall", "line 4: tap stall takes an index"},
        {"tap stall -1", "line 4: tap stall takes a list index (0, 1, ...), not '-1'"},
        {"tap spot two", "line 4: tap spot takes a list index"},
        {"tap stall 1 cash", "line 4: tap takes price or video after the index, not 'cash'"},
        {"tap stall 1 price 2", "line 4: tap stall takes an index"},
        {"tap finish now", "line 4: tap finish takes nothing more"},
        {"tap button", "line 4: tap button needs the node path"},
        {"state now", "line 4: state takes no arguments"},
        {"quit 0", "line 4: quit takes no arguments"},
        {"screenshot", "line 4: screenshot takes a FILE name"},
        {"screenshot   ", "line 4: screenshot takes a FILE name"},
    };
    for (const Case& c : cases) {
        std::optional<Command> command;
        std::string error;
        EXPECT_FALSE(DriverScript::parseLine(c.line, 4, headlessScreen, command, error)) << c.line;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "begins with" test and the line number is checked along with the text.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.line << " gave: " << error;
        // A refused line must leave the command empty, or a caller could run a half-read one.
        EXPECT_FALSE(command) << c.line;
    }
    std::optional<Command> command;
    std::string error;
    // One character over the limit is enough. The screen size is left out, as it matters only to
    // tap points.
    EXPECT_FALSE(DriverScript::parseLine(std::string(DriverScript::maxLineLength + 1, 'x'), 9, std::nullopt,
                                         command, error));
    EXPECT_EQ(error, "line 9: longer than 4096 characters");
    // Control bytes in the echoed word do not reach the terminal.
    EXPECT_FALSE(DriverScript::parseLine("\x1b[2Jclear", 1, std::nullopt, command, error));
    // The message quotes the unknown word, so the escape byte that began it has to be taken out on
    // the way.
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
    // Nor do C1 controls (a terminal obeys U+009B as an escape), and a long word is cut between
    // characters, never inside one.
    EXPECT_FALSE(DriverScript::parseLine("\xC2\x9B"
                                         "2Jclear",
                                         1, std::nullopt, command, error));
    // U+009B is the two bytes C2 9B in UTF-8, so a filter that looks only for bytes below 0x20
    // would let it through. The literal above is split because a hex escape takes in every hex
    // digit that follows, here the 2.
    EXPECT_EQ(error.find("\xC2\x9B"), std::string::npos) << error;
    // The two-byte character fills bytes 60 and 61, so a cut after byte 60 would leave half of it
    // in the message. The whole character must go, leaving 59 x's before the dots.
    EXPECT_FALSE(DriverScript::parseLine(std::string(59, 'x') + "\xC3\xA7"
                                                                "abc",
                                         1, std::nullopt, command, error));
    EXPECT_NE(error.find(std::string(59, 'x') + "...'"), std::string::npos) << error;
}

TEST(DriverScript, AWholeScriptIsCheckedBeforeItIsUsed) {
    std::string error;
    const auto script =
        DriverScript::parse("# set-up\nwait 1\n\n  \nstate\r\ntap 1 2\n", headlessScreen, error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->commands().size(), 3u) << "comments and blank lines are not commands";
    EXPECT_EQ(script->commands()[0].line, 2);
    EXPECT_EQ(script->commands()[1].line, 5);
    EXPECT_EQ(script->commands()[2].line, 6);

    // One bad line refuses the whole script, including the valid lines on either side of it, and
    // the error names the first mistake.
    EXPECT_FALSE(DriverScript::parse("wait 1\nstate\nwiat 2\nstate\n", headlessScreen, error));
    EXPECT_EQ(error, "line 3: unknown command 'wiat' (stallkeeper play --help lists them)");
    // In a window the screen's size is known only when the tap runs.
    EXPECT_TRUE(DriverScript::parse("tap 5000 10\n", std::nullopt, error)) << error;
}

} // namespace
} // namespace sk
