#include "engine/backends/native/NativeDeviceFacts.h"

#include "engine/backends/native/ProcessSwitches.h"

#include "engine/core/Log.h"
#include "engine/services/LanguageName.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>
#include <vector>

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sk {
namespace {

// An unset variable and one set to nothing both come back empty, so callers need a single test.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The user's regional settings, or the classic ones when the environment names a locale this system
// does not have.
std::locale userLocale() {
    try {
        return std::locale("");
    } catch (const std::exception&) {
        return std::locale::classic();
    }
}

// The user's locale, made again only when the variables it is read from change: making one loads the
// locale's files, and every report asks for the date and the time.
const std::locale& keptUserLocale() {
    static constexpr const char* names[] = {
        "LC_ALL",     "LANG",         "LC_CTYPE",       "LC_NUMERIC",       "LC_TIME",
        "LC_COLLATE", "LC_MONETARY",  "LC_MESSAGES",    "LC_PAPER",         "LC_NAME",
        "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};
    thread_local std::optional<std::locale> kept;
    thread_local std::string keptFrom;
    std::string from;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        from += value ? value : "\x01"; // unset differs from empty
        from += '\0';
    }
    if (!kept || from != keptFrom) {
        kept = userLocale();
        keptFrom = std::move(from);
    }
    return *kept;
}

std::string localTime(char conversion) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    localtime_r(&now, &parts);
    std::ostringstream out;
    out.imbue(keptUserLocale());
    const char format[] = {'%', conversion, '\0'};
    out << std::put_time(&parts, format);
    return out.str();
}

// A file that is missing or cannot be opened gives an empty string, which deviceModel takes as its
// cue to fall back to uname.
std::string firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

} // namespace

NativeDeviceFacts::NativeDeviceFacts(bool canOpenUrls) : canOpenUrls_(canOpenUrls) {}

// Does not wait: an opener still running is left to finish by itself.
NativeDeviceFacts::~NativeDeviceFacts() {
    reapOpeners();
}

std::string NativeDeviceFacts::platform() const {
#if defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#else
    return "Linux";
#endif
}

std::string NativeDeviceFacts::deviceName() const {
    char name[256] = {};
    // One byte less than the array is offered, so the last zero stays and a name cut short is
    // still terminated.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "Unknown";
    return name;
}

std::string NativeDeviceFacts::deviceModel() const {
    // The maker's product name when the firmware gives one, else the system and its machine type.
    const std::string product = firstLine("/sys/devices/virtual/dmi/id/product_name");
    if (!product.empty())
        return product;
    utsname system{};
    if (uname(&system) != 0)
        return "Unknown";
    return std::string(system.sysname) + " " + system.machine;
}

std::string NativeDeviceFacts::localeFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = environment(name);
        // A variable set to nothing counts as unset: with LC_ALL empty, LC_MESSAGES unset and
        // LANG=de_DE.UTF-8, the result is de_DE.UTF-8.
        if (!value.empty())
            return value;
    }
    return "C";
}

std::string NativeDeviceFacts::systemLanguage() const {
    return LanguageName::fromTag(localeFromEnvironment());
}

std::string NativeDeviceFacts::shortDate() const {
    return localTime('x');
}

std::string NativeDeviceFacts::longTime() const {
    return localTime('X');
}

// True once one interface other than loopback is up, running and has an IPv4 or IPv6 address. This
// says nothing about whether the internet can be reached through it.
bool NativeDeviceFacts::probeOnline() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool online = false;
    for (const ifaddrs* entry = list; entry && !online; entry = entry->ifa_next) {
        // getifaddrs may list an interface without an address, so this test must come before the
        // family is read.
        if (!entry->ifa_addr)
            continue;
        const int family = entry->ifa_addr->sa_family;
        const unsigned flags = entry->ifa_flags;
        online = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                 !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return online;
}

bool NativeDeviceFacts::openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        Log::warn("Open URL: refused a link that is not https or a store link");
        return false;
    }
    const std::string link(url);
    if (!canOpenUrls_) {
        Log::write("Open URL: " + link);
        return true;
    }
    reapOpeners();
    // The link goes to the opener as one argument, without a shell, so nothing in it is interpreted.
    char program[] = "xdg-open";
    std::string argument = link;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    // The opener gets the user's environment, without the switches this program set for itself.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (!ProcessSwitches::isOurs(*e))
            env.push_back(*e);
    env.push_back(nullptr);
    // Nor the file-size signal this program ignores for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawnp(&pid, program, nullptr, &attributes, argv, env.data());
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        Log::warn("Open URL: could not start xdg-open for " + link);
        return false;
    }
    openers_.push_back(pid);
    return true;
}

void NativeDeviceFacts::reapOpeners() {
    std::erase_if(openers_, [](pid_t pid) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 for an opener still running, which stays listed. A negative result means
        // there is no such child left to wait for, so its pid is dropped as well.
        return done == pid || done < 0;
    });
}

} // namespace sk
