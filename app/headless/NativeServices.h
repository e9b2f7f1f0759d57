#pragma once
// The platform services of a program on this machine (not the browser), as its options ask.

#include "app/headless/PlayOptions.h"
#include "engine/services/PlatformServices.h"

namespace sk {

// The SQLite store in the data folder (--data-dir, else the platform's own; a store for this run only,
// logged, when that cannot be used), the folder itself and the development switch.
PlatformServices openNativeServices(const PlayOptions& options);

} // namespace sk
