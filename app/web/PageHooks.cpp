#include "app/web/PageHooks.h"

#include <emscripten/emscripten.h>

#include <charconv>
#include <string>
#include <vector>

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

// Digits only, up to 20 (the answer's room); anything else is no number.
// clang-format off
EM_JS(int, sk_page_switch_value, (const char* name, char* out, int size), {
    try {
        var value = new URLSearchParams(location.search).get(UTF8ToString(name));
        if (value == null || value.length < 1 || value.length > 20)
            return 0;
        for (var i = 0; i < value.length; i++) {
            var c = value.charCodeAt(i);
            if (c < 48 || c > 57)
                return 0;
        }
        stringToUTF8(value, out, size);
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

EM_JS(void, sk_page_pointer_down, (float x, float y), {
    window.stallkeeperPointerDowns = (window.stallkeeperPointerDowns || 0) + 1;
    window.stallkeeperLastPointer = [ x, y ];
});

EM_JS(void, sk_page_frame_stats, (double frames, double workMs, double worldTime),
      { window.stallkeeperStats = {frames : frames, workMs : workMs, worldTime : worldTime}; });

EM_JS(void, sk_page_label_rects, (const char* text),
      { window.stallkeeperLabels = JSON.parse(UTF8ToString(text)); });

EM_JS(void, sk_page_canvas_rect, (double* out), {
    var r = Module.canvas.getBoundingClientRect();
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
});

EM_JS(void, sk_page_safe_area, (double* out), {
    var probe = document.getElementById('safe-area');
    var style = probe ? getComputedStyle(probe) : null;
    var sides = [ 'paddingTop', 'paddingBottom', 'paddingLeft', 'paddingRight' ];
    for (var i = 0; i < 4; i++) {
        var v = style ? parseFloat(style[sides[i]]) : 0;
        HEAPF64[(out >> 3) + i] = isFinite(v) && v > 0 ? v : 0;
    }
});

// The test calls pass their text and answer through Module.skTestIO rather than the program's heap,
// so the page needs no allocator of the program's. Calls made while one runs are refused.
// clang-format off
EM_JS(void, sk_page_offer_test_calls, (), {
    var io = Module.skTestIO = { text: "", answer: "", error: null, busy: false };
    function call(which, text) {
        if (typeof text != "string")
            throw new TypeError("stallkeeper: give the text as a string");
        if (io.busy)
            throw new Error("stallkeeper: a call is already running");
        io.text = text;
        io.answer = "";
        io.error = "the game did not answer";
        io.busy = true;
        try {
            Module._sk_page_test_call(which);
        } finally {
            io.busy = false;
        }
        if (io.error != null)
            throw new Error("stallkeeper: " + io.error);
        return io.answer.length == 0 ? null : JSON.parse(io.answer);
    }
    window.stallkeeper = Object.freeze({
        command: function (line) { return call(0, line); },
        aim: function (target) { return call(1, target); }
    });
});
// clang-format on

EM_JS(int, sk_page_test_text_length, (), { return lengthBytesUTF8(Module.skTestIO.text); });

EM_JS(void, sk_page_test_text, (char* out, int size), { stringToUTF8(Module.skTestIO.text, out, size); });

EM_JS(void, sk_page_test_result, (const char* answer, const char* error), {
    Module.skTestIO.answer = UTF8ToString(answer);
    Module.skTestIO.error = error ? UTF8ToString(error) : null;
});

// The calls a test page was given; empty on every other page.
TestCall testCommand;
TestCall testAim;

// Far above any command line; a longer text is refused before it is copied.
constexpr int maxTestText = 1 << 16;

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

std::optional<uint64_t> switchNumber(const char* name) {
    char text[24] = {};
    if (!sk_page_switch_value(name, text, int(sizeof text)))
        return std::nullopt;
    uint64_t value = 0;
    const char* end = text + std::char_traits<char>::length(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt; // more than 64 bits
    return value;
}

void publishPointerDown(float x, float y) {
    sk_page_pointer_down(x, y);
}

void publishFrameStats(double frames, double workMs, double worldTime) {
    sk_page_frame_stats(frames, workMs, worldTime);
}

void publishLabelRects(const std::string& json) {
    sk_page_label_rects(json.c_str());
}

SafeArea safeArea() {
    double v[4] = {0, 0, 0, 0};
    sk_page_safe_area(v);
    return SafeArea{v[0], v[1], v[2], v[3]};
}

CanvasRect canvasRect() {
    double v[4] = {0, 0, 0, 0};
    sk_page_canvas_rect(v);
    return {v[0], v[1], v[2], v[3]};
}

void offerTestCalls(TestCall command, TestCall aim) {
    testCommand = std::move(command);
    testAim = std::move(aim);
    sk_page_offer_test_calls();
}

} // namespace sk::page

// The entry window.stallkeeper calls (0: command, 1: aim). Exported whatever the page, it does nothing
// until the program offered the calls, which it does only on a test page.
extern "C" EMSCRIPTEN_KEEPALIVE void sk_page_test_call(int which) {
    using namespace sk::page;
    if (which != 0 && which != 1)
        return;
    const TestCall& call = which == 0 ? testCommand : testAim;
    if (!call)
        return;
    std::string answer, error;
    const int length = sk_page_test_text_length();
    if (length > maxTestText) {
        error = "the text is longer than " + std::to_string(maxTestText) + " bytes";
    } else {
        std::vector<char> text(size_t(length) + 1, '\0');
        sk_page_test_text(text.data(), length + 1);
        if (!call(std::string_view(text.data(), size_t(length)), answer, error) && error.empty())
            error = "refused";
    }
    sk_page_test_result(answer.c_str(), error.empty() ? nullptr : error.c_str());
}
