#pragma once
// What the services ask of the root controller: the program's platform services, the build switches
// they read and the services they call on each other. The root controller implements it and hands
// itself over when it sets each service up.

#include "engine/core/Component.h"

#include <cstdint>

namespace sk {

class KVAds;
class KVInternetSend;
class KvPrefs;
struct PlatformServices;

class ServicesRoot : public Component {
  public:
    // The store, settings, device facts, HTTP client, ad service and analytics kit; null in a scene
    // built without them.
    virtual PlatformServices* platform() const = 0;
    // The build switches isAdsControl, isInternetSend, isRateUs and version.
    virtual bool adsSwitchedOn() const = 0;
    virtual bool reportsSwitchedOn() const = 0;
    virtual bool ratingSwitchedOn() const = 0;
    virtual int32_t buildVersion() const = 0;
    // The persistent settings, the sender of usage records and the rewarded placement; null before
    // start-up has set them up.
    virtual KvPrefs* prefs() const = 0;
    virtual KVInternetSend* reportSender() const = 0;
    virtual KVAds* rewardedAds() const = 0;

  protected:
    ServicesRoot() = default;
};

} // namespace sk
