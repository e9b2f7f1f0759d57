#pragma once
// A listener for the outcome of a rewarded video: the request's type and index, and whether it was
// watched to the end.

#include <cstdint>
#include <functional>

namespace sk {

using Delegate_RewardedAds = std::function<void(int32_t type, int32_t index, bool isReturn)>;

} // namespace sk
