/*
 * Picks the folders for data and for state from an override, an XDG variable or the home folder,
 * in that order, and makes a folder on request. The locating methods create nothing and report
 * failure as an empty string, which create() turns into an error message.
 */
#include "engine/backends/native/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace sk {

namespace {

constexpr std::string_view appFolder = "stallkeeper";

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::string DataFolder::homeFolder() {
    std::string home = environment("HOME");
    // A HOME that is set but empty counts as unset.
    if (!home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size, hence the fallback of 16384 bytes.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry still yields 0, with `found` null. The folder name points into
    // `buffer`, so it is copied out on return.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "";
}

std::string DataFolder::locate(std::string_view override) {
    namespace fs = std::filesystem;
    if (!override.empty())
        return std::string(override);
    // Relative values are to be ignored, so the folder does not depend on where the game was started.
    const std::string xdg = environment("XDG_DATA_HOME");
    // With /data the result is /data/stallkeeper; a relative value such as data falls through to
    // the home folder.
    if (!xdg.empty() && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / appFolder).string();
    const std::string home = homeFolder();
    if (home.empty())
        return "";
    return (fs::path(home) / ".local" / "share" / appFolder).string();
}

std::string DataFolder::locateState(std::string_view override) {
    namespace fs = std::filesystem;
    if (!override.empty())
        return std::string(override);
    const std::string xdg = environment("XDG_STATE_HOME");
    if (!xdg.empty() && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / appFolder).string();
    const std::string home = homeFolder();
    if (home.empty())
        return "";
    return (fs::path(home) / ".local" / "state" / appFolder).string();
}

bool DataFolder::create(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    error.clear();
    if (folder.empty()) {
        error = "no data folder (no home folder found; give --data-dir)";
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The return value of create_directories is also false for a folder that already exists, so
    // only `ec` tells a failure.
    if (ec) {
        error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    if (!fs::is_directory(folder, ec)) {
        error = folder + " is not a folder";
        return false;
    }
    return true;
}

} // namespace sk
