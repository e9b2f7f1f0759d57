// The play driver's reader of standard input: the line reader (NUL bytes, over-long lines, line breaks
// and carriage returns as they arrive) and the command parser under it. Whatever the bytes, it reads
// them as `play --script` reads the same bytes, and refuses a bad line before reading past it.

#include "FuzzCheck.h"

#include "app/headless/DriverInput.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace sk;
using fuzz::require;
using Command = DriverScript::Command;

namespace {

// Reads the bytes through DriverInput line by line, collecting the commands, then gives the same
// bytes to DriverScript::parse and requires the same commands or the same error.
void checkInput(std::string_view text, std::optional<Vec2> screen) {
    size_t at = 0;
    // The cast to unsigned char keeps a byte of 0xFF apart from EOF: it arrives as 255, while EOF
    // is negative.
    DriverInput input([&] { return at < text.size() ? int(static_cast<unsigned char>(text[at++])) : EOF; });
    std::vector<Command> commands;
    std::string error;
    DriverInput::Status status;
    for (;;) {
        std::optional<Command> c;
        const size_t before = at;
        status = input.next(screen, c, error);
        // The first line break among the bytes just taken must also be the last byte taken. For
        // "ab\ncd" the first call stops at 3, as 0 + 2 + 1. A last line without a break passes.
        const size_t lineBreak = text.substr(before, at - before).find('\n');
        require(lineBreak == std::string_view::npos || before + lineBreak + 1 == at,
                "a line is read up to its line break and no further");
        if (status != DriverInput::Status::Line)
            break;
        // A line can be read without yielding a command, so an empty result here is no failure.
        if (c) {
            require(c->line == input.line(), "a command has its line's number");
            commands.push_back(*c);
        }
    }
    std::string again;
    std::optional<Command> none;
    // Asking again after the end or an error must repeat the same status and reason and give no
    // command.
    require(input.next(screen, none, again) == status && again == error && !none, "the end stays the end");

    std::string scriptError;
    const auto script = DriverScript::parse(text, screen, scriptError);
    if (status == DriverInput::Status::Error) {
        require(error.rfind("line " + std::to_string(input.line()) + ": ", 0) == 0,
                "an error names its line");
        require(fuzz::printable(error), "the reason holds no control byte");
        require(!script && scriptError == error, "the script reader refuses the same bytes the same way");
        return;
    }
    require(at == text.size(), "the end comes after every byte");
    require(script.has_value(), "the script reader takes what the stream reader takes");
    // Equal counts are required first, which lets the loop index both lists with one counter.
    require(script->commands().size() == commands.size(), "both read the same commands");
    for (size_t i = 0; i < commands.size(); ++i) {
        const Command& a = commands[i];
        const Command& b = script->commands()[i];
        require(a.kind == b.kind && a.line == b.line && a.frames == b.frames && a.key == b.key &&
                    a.point == b.point && a.object == b.object && a.part == b.part && a.index == b.index &&
                    a.path == b.path,
                "both read each command alike");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Each input runs without a screen size and then with one, since the parser takes the size as
    // an optional argument.
    checkInput(text, std::nullopt);
    checkInput(text, Vec2(1080, 1920));
    return 0;
}
