// The delivery rules both HTTP clients share: finish order, nothing added during a delivery runs in it,
// and a running callback still counts as in flight (the clients' own tests cover cancelling).

#include "engine/services/FinishedRequests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk {
namespace {

HttpResult resultWith(const std::string& text) {
    HttpResult r;
    r.text = text;
    return r;
}

TEST(FinishedRequests, DeliversInFinishOrderAndLeavesWhatACallbackAddsForTheNextDelivery) {
    FinishedRequests finished;
    std::vector<std::string> seen;
    std::vector<std::size_t> sizeInside;
    finished.add(
        [&](const HttpResult& r) {
            seen.push_back(r.text);
            sizeInside.push_back(finished.size());
            // As a client's post refused at once from inside a callback.
            finished.add([&](const HttpResult& again) { seen.push_back(again.text); }, resultWith("c"));
        },
        resultWith("a"));
    finished.add([&](const HttpResult& r) { seen.push_back(r.text); }, resultWith("b"));
    finished.add(nullptr, resultWith("no callback"));

    finished.deliver();
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(sizeInside, (std::vector<std::size_t>{3u})) << "b, the empty one, and a itself while it runs";
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_FALSE(finished.empty());

    finished.deliver();
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(finished.size(), 0u);
}

} // namespace
} // namespace sk
