#include "presentation/KvHaptics.h"

#include "engine/services/PlatformServices.h"
#include "presentation/PresentationRoot.h"

namespace sk {

void KvHaptics::firstSetting(PresentationRoot& mc_) {
    mc = mc_;
}

void KvHaptics::pulse(Pulse kind) {
    if (!isVibration)
        return;
    const PresentationRoot* root = mc.get();
    PlatformServices* services = root ? root->platform() : nullptr;
    if (services && services->haptics)
        services->haptics->pulse(pulseName(kind), pulseMilliseconds(kind));
}

std::string_view KvHaptics::pulseName(Pulse kind) {
    switch (kind) {
    case Pulse::Purchase:
        return "purchase";
    case Pulse::Reward:
        return "reward";
    case Pulse::Error:
        return "error";
    }
    return "";
}

int KvHaptics::pulseMilliseconds(Pulse kind) {
    // Felt, not heard: a tick for a purchase, a little more for a reward, a double-length nudge for a
    // refusal.
    switch (kind) {
    case Pulse::Purchase:
        return 25;
    case Pulse::Reward:
        return 60;
    case Pulse::Error:
        return 45;
    }
    return 0;
}

} // namespace sk
