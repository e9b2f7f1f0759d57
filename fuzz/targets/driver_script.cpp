// The play driver's command reader, over a whole script as `play --script` and standard input give it.

#include "FuzzCheck.h"

#include "app/headless/DriverScript.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace sk;
using fuzz::require;
using Kind = DriverScript::Command::Kind;

namespace {

// Parses once, then checks either the refusal or the accepted commands, since a script gives one
// or the other.
void checkScript(std::string_view text, std::optional<Vec2> screen) {
    std::string error;
    const auto script = DriverScript::parse(text, screen, error);
    if (!script) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        require(error.rfind("line ", 0) == 0, "a refused script names the line");
        require(fuzz::printable(error), "the reason holds no control byte");
        return;
    }
    // The longest allowed wait in frames, at 60 frames a second.
    const long maxFrames = long(DriverScript::maxSeconds * 60);
    // Starting at 0 with a strict comparison means lines count from 1 and no line gives two
    // commands.
    int lastLine = 0;
    for (const auto& c : script->commands()) {
        require(c.line > lastLine, "commands keep their lines' order");
        lastLine = c.line;
        // A wait may last 0 frames, but a hold needs at least 1.
        if (c.kind == Kind::Wait || c.kind == Kind::Hold)
            require(c.frames >= (c.kind == Kind::Hold ? 1 : 0) && c.frames <= maxFrames, "waits are bounded");
        // Without a screen size only negative points can be ruled out; with one, both far edges
        // still count as inside.
        if (c.kind == Kind::TapPoint) {
            require(c.point.x >= 0 && c.point.y >= 0, "taps are on the screen");
            if (screen)
                require(c.point.x <= screen->x && c.point.y <= screen->y, "taps are inside the screen");
        }
        if (c.kind == Kind::TapButton)
            require(!c.path.empty(), "a button tap names its node");
        if (c.kind == Kind::TapObject)
            require(c.index >= 0, "an aimed tap has a list index");
    }
}

} // namespace

// Each input runs twice, without a screen size and with 390 by 844, so both forms of the optional
// argument are exercised.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkScript(text, std::nullopt);
    checkScript(text, Vec2(390, 844));
    return 0;
}
