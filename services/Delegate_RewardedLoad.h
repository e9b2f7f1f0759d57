#pragma once
// A listener told that the ad service has finished initialising or that a placement has loaded.

#include <functional>

namespace sk {

using Delegate_RewardedLoad = std::function<void(bool isReturn)>;

} // namespace sk
