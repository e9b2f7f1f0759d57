// The driver's reader of standard input against the script reader on the same bytes, and its end on
// input that never brings a line break.

#include "app/headless/DriverInput.h"

#include <gtest/gtest.h>

#include <string>

namespace sk {
namespace {

using namespace std::string_literals;
using Command = DriverScript::Command;

// Every line of `text` through the reader: the commands' lines; only "error: ..." when it stopped on one
// (the script reader runs nothing of a script with an error).
std::vector<std::string> readAll(const std::string& text) {
    size_t at = 0;
    DriverInput input([&] { return at < text.size() ? int(static_cast<unsigned char>(text[at++])) : EOF; });
    std::vector<std::string> out;
    for (;;) {
        std::optional<Command> c;
        std::string error;
        const auto status = input.next(std::nullopt, c, error);
        if (status == DriverInput::Status::End)
            return out;
        if (status == DriverInput::Status::Error)
            return {"error: " + error};
        if (c)
            out.push_back(std::to_string(c->line));
    }
}

std::vector<std::string> parseAll(const std::string& text) {
    std::string error;
    const auto script = DriverScript::parse(text, std::nullopt, error);
    if (!script)
        return {"error: " + error};
    std::vector<std::string> out;
    for (const Command& c : script->commands())
        out.push_back(std::to_string(c.line));
    return out;
}

TEST(DriverInput, ReadsAStreamLineForLineAsTheScriptReaderReadsTheSameBytes) {
    const std::string longest(DriverScript::maxLineLength, '#');
    const std::string cases[] = {
        "wait 1\nstate\n",
        "state",
        "\n\n# note\r\nstate\r\n\r",
        "wait 1\0\n0\nstate\n"s,
        "\0"s,
        "state\ntap 5\0\n40 1300\n"s,
        longest + "\nstate\n",
        longest + "x\nstate\n",
        longest + "\0\n"s,
        // Carriage returns at the end of a line are not part of it, wherever its length stands.
        longest + "\r\r\r\nstate\n",
        longest.substr(2) + "\r\rx\n",
        longest.substr(2) + "\r\0\n"s,
        "state\r\0\n"s,
        "state\rstate\n",
    };
    for (const std::string& text : cases)
        EXPECT_EQ(readAll(text), parseAll(text)) << testing::PrintToString(text);
}

TEST(DriverInput, EndlessInputWithoutALineBreakEndsWithinOneLinesLength) {
    const std::pair<char, const char*> cases[] = {
        {'\0', "line 1: holds a NUL byte (character 1)"},
        {'x', "line 1: longer than 4096 characters"},
    };
    for (const auto& [byte, message] : cases) {
        size_t read = 0;
        DriverInput input([&, byte = byte] {
            ++read;
            return int(byte);
        });
        std::optional<Command> c;
        std::string error;
        EXPECT_EQ(input.next(std::nullopt, c, error), DriverInput::Status::Error);
        EXPECT_EQ(error, message);
        EXPECT_LE(read, DriverScript::maxLineLength + 1);
        EXPECT_EQ(input.next(std::nullopt, c, error), DriverInput::Status::Error) << "an error stays";
        EXPECT_EQ(error, message);
    }
}

} // namespace
} // namespace sk
