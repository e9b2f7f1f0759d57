#include "engine/backends/web/BrowserConsoleLogSink.h"

#include <emscripten/emscripten.h>

namespace sk {
namespace {

// Every level goes to the debug channel: the console's warnings are left to the page and emscripten's
// runtime, so a healthy game adds nothing to what a player or a page's own checks see there.
EM_JS(void, sk_console_line, (const char* text, int length), { console.debug(UTF8ToString(text, length)); });

} // namespace

void BrowserConsoleLogSink::writeAt(LogLevel, std::string_view text) {
    sk_console_line(text.data(), int(text.size()));
}

} // namespace sk
