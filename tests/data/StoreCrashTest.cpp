/*
 * Checks that what an SQLite preference store reported as written survives the killing of its
 * writer. The test forks a child that writes keys in a burst and sends each index down a pipe
 * after its write returned; the parent counts these reports, sends SIGKILL and drains the pipe.
 * Three rounds reuse one file, each starting after the last reported index. At the end the store
 * is reopened and every reported write is looked up.
 */
#include "engine/backends/sqlite/SqlitePrefStore.h"
#include "engine/core/Log.h"
#include "tests/data/StoreFile.h"
#include "tests/data/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace sk {
namespace {

std::string keyFor(int32_t i) {
    return (i % 2 ? "text." : "int.") + std::to_string(i);
}

// Lengths run from 100 to 799 filler characters, and both quote characters follow so that quoting
// is exercised too. For 27 the value is 127 times 'b', then '" and 27.
std::string textFor(int32_t i) {
    return std::string(100 + i % 700, char('a' + i % 26)) + "'\"" + std::to_string(i);
}

// The child: writes keys one after another and reports each write that returned. Never returns.
[[noreturn]] void writeBurst(const std::string& file, int reportFd, int32_t first) {
    Log::setConsole(false);
    std::string error;
    auto store = SqlitePrefStore::open(file, error);
    // _exit skips the exit handlers and stdio buffers copied from the parent's test run.
    if (!store)
        _exit(2);
    for (int32_t i = first; i < first + 1000000; ++i) {
        const bool ok = i % 2 ? store->setString(keyFor(i), textFor(i)) : store->setInt(keyFor(i), i);
        if (!ok)
            _exit(3);
        // Sent only after the store call returned, so a report proves a finished write. A kill
        // between the two leaves a stored but unreported key, which the test allows.
        if (write(reportFd, &i, sizeof i) != sizeof i)
            _exit(4);
    }
    _exit(0);
}

// Reads one report; false at the end of the pipe.
bool readReport(int fd, int32_t& value) {
    char* out = reinterpret_cast<char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = read(fd, out + got, sizeof value - got);
        if (n == 0)
            return false;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += size_t(n);
    }
    return true;
}

TEST(SqliteCrash, AKilledWriterKeepsEveryWriteThatReturnedAndAWholeStore) {
    test::TempDir dir;
    const std::string file = dir.file("prefs.db");
    {
        // This block ends the parent's store before the first fork, as an SQLite connection must
        // not be carried across one.
        std::string error;
        auto store = SqlitePrefStore::open(file, error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->setString("gameStr", "{\"levelNo\":2}"));
    }

    // Several rounds on the same file: each starts from what the previous crash left.
    std::vector<int32_t> completed;
    int32_t first = 0;
    for (const int killAfter : {40, 250, 600}) {
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " reports");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeBurst(file, fds[1], first);
        }
        // With its own write end open, the parent would never see the end of the pipe.
        close(fds[1]);
        int reports = 0;
        bool killed = false;
        int32_t value = 0;
        while (readReport(fds[0], value)) {
            completed.push_back(value);
            // Killed while it is in the middle of its next write.
            if (++reports == killAfter && !killed) {
                kill(child, SIGKILL);
                killed = true;
            }
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own (status " << status << ") before it could be killed";
        // The index after the last report may already be stored; the next round simply writes it
        // again.
        first = completed.back() + 1;

        ASSERT_EQ(test::StoreFile(file).integrityCheck(), "ok");
    }

    std::string error;
    auto store = SqlitePrefStore::open(file, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->getString("gameStr"), "{\"levelNo\":2}");
    int missing = 0;
    for (const int32_t i : completed) {
        const bool there = i % 2 ? store->getString(keyFor(i), "absent") == textFor(i)
                                 : store->isInt(keyFor(i)) && store->getInt(keyFor(i)) == i;
        // Lists the first five losses but counts them all.
        if (!there && ++missing <= 5)
            ADD_FAILURE() << "write " << i << " returned but is not in the store";
    }
    EXPECT_EQ(missing, 0) << "of " << completed.size() << " completed writes";
}

} // namespace
} // namespace sk
