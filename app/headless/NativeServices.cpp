/*
 * Fills one PlatformServices for a program outside the browser; under Emscripten the whole body is
 * left out. The order matters: the settings are complete, server override included, before the ad
 * service takes them, and the device facts exist before the ad service gets a pointer to them.
 */
#include "app/headless/NativeServices.h"

#if !defined(__EMSCRIPTEN__)
#include "engine/backends/curl/CurlHttpClient.h"
#include "engine/backends/native/DataFolder.h"
#include "engine/backends/native/NativeDeviceFacts.h"
#include "engine/backends/native/NativePlatform.h"
#include "engine/core/Log.h"
#include "engine/services/JsonLinesAnalytics.h"
#include "engine/services/SimulatedAdService.h"

#ifndef SK_SOURCE_DIR
// With this fallback the repository's settings file is looked for relative to the working
// directory.
#define SK_SOURCE_DIR "."
#endif

namespace sk {

std::string repositorySettingsFile() {
    return std::string(SK_SOURCE_DIR) + "/config/" + std::string(GameSettings::fileName);
}

PlatformServices openNativeServices(const PlayOptions& options, bool hasWindow, bool builtInSettings) {
    PlatformServices services;
    services.store = openDefaultPrefStore(options.dataDir, services.storeCondition);
    services.dataFolder = DataFolder::locate(options.dataDir);
    services.developmentBuild = options.dev;

    // The user's file is passed along in both cases; only the base beneath it changes.
    services.settings =
        builtInSettings
            ? GameSettings::loadOver(builtInSettingsText(), "the built-in settings", GameSettings::userFile())
            : GameSettings::load(repositorySettingsFile(), GameSettings::userFile());
    if (options.server) {
        // Checked when the options were read; a failure here would only repeat that message.
        std::string error;
        if (!services.settings.overrideServer(*options.server, error))
            Log::warn("settings: " + error);
    }
    services.http = std::make_shared<CurlHttpClient>();
    services.device = std::make_unique<NativeDeviceFacts>(/*canOpenUrls=*/hasWindow);
    // Holds a plain pointer to the device facts, so they must not be replaced while the ad service
    // may still use them.
    auto ads = std::make_shared<SimulatedAdService>(services.device.get());
    ads->applySettings(services.settings);
    services.ads = std::move(ads);
    // Without a data folder the path stays empty; joining regardless would name a file in the root
    // directory.
    services.analytics = std::make_unique<JsonLinesAnalytics>(
        services.dataFolder.empty() ? std::string()
                                    : services.dataFolder + "/" + JsonLinesAnalytics::fileName);
    return services;
}

} // namespace sk
#endif
