#include "app/desktop/GlDriverWarmup.h"

#include "app/desktop/LaunchTimer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace sk {

namespace {

// Where Mesa looks for its drivers: the first folder of LIBGL_DRIVERS_PATH, else "dri" next to its
// EGL library.
std::string driverFolder(void* mesaEgl) {
    if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"); path && *path) {
        const std::string paths(path);
        return paths.substr(0, paths.find(':'));
    }
    char origin[PATH_MAX] = {};
    if (!mesaEgl || dlinfo(mesaEgl, RTLD_DI_ORIGIN, origin) != 0)
        return {};
    return std::string(origin) + "/dri";
}

} // namespace

GlDriverWarmup::GlDriverWarmup() {
    worker_ = std::thread([this] {
        // The same libraries, with the same flags, as the window library and the driver loader open
        // them, so their loads find the work done.
        if (void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL))
            handles_.push_back(egl);
        void* mesaEgl = dlopen("libEGL_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (mesaEgl)
            handles_.push_back(mesaEgl);
        // Mesa's drivers are one library under several names (software, and each kind of card), so
        // the software one loads whatever the machine's is.
        if (const std::string folder = driverFolder(mesaEgl); !folder.empty()) {
            const std::string driver = folder + "/swrast_dri.so";
            if (access(driver.c_str(), R_OK) == 0)
                if (void* d = dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL))
                    handles_.push_back(d);
        }
        LaunchTimer::mark("GL driver loaded");
    });
}

GlDriverWarmup::~GlDriverWarmup() {
    finish();
    for (void* h : handles_)
        dlclose(h);
}

void GlDriverWarmup::finish() {
    if (worker_.joinable())
        worker_.join();
}

} // namespace sk
