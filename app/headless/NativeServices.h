#pragma once
// The platform services of a program on this machine (not the browser), as its options ask.

#include "app/headless/PlayOptions.h"
#include "engine/services/PlatformServices.h"

#include <string>

namespace sk {

// The SQLite store in the data folder (--data-dir, else the platform's own; a store for this run only,
// logged, when that cannot be used), the folder itself and the development switch; the settings (the
// repository's file, the user's copy, --server), the libcurl client, this machine's device facts (links
// are opened only with a window), the simulated ad service and the analytics file in the data folder.
PlatformServices openNativeServices(const PlayOptions& options, bool hasWindow = false);

// The repository's settings file.
std::string repositorySettingsFile();

} // namespace sk
