#include "engine/services/HttpClient.h"

#include <chrono>

namespace sk {

bool HttpClient::settle(int maxMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(maxMs);
    pump();
    // A client that cannot block (the browser's) gets its one pump: its replies arrive between frames.
    while (canWait() && inFlight() > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        waitForActivity(static_cast<int>(left < 50 ? left : 50));
        pump();
    }
    return inFlight() == 0;
}

} // namespace sk
