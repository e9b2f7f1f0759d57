#include "app/headless/DriverInput.h"

namespace sk {

DriverInput::DriverInput(std::FILE* in) : next_([in] { return std::getc(in); }) {}

DriverInput::Status DriverInput::next(std::optional<Vec2> screen,
                                      std::optional<DriverScript::Command>& command, std::string& error) {
    command.reset();
    if (over_) {
        error = error_;
        return *over_;
    }
    ++line_;
    text_.clear();
    // Carriage returns not yet followed by anything else: a script's line loses those at its end, so
    // they are counted rather than kept, and a run of them cannot fill memory.
    size_t returns = 0;
    const auto fail = [&] {
        over_ = Status::Error;
        error = error_;
        return Status::Error;
    };
    bool any = false;
    for (;;) {
        const int c = next_();
        if (c == EOF) {
            if (!any) {
                over_ = Status::End;
                return Status::End;
            }
            break;
        }
        any = true;
        if (c == '\n')
            break;
        if (c == '\r') {
            ++returns;
            continue;
        }
        if (returns > 0) {
            if (text_.size() + returns > DriverScript::maxLineLength) {
                text_.resize(DriverScript::maxLineLength + 1, '\r');
                DriverScript::checkLine(text_, line_, error_);
                return fail();
            }
            text_.append(returns, '\r');
            returns = 0;
        }
        text_ += char(c);
        // Checked at each byte that could make the line bad, so the error comes without its line break.
        if ((c == '\0' || text_.size() > DriverScript::maxLineLength) &&
            !DriverScript::checkLine(text_, line_, error_))
            return fail();
    }
    if (!DriverScript::parseLine(text_, line_, screen, command, error_))
        return fail();
    return Status::Line;
}

} // namespace sk
