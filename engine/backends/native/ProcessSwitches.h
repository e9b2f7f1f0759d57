#pragma once
// Environment switches the program sets for itself at start, before any thread runs, and keeps out of
// the programs it starts.

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace sk::ProcessSwitches {

// Debian's libcurl reaches GnuTLS through librtmp, which only RTMP uses; the HTTP client allows http
// and https alone, whose TLS is OpenSSL. Without this switch GnuTLS sets itself up (its trust store
// modules included: about 0.75 MB resident) as soon as libcurl is loaded.
inline constexpr const char* gnuTlsSwitch = "GNUTLS_NO_IMPLICIT_INIT";

inline bool& setByUs() {
    static bool set = false;
    return set;
}

// Call first in main: setenv is only safe while no other thread can read the environment. A value
// the user set is left alone. A write past the file-size limit then fails (and is reported) instead
// of the signal ending the game without a word.
inline void setUp() {
    std::signal(SIGXFSZ, SIG_IGN);
    if (std::getenv(gnuTlsSwitch) == nullptr && setenv(gnuTlsSwitch, "1", 0) == 0)
        setByUs() = true;
}

// True for an environment entry ("NAME=value") that setUp added, which a started program must not
// inherit: it would keep GnuTLS from setting itself up there too.
inline bool isOurs(const char* entry) {
    const size_t n = std::strlen(gnuTlsSwitch);
    return setByUs() && std::strncmp(entry, gnuTlsSwitch, n) == 0 && entry[n] == '=';
}

} // namespace sk::ProcessSwitches
