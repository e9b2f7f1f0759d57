#pragma once
// What the program tells the page around it (app/web/shell.html): readiness, a fatal error, and a few
// facts a browser test reads from `window` (launch count, pointer presses, frame work time).

#include <string_view>

namespace sk::page {

// The program runs: the loading line goes, `window.stallkeeperReady` turns true.
void signalReady();
// Shows `text` instead of the game and sets `window.stallkeeperError`.
void showError(std::string_view text);
// `window.stallkeeperLaunches`.
void publishLaunches(int launches);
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
