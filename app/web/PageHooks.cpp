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

EM_JS(void, sk_page_keep_awake, (int wanted), {
    if (window.stallkeeperPage && window.stallkeeperPage.keepAwake)
        window.stallkeeperPage.keepAwake(!!wanted);
});

EM_JS(int, sk_page_has_switch, (const char* name), {
    try {
        return new URLSearchParams(location.search).has(UTF8ToString(name)) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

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

void keepScreenAwake(bool wanted) {
    sk_page_keep_awake(wanted ? 1 : 0);
}

bool hasSwitch(const char* name) {
    return sk_page_has_switch(name) != 0;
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
