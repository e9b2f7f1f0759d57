#pragma once
// The short vibrations of play (a purchase, a reward, a tap that cannot be done), through the
// platform's vibration motor while the player's record allows them.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string_view>

namespace sk {

class PresentationRoot;

class KvHaptics : public Component {
  public:
    enum class Pulse { Purchase, Reward, Error };

    Ref<PresentationRoot> mc;
    // Pulses are given only while true (the record's isVibration, set by the game's settings).
    bool isVibration = false;

    void firstSetting(PresentationRoot& mc_);
    // One short pulse for the moment; nothing while isVibration is off or the device has no motor.
    void pulse(Pulse kind);

    // The moment's name in the platform's record and how long it vibrates.
    static std::string_view pulseName(Pulse kind);
    static int pulseMilliseconds(Pulse kind);
};

} // namespace sk
