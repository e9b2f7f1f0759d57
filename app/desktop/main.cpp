#include "app/desktop/DesktopApp.h"
#include "app/desktop/DesktopOptions.h"
#include "app/headless/Driver.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (auto rc = sk::runToolCommand(argc, argv))
        return *rc;
    std::string error;
    auto options = sk::DesktopOptions::parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "stallkeeper: %s\n", error.c_str());
        return 2;
    }
    const bool display = sk::DesktopOptions::displayAvailable();
    if (options->headless || !display) {
        // A picture or a timing needs the window; running headless instead would report a success
        // that did not happen.
        if (options->screenshot() || options->reportFrameTime) {
            std::fprintf(stderr,
                         "stallkeeper: %s needs a window (no display here, or --headless; try xvfb-run)\n",
                         options->screenshot() ? "--screenshot" : "--report-frame-time");
            return 1;
        }
        return sk::runDriver(argc, argv);
    }
    sk::DesktopApp app(std::move(*options));
    return app.run();
}
