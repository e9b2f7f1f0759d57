#include "app/desktop/DesktopApp.h"
#include "app/desktop/DesktopLog.h"
#include "app/desktop/DesktopOptions.h"
#include "app/desktop/LaunchTimer.h"
#include "app/headless/Driver.h"
#include "app/headless/NativeServices.h"
#include "app/headless/PlayDriver.h"
#include "engine/backends/native/ProcessSwitches.h"

#include <cstdio>

int main(int argc, char** argv) {
    sk::ProcessSwitches::setUp();
    sk::LaunchTimer::mark("main");
    if (auto rc = sk::runToolCommand(argc, argv))
        return *rc;
    const bool play = sk::startsWithPlay(argc, argv);
    std::string error;
    auto options = sk::DesktopOptions::parse(sk::CommandLine::fromArgv(argc, argv, play ? 2 : 1), error);
    if (!options) {
        std::fprintf(stderr, "stallkeeper: %s (stallkeeper --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options->play.help) {
        const auto windowOptions = sk::DesktopOptions::optionsHelp();
        std::fputs((play ? sk::playUsage(windowOptions) : sk::programUsage(windowOptions)).c_str(), stdout);
        return 0;
    }
    const bool display = sk::DesktopOptions::displayAvailable();
    if (options->play.headless || !display) {
        // A picture or a timing needs the window; running headless instead would report a success
        // that did not happen.
        if (options->screenshot() || options->reportFrameTime) {
            std::fprintf(stderr,
                         "stallkeeper: %s needs a window (no display here, or --headless; try xvfb-run)\n",
                         options->screenshot() ? "--screenshot" : "--report-frame-time");
            return 1;
        }
        return sk::PlayDriver::runHeadless(options->play);
    }

    // A script is checked whole before anything is opened, so a mistake in it changes nothing stored.
    std::optional<sk::DriverScript> script;
    if (!options->play.scriptPath.empty()) {
        script = sk::DriverScript::load(options->play.scriptPath, std::nullopt, error);
        if (!script) {
            std::fprintf(stderr, "play: %s\n", error.c_str());
            return 2;
        }
    }
    const sk::DesktopLog log(options->play.dataDir, options->verbose);
    // Lives longer than the game's world, which reaches its services. Opened (the store, the settings,
    // the HTTP client...) once the loading screen shows: its first frame needs none of them.
    sk::PlatformServices services;
    const sk::PlayOptions playOptions = options->play;

    sk::DesktopApp app(std::move(*options), services);
    app.setServiceOpener([playOptions](sk::PlatformServices& s) {
        s = sk::openNativeServices(playOptions, /*hasWindow=*/true);
        sk::LaunchTimer::mark("services open");
    });
    if (script)
        app.setScript(std::move(*script));
    return app.run();
}
