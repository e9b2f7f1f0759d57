/*
 * Hands each pulse to the page's audio object, or drops it when the page has none.
 */
#include "engine/backends/web/WebHaptics.h"

#include <emscripten/emscripten.h>

#include <string>

namespace sk {

namespace {

EM_JS(void, sk_haptics_pulse, (const char* what, int ms), {
    if (window.stallkeeperAudio)
        window.stallkeeperAudio.vibrate(UTF8ToString(what), ms);
});

} // namespace

void WebHaptics::pulse(std::string_view what, int milliseconds) {
    // UTF8ToString stops at a zero byte, which a view may lack.
    const std::string name(what);
    sk_haptics_pulse(name.c_str(), milliseconds);
}

} // namespace sk
