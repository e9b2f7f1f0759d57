#pragma once
// What the program tells the page around it (app/web/shell.html): readiness, a fatal error, the screen
// wake lock, and a few facts a browser test reads from `window` (pointer presses, frame work time);
// and what it asks of the page (the address's switches, the canvas's place).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sk::page {

// The program runs: the loading line goes, `window.stallkeeperReady` turns true.
void signalReady();
// Shows `text` instead of the game and sets `window.stallkeeperError`.
void showError(std::string_view text);
// Holds a screen wake lock while `wanted` and the tab is visible (taken again when it is shown again);
// the page says once on its console when the browser refuses.
void keepScreenAwake(bool wanted);
// Whether the page's address carries the switch ("?preview", "?dev", "?preview&dev").
bool hasSwitch(const char* name);
// The whole number the address gives the switch ("?seed=7"), or nothing (absent, empty, not a number).
std::optional<uint64_t> switchNumber(const char* name);
// `window.stallkeeperPointerDowns` grows by one; `window.stallkeeperLastPointer` = [x, y] in
// framebuffer pixels, origin bottom left.
void publishPointerDown(float x, float y);
// `window.stallkeeperStats` = {frames, workMs, worldTime}: frames run, milliseconds spent in them in
// total, and the world's clock in seconds (it stands still while paused).
void publishFrameStats(double frames, double workMs, double worldTime);

// `window.stallkeeperLabels` = the JSON text parsed: the labels and bubbles on screen (labelRectsJson).
void publishLabelRects(const std::string& json);

// The canvas's place on the page in CSS pixels (client coordinates).
struct CanvasRect {
    double left = 0, top = 0, width = 0, height = 0;
};
CanvasRect canvasRect();

// The safe area's insets in CSS pixels: env(safe-area-inset-*) as the page reads it (its #safe-area
// probe), zero where the browser gives none.
struct SafeArea {
    double top = 0, bottom = 0, left = 0, right = 0;
};
SafeArea safeArea();

// A call from a test page: true with its JSON answer ("" when it has none), or false with why.
using TestCall = std::function<bool(std::string_view text, std::string& answer, std::string& error)>;
// Puts `window.stallkeeper` = {command(line), aim(target)} on the page: each passes its text to the
// call and returns the answer parsed (null for none) or throws an Error with the reason. Only for a
// page opened as a test: until this is called the program's entry for these calls does nothing.
void offerTestCalls(TestCall command, TestCall aim);

} // namespace sk::page
