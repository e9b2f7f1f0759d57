#pragma once
// The play driver's commands, read and checked: one command a line, from a script or standard input.

#include "app/headless/TapAim.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class DriverScript {
  public:
    struct Command {
        enum class Kind {
            Wait,
            Key,
            Hold,
            TapPoint,
            TapObject,
            TapButton,
            State,
            Prefs,
            Log,
            Quit,
            Crash,
            NetOn,
            NetOff,
            NetWait,
            AdComplete,
            AdSkip,
            AdFail,
            Sent,
            Screenshot,
        };
        Kind kind = Kind::Quit;
        int line = 0; // 1 for the first line
        // wait, hold: frames of 1/60 s (round(seconds x 60)).
        long frames = 0;
        Key key = Key::Space;
        // tap X Y: pixels from the top left, as written.
        Vec2 point{0};
        TapObject object = TapObject::Stall;
        TapPart part = TapPart::Element;
        int index = 0;
        // tap button: the node path below the HUD root; screenshot: the file to write.
        std::string path;
    };

    // The longest line read; anything longer is not a command.
    static constexpr size_t maxLineLength = 4096;
    // A script is a few hundred lines; this only keeps a wrong file from filling memory.
    static constexpr size_t maxScriptBytes = 16u << 20;
    // The longest wait or hold in one command, in seconds.
    static constexpr double maxSeconds = 3600;

    // False, with `error` saying what is wrong ("line 3: ..."), when `text` (a line without its line
    // break) cannot be a command whatever it says: it holds a NUL byte or is longer than maxLineLength.
    // Of the two, the one that comes first in the line is named.
    static bool checkLine(std::string_view text, int line, std::string& error);
    // One line. True with `command` empty for a blank line or a comment ("# ..."). False, with `error`
    // saying what is wrong ("line 3: ..."), when the line is malformed. `screen`, when given, is the
    // size in pixels that "tap X Y" must fall inside.
    static bool parseLine(std::string_view text, int line, std::optional<Vec2> screen,
                          std::optional<Command>& command, std::string& error);
    // A whole script, checked before anything runs. Nothing, with the first error, when a line is
    // malformed.
    static std::optional<DriverScript> parse(std::string_view text, std::optional<Vec2> screen,
                                             std::string& error);

    // The script in the file at `path`, read and checked whole. Nothing, with `error` naming the file
    // and the first problem, when it cannot be read or a line is malformed.
    static std::optional<DriverScript> load(const std::string& path, std::optional<Vec2> screen,
                                            std::string& error);

    const std::vector<Command>& commands() const { return commands_; }

    // The key a command names ("A".."Z", "0".."9", "Left", "Right", "Up", "Down", "Space", "Enter",
    // "Escape"), or nothing.
    static std::optional<Key> keyNamed(std::string_view name);
    // The help text's lines on the commands.
    static std::string_view commandsHelp();

  private:
    std::vector<Command> commands_;
};

} // namespace sk
