#pragma once
// One ad placement of the game (interstitial or rewarded) over the platform's ad service: set-up,
// load, show with its server report, and the service's callbacks.
// It sees the root controller as a ServicesRoot, given at set-up.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/AdService.h"
#include "services/Delegate_RewardedAds.h"
#include "services/Delegate_RewardedLoad.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sk {

class ServicesRoot;

class KVAds : public Component,
              public AdInitializationListener,
              public AdLoadListener,
              public AdShowListener {
  public:
    void firstSetting(ServicesRoot& mc_, bool isRewarded_);
    void LoadAd();
    // Nothing in the game calls it.
    void reklamiHazirla() { LoadAd(); }
    void reklamiGoster(int32_t levelNumber, std::string infoStr);
    void reklamiGosterRewarded(int32_t type_, int32_t index_, int32_t levelNumber, std::string infoStr);
    bool reklamHazirMi() const;
    // Listeners are called in the order they were added; each add returns a number that removes it.
    // Removing (or adding) during a call takes effect from the next call.
    int32_t addEvent_delegate_rewardedAds(Delegate_RewardedAds listener);
    int32_t addEvent_delegate_rewardedLoad(Delegate_RewardedLoad listener);
    void removeEvent_delegate_rewardedAds(int32_t id);
    void removeEvent_delegate_rewardedLoad(int32_t id);
    void InitializeAds();

    void OnInitializationComplete() override;
    void OnInitializationFailed(AdInitializationError error, const std::string& message) override;
    void OnAdLoaded(const std::string& adUnitId) override;
    void OnAdFailedToLoad(const std::string& adUnitId, AdLoadError error,
                          const std::string& message) override;
    void OnShowFailure(const std::string& adUnitId, AdShowError error, const std::string& message) override;
    void OnShowStart(const std::string& adUnitId) override;
    void OnShowClick(const std::string& adUnitId) override;
    void OnShowComplete(const std::string& adUnitId, AdShowCompletionState state) override;

    // Goes up by one with every rewarded request, so a listener can tell its own request's result from
    // a later one's.
    int32_t rewardedRequestNumber() const { return requestNumber_; }
    bool rewarded() const { return isRewarded; }
    const std::string& adUnitId() const { return _adUnitId; }
    const std::string& gameId() const { return _gameId; }

    // The service keeps this instance as its listener: it must not call it once it is gone.
    void onDestroy() override;

  private:
    void servereGonder(int32_t levelNumber, std::string infoStr);
    void ShowAd();
    AdService* service() const;
    bool adsControl() const;
    bool onIOS() const;

    Ref<ServicesRoot> mc;
    std::string _androidGameId;
    std::string _iOSGameId;
    bool _testMode = false;
    std::string _gameId;
    std::string _androidAdUnitId = "Interstitial_Android";
    std::string _iOsAdUnitId = "Interstitial_iOS";
    std::string _androidAdUnitIdRewarded = "Rewarded_Android";
    std::string _iOSAdUnitIdRewarded = "Rewarded_iOS";
    std::string _adUnitId;
    std::string _adUnitIdRewarded;
    bool isRewarded = false;
    std::vector<std::pair<int32_t, Delegate_RewardedAds>> delegate_RewardedAds;
    std::vector<std::pair<int32_t, Delegate_RewardedLoad>> delegate_RewardedLoad;
    int32_t rewardedType = 0;
    int32_t rewardedIndex = 0;
    bool isRevardReturnVideo = false;

    int32_t requestNumber_ = 0;
    int32_t nextListenerId_ = 1;
    // The service this instance is the listener of, so it can be told when the instance goes.
    std::weak_ptr<AdService> service_;
};

} // namespace sk
