// The driver's commands for the outside world (net, ad, sent), the --server option, and what a run
// reports when the device is offline from its first frame.

#include "app/headless/DriverScript.h"
#include "tests/data/TempDir.h"
#include "tests/driver/ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace sk {
namespace {

using Command = DriverScript::Command;
using Kind = Command::Kind;
using test::ProgramRun;
using test::TempDir;
using Json = nlohmann::json;

TEST(ServiceCommands, ReadAndRefused) {
    // A form of each command that must be accepted, with the kind it must give. These lines
    // contain no coordinates, so no screen size is passed to the parser.
    const std::pair<const char*, Kind> good[] = {
        {"net on", Kind::NetOn},     {"net off", Kind::NetOff},
        {"net wait", Kind::NetWait}, {"ad complete", Kind::AdComplete},
        {"ad skip", Kind::AdSkip},   {"ad fail", Kind::AdFail},
        {"sent", Kind::Sent},
    };
    for (const auto& [line, kind] : good) {
        std::optional<Command> c;
        std::string error;
        ASSERT_TRUE(DriverScript::parseLine(line, 1, std::nullopt, c, error)) << line << ": " << error;
        EXPECT_EQ(c->kind, kind) << line;
    }
    // The words of one command must not pass for the other's: "net complete" and "ad on" are both
    // refused. The whole message is compared, and its number is the 2 handed to the parser.
    const std::pair<const char*, const char*> bad[] = {
        {"net", "line 2: net takes on, off or wait"},
        {"net up", "line 2: net takes on, off or wait"},
        {"net on now", "line 2: net takes on, off or wait"},
        {"net complete", "line 2: net takes on, off or wait"},
        {"ad", "line 2: ad takes complete, skip or fail"},
        {"ad close", "line 2: ad takes complete, skip or fail"},
        {"ad on", "line 2: ad takes complete, skip or fail"},
        {"sent all", "line 2: sent takes no arguments"},
    };
    for (const auto& [line, message] : bad) {
        std::optional<Command> c;
        std::string error;
        EXPECT_FALSE(DriverScript::parseLine(line, 2, std::nullopt, c, error)) << line;
        EXPECT_EQ(error, message) << line;
    }
}

// A line that is not JSON becomes a discarded value and does not throw, so the count still matches
// the lines printed.
std::vector<Json> answers(const std::string& out) {
    std::vector<Json> all;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        all.push_back(Json::parse(l, nullptr, false));
    return all;
}

TEST(ServiceCommands, AServerThatIsNotAnAddressStopsTheProgramWithExitTwo) {
    // In turn: a scheme other than http, no scheme, a path after the port, and no host.
    for (const char* url :
         {"ftp://127.0.0.1:8765", "127.0.0.1:8765", "http://127.0.0.1:8765/appss/", "http://"}) {
        TempDir dir;
        const auto r =
            ProgramRun::run({"play", "--headless", "--data-dir", dir.file("data"), "--server", url});
        EXPECT_EQ(r.exitCode, 2) << url;
        EXPECT_NE(r.err.find("--server"), std::string::npos) << r.err;
    }
}

TEST(ServiceCommands, OfflineFromTheFirstFrameNothingIsReportedAndNoAdService) {
    TempDir dir;
    // Nothing listens on port 1: a record that got through would show as a connection error.
    const auto r = ProgramRun::run(
        {"play", "--headless", "--data-dir", dir.file("data"), "--server", "http://127.0.0.1:1"},
        "net off\nwait 1\nnet wait\nsent\nstate\nad skip\nnet on\nstate\nlog\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto a = answers(r.out);
    // The two states, sent and log each print one line. The net and ad commands and the wait print
    // none here, so the answers are sent, state, state, log.
    ASSERT_EQ(a.size(), 4u) << r.out;
    EXPECT_EQ(a[0], Json::parse(R"({"sent": []})"));
    EXPECT_EQ(a[1]["online"], false);
    EXPECT_EQ(a[1]["internetScreen"], false) << "the default settings let the game play offline";
    EXPECT_EQ(a[1]["ads"]["initialised"], false);
    EXPECT_EQ(a[1]["ads"]["showing"], nullptr);
    EXPECT_EQ(a[1]["rate"]["open"], false);
    // Only "net on" stands between this state and the one before, apart from the refused "ad
    // skip".
    EXPECT_EQ(a[2]["online"], true);
    // The log is asked for last, so it also covers what happened after the network came back.
    for (const auto& line : a[3]["log"]) {
        EXPECT_EQ(line.get<std::string>().find("url : "), std::string::npos) << line;
        EXPECT_EQ(line.get<std::string>().find("işte sonuç"), std::string::npos) << line;
    }
    // Skipping an ad when none is showing is reported on standard error but does not end the run:
    // the commands after it were answered and the exit code is 0.
    EXPECT_NE(r.err.find("ad: no ad on screen"), std::string::npos) << r.err;
}

} // namespace
} // namespace sk
