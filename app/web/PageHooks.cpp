#include "app/web/PageHooks.h"

#include <emscripten/emscripten.h>

#include <string>

namespace sk::page {
namespace {

// The shell defines window.stallkeeperPage (ready, error); without it (another page) these stay quiet.
EM_JS(void, sk_page_ready, (), {
    window.stallkeeperReady = true;
    if (window.stallkeeperPage)
        window.stallkeeperPage.ready();
});

EM_JS(void, sk_page_error, (const char* text), {
    var message = UTF8ToString(text);
    window.stallkeeperError = message;
    if (window.stallkeeperPage)
        window.stallkeeperPage.error(message);
});

EM_JS(void, sk_page_launches, (int launches), { window.stallkeeperLaunches = launches; });

EM_JS(void, sk_page_pointer_down, (float x, float y), {
    window.stallkeeperPointerDowns = (window.stallkeeperPointerDowns || 0) + 1;
    window.stallkeeperLastPointer = [ x, y ];
});

EM_JS(void, sk_page_frame_stats, (double frames, double workMs, double worldTime),
      { window.stallkeeperStats = {frames : frames, workMs : workMs, worldTime : worldTime}; });

EM_JS(void, sk_page_canvas_rect, (double* out), {
    var r = Module.canvas.getBoundingClientRect();
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
});

} // namespace

void signalReady() {
    sk_page_ready();
}

void showError(std::string_view text) {
    sk_page_error(std::string(text).c_str());
}

void publishLaunches(int launches) {
    sk_page_launches(launches);
}

void publishPointerDown(float x, float y) {
    sk_page_pointer_down(x, y);
}

void publishFrameStats(double frames, double workMs, double worldTime) {
    sk_page_frame_stats(frames, workMs, worldTime);
}

CanvasRect canvasRect() {
    double v[4] = {0, 0, 0, 0};
    sk_page_canvas_rect(v);
    return {v[0], v[1], v[2], v[3]};
}

} // namespace sk::page
