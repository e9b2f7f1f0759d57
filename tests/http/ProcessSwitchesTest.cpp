#include "engine/backends/native/ProcessSwitches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace sk {
namespace {

// The switch that keeps GnuTLS idle in this program must not reach the programs it starts (a browser
// opened for a link), and a value the user chose is theirs, not ours to take away.
TEST(ProcessSwitches, OnlyWhatTheProgramSetIsKeptFromStartedPrograms) {
    const char* name = ProcessSwitches::gnuTlsSwitch;
    const char* before = std::getenv(name);
    const std::string saved = before ? before : "";

    unsetenv(name);
    ProcessSwitches::setByUs() = false;
    ProcessSwitches::setUp();
    EXPECT_STREQ(std::getenv(name), "1");
    EXPECT_TRUE(ProcessSwitches::isOurs("GNUTLS_NO_IMPLICIT_INIT=1"));
    EXPECT_FALSE(ProcessSwitches::isOurs("GNUTLS_NO_IMPLICIT_INIT_OTHER=1"));
    EXPECT_FALSE(ProcessSwitches::isOurs("HOME=/root"));

    setenv(name, "0", 1);
    ProcessSwitches::setByUs() = false;
    ProcessSwitches::setUp();
    EXPECT_STREQ(std::getenv(name), "0");
    EXPECT_FALSE(ProcessSwitches::isOurs("GNUTLS_NO_IMPLICIT_INIT=0"));

    ProcessSwitches::setByUs() = false;
    if (before)
        setenv(name, saved.c_str(), 1);
    else
        unsetenv(name);
}

} // namespace
} // namespace sk
