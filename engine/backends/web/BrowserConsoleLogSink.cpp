#include "engine/backends/web/BrowserConsoleLogSink.h"

#include <emscripten/emscripten.h>

namespace sk {
namespace {

EM_JS(void, sk_console_line, (int warning, const char* text, int length), {
    var line = UTF8ToString(text, length);
    if (warning)
        console.warn(line);
    else
        console.debug(line);
});

} // namespace

void BrowserConsoleLogSink::writeAt(LogLevel level, std::string_view text) {
    sk_console_line(level >= LogLevel::warning ? 1 : 0, text.data(), int(text.size()));
}

} // namespace sk
