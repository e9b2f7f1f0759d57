#pragma once
// The device's vibration motor: short pulses the game asks for. Programs on a device without one give
// none (PlatformServices::haptics stays null).

#include <string_view>

namespace sk {

class Haptics {
  public:
    Haptics() = default;
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;
    virtual ~Haptics() = default;

    // One pulse of `milliseconds`; `what` names the moment (the platform may keep a record of them).
    virtual void pulse(std::string_view what, int milliseconds) = 0;
};

} // namespace sk
