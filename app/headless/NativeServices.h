#pragma once
// The platform services of a program on this machine (not the browser), as its options ask.

#include "app/headless/PlayOptions.h"
#include "engine/services/PlatformServices.h"

#include <string>
#include <string_view>

namespace sk {

// The SQLite store in the data folder (--data-dir, else the platform's own; a store for this run only,
// logged, when that cannot be used), the folder itself and the development switch; the settings (the
// repository's file, the user's copy, --server), the libcurl client, this machine's device facts (links
// are opened only with a window), the simulated ad service and the analytics file in the data folder.
// With `builtInSettings` the repository's settings are the ones the program was built with, not the
// file: the rows of autoplay must not depend on where the program is run from.
PlatformServices openNativeServices(const PlayOptions& options, bool hasWindow = false,
                                    bool builtInSettings = false);

// The repository's settings file.
std::string repositorySettingsFile();
// That file's text as it was when the program was built (cmake/ShippedTexts.cmake).
std::string_view builtInSettingsText();

} // namespace sk
