#pragma once
// What the program tells the page around it (app/web/shell.html): readiness, a fatal error, the screen
// wake lock, and a few facts a browser test reads from `window` (pointer presses, frame work time);
// and what it asks of the page (the address's switches, the canvas's place).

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
// `window.stallkeeperPointerDowns` grows by one; `window.stallkeeperLastPointer` = [x, y] in
// framebuffer pixels, origin bottom left.
void publishPointerDown(float x, float y);
// `window.stallkeeperStats` = {frames, workMs, worldTime}: frames run, milliseconds spent in them in
// total, and the world's clock in seconds (it stands still while paused).
void publishFrameStats(double frames, double workMs, double worldTime);

// The canvas's place on the page in CSS pixels (client coordinates).
struct CanvasRect {
    double left = 0, top = 0, width = 0, height = 0;
};
CanvasRect canvasRect();

} // namespace sk::page
