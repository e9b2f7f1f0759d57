#pragma once
// The words of a command line after the program's name (and its command word), read an option at a time.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class CommandLine {
  public:
    explicit CommandLine(std::vector<std::string_view> words) : words_(std::move(words)) {}
    // argv[first] to argv[argc - 1]; a null entry reads as an empty word.
    static CommandLine fromArgv(int argc, char** argv, int first);

    bool done() const { return at_ >= words_.size(); }
    // The word at the current position.
    std::string_view word() const { return done() ? std::string_view() : words_[at_]; }
    // The current word's option name: "--size" for both "--size 720x1280" and "--size=720x1280".
    std::string_view name() const;

    // Moves past an option that takes no value. False, with `error` set, when it was given one
    // ("--mute=yes").
    bool flag(std::string& error);
    // The current option's value, from "--name=VALUE" or the next word, moving past both. Nothing, with
    // `error` set, when there is none.
    std::optional<std::string_view> value(std::string& error);

  private:
    std::vector<std::string_view> words_;
    size_t at_ = 0;
};

} // namespace sk
