/*
 * Loads libcurl with dlopen and fills a table of function pointers through which callers reach it.
 * open() binds the needed symbols, initialises libcurl and keeps the table by library name, so
 * later calls with that name share it. A failure returns null with the reason in `error`.
 */
#include "engine/backends/curl/CurlLibrary.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace sk {

namespace {

// Remembers just the first missing name: if curl_multi_init and curl_multi_poll are both absent,
// the error names curl_multi_init. F is taken from the member being filled, so that member's type
// must match the C function.
template <typename F>
bool bind(void* handle, const char* symbol, F& out, std::string& missing) {
    out = reinterpret_cast<F>(dlsym(handle, symbol));
    if (!out && missing.empty())
        missing = symbol;
    return out != nullptr;
}

} // namespace

std::shared_ptr<const CurlLibrary> CurlLibrary::open(const std::string& name, std::string& error) {
    static std::mutex mutex;
    // Loaded libraries stay for the life of the process: libcurl is never unloaded once initialised.
    static std::map<std::string, std::shared_ptr<const CurlLibrary>> loaded;
    // Held through loading and initialisation, so two threads asking for the same name cannot both
    // run global_init.
    const std::lock_guard<std::mutex> lock(mutex);
    if (auto it = loaded.find(name); it != loaded.end())
        return it->second;

    // GnuTLS, which libcurl pulls in, is kept from setting itself up by a switch set in main.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : ("cannot load " + name);
        return nullptr;
    }
    auto lib = std::make_shared<CurlLibrary>();
    std::string missing;
    bind(handle, "curl_global_init", lib->global_init, missing);
    bind(handle, "curl_easy_init", lib->easy_init, missing);
    bind(handle, "curl_easy_cleanup", lib->easy_cleanup, missing);
    bind(handle, "curl_easy_setopt", lib->easy_setopt, missing);
    bind(handle, "curl_easy_getinfo", lib->easy_getinfo, missing);
    bind(handle, "curl_easy_strerror", lib->easy_strerror, missing);
    bind(handle, "curl_slist_append", lib->slist_append, missing);
    bind(handle, "curl_slist_free_all", lib->slist_free_all, missing);
    bind(handle, "curl_multi_init", lib->multi_init, missing);
    bind(handle, "curl_multi_cleanup", lib->multi_cleanup, missing);
    bind(handle, "curl_multi_add_handle", lib->multi_add_handle, missing);
    bind(handle, "curl_multi_remove_handle", lib->multi_remove_handle, missing);
    bind(handle, "curl_multi_perform", lib->multi_perform, missing);
    bind(handle, "curl_multi_info_read", lib->multi_info_read, missing);
    bind(handle, "curl_multi_poll", lib->multi_poll, missing);
    if (!missing.empty()) {
        error = name + " has no " + missing;
        dlclose(handle);
        return nullptr;
    }
    if (lib->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = name + " could not be initialised";
        return nullptr;
    }
    // Stored only after everything worked, so a call after a failure tries again from the start.
    loaded.emplace(name, lib);
    return lib;
}

} // namespace sk
