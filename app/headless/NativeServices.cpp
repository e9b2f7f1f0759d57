#include "app/headless/NativeServices.h"

#if !defined(__EMSCRIPTEN__)
#include "engine/backends/native/DataFolder.h"
#include "engine/backends/native/NativePlatform.h"

namespace sk {

PlatformServices openNativeServices(const PlayOptions& options) {
    PlatformServices services;
    services.store = openDefaultPrefStore(options.dataDir);
    services.dataFolder = DataFolder::locate(options.dataDir);
    services.developmentBuild = options.dev;
    return services;
}

} // namespace sk
#endif
