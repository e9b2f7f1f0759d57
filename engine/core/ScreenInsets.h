#pragma once
// The screen's safe area as insets from each edge, in screen pixels: what a notch, rounded corners or
// a home indicator may cover. Zero where nothing does (desktop, headless).

namespace sk {

struct ScreenInsets {
    float top = 0;
    float bottom = 0;
    float left = 0;
    float right = 0;

    bool operator==(const ScreenInsets&) const = default;
};

} // namespace sk
