/*
 * Keeps one position, at_, in a list of words: a caller recognises an option by name(), then calls
 * flag() or value(), which move past it. A failed call leaves the position where it was.
 */
#include "app/headless/CommandLine.h"

namespace sk {

CommandLine CommandLine::fromArgv(int argc, char** argv, int first) {
    std::vector<std::string_view> words;
    for (int i = first; i < argc; ++i)
        words.emplace_back(argv[i] ? argv[i] : "");
    return CommandLine(std::move(words));
}

std::string_view CommandLine::name() const {
    const std::string_view w = word();
    // Only long options carry "=VALUE"; a lone "-" or a value word is its own name.
    if (w.substr(0, 2) != "--")
        return w;
    return w.substr(0, w.find('='));
}

bool CommandLine::flag(std::string& error) {
    if (word().size() != name().size()) {
        error = std::string(name()) + " takes no value";
        return false;
    }
    ++at_;
    return true;
}

std::optional<std::string_view> CommandLine::value(std::string& error) {
    const std::string_view w = word();
    const std::string_view n = name();
    if (w.size() != n.size()) {
        ++at_;
        // In "--size=720x1280" the name has 6 characters, so the value starts at 7. "--size="
        // gives an empty value, not an error.
        return w.substr(n.size() + 1);
    }
    if (at_ + 1 >= words_.size()) {
        error = std::string(n) + " needs a value";
        return std::nullopt;
    }
    at_ += 2;
    return words_[at_ - 1];
}

} // namespace sk
