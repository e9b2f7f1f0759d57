#include "app/web/WebApp.h"

#include <emscripten/emscripten.h>

namespace {

void runFrame(void* app) {
    static_cast<sk::WebApp*>(app)->frame();
}

} // namespace

int main() {
    // Lives for the whole page: the main loop keeps calling into it after main returns.
    static sk::WebApp app;
    if (!app.start())
        return 1;
    // 0: the page's animation frames set the pace.
    emscripten_set_main_loop_arg(&runFrame, &app, 0, true);
    return 0;
}
