/*
 * Prepares a play test's data folder: the program runs in it once and quits, and only then is its
 * store opened directly.
 */
#include "tests/play/PlayDataDir.h"

#include "tests/play/PlaySession.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sk::test {

PlayDataDir::PlayDataDir() : path_(dir_.file("data")) {
    std::filesystem::create_directories(path_);
}

void PlayDataDir::runBriefly() const {
    PlaySession first({path_});
    first.wait(0.5);
    EXPECT_EQ(first.quit().exitCode, 0);
}

void PlayDataDir::withStore(const std::function<void(PrefStore&)>& use) const {
    auto store = openStore(path_);
    // openStore has already reported the error; stopping here keeps a null store from being
    // dereferenced.
    ASSERT_TRUE(store);
    use(*store);
}

void PlayDataDir::runBrieflyThenEdit(const std::function<void(PrefStore&)>& change) const {
    runBriefly();
    withStore(change);
}

} // namespace sk::test
