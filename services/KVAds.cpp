/*
 * Runs one ad placement from set-up to the result handed back to the game. firstSetting picks the
 * identifiers and InitializeAds makes this instance the service's listener. Show requests then go
 * through ShowAd, each followed by a report to the server. The service answers through the On...
 * methods, which log the outcome or pass it to the registered listeners. A rewarded request leaves
 * its type and index in members, and OnShowComplete reads them back when the video ends. onDestroy
 * ends the link with the service.
 */
#include "services/KVAds.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/DeviceFacts.h"
#include "engine/services/PlatformServices.h"
#include "services/KVInternetSend.h"
#include "services/KvPrefs.h"
#include "services/ServicesRoot.h"

#include <algorithm>

namespace sk {

// The root is asked on each call, so a switch changed after set-up counts at once; a root that is
// gone counts as ads off.
bool KVAds::adsControl() const {
    const ServicesRoot* m = mc.get();
    return m && m->adsSwitchedOn();
}

// The returned pointer does not keep the service alive: use it at once and ask again next time
// instead of storing it.
AdService* KVAds::service() const {
    return service_.lock().get();
}

// A missing root, platform or device gives false, so the Android identifiers are the fallback.
bool KVAds::onIOS() const {
    const ServicesRoot* m = mc.get();
    const DeviceFacts* device = m && m->platform() ? m->platform()->device.get() : nullptr;
    return device && device->platform() == "iOS";
}

void KVAds::firstSetting(ServicesRoot& mc_, bool isRewarded_) {
    mc = mc_;
    if (!mc_.adsSwitchedOn())
        return;
    isRewarded = isRewarded_;
    _testMode = false;
    if (const PlatformServices* services = mc_.platform()) {
        // The identifiers are build settings of the game, never written in code.
        _androidGameId = services->settings.androidGameId;
        _iOSGameId = services->settings.iosGameId;
    }
    const bool iOS = onIOS();
    _adUnitId = iOS ? _iOsAdUnitId : _androidAdUnitId;
    _adUnitIdRewarded = iOS ? _iOSAdUnitIdRewarded : _androidAdUnitIdRewarded;
    // LoadAd and ShowAd know only _adUnitId, so a rewarded instance overwrites it here: on iOS it
    // goes from "Interstitial_iOS" to "Rewarded_iOS".
    if (isRewarded)
        _adUnitId = _adUnitIdRewarded;
    // Comes last because it reads the game identifiers filled in above.
    InitializeAds();
}

void KVAds::InitializeAds() {
    _gameId = onIOS() ? _iOSGameId : _androidGameId;
    const ServicesRoot* m = mc.get();
    std::shared_ptr<AdService> ads = m && m->platform() ? m->platform()->ads : nullptr;
    // If the platform now gives another service, the old one must drop this listener first; once
    // service_ is overwritten the old one can no longer be reached from here.
    if (AdService* old = service(); old && old != ads.get())
        old->forget(this);
    // Held weakly, so this placement does not prolong the service's life; a null service simply
    // clears the link.
    service_ = ads;
    if (ads)
        ads->initialize(_gameId, _testMode, this);
}

void KVAds::LoadAd() {
    if (!adsControl())
        return;
    Log::write("Loading Ad: " + _adUnitId);
    if (AdService* ads = service())
        ads->load(_adUnitId, this);
}

// A request made before the service is initialised is dropped, not queued for later.
void KVAds::ShowAd() {
    Log::write("Showing Ad: " + _adUnitId);
    AdService* ads = service();
    if (ads && ads->isInitialized()) {
        ads->show(_adUnitId, this);
        Log::write("Showing Ad 2: " + _adUnitId);
    }
}

void KVAds::reklamiGoster(int32_t levelNumber, std::string infoStr) {
    const ServicesRoot* m = mc.get();
    const KvPrefs* prefs = m ? m->prefs() : nullptr;
    const int32_t chance = prefs ? prefs->gameJsonAds.reklamOyunSonuCikmaYuzdesi : 0;
    // Leaves before the draw, so a chance of 0 or missing preferences uses up no random number.
    if (chance <= 0)
        return;
    // The chance is a percentage: with 30, draws 0 to 29 show the ad and higher ones do not.
    if (world().random().range(0, 100) < chance) {
        ShowAd();
        servereGonder(levelNumber, std::move(infoStr));
    }
}

// Type, index and the cleared flag must be in place before ShowAd, because OnShowComplete hands
// them on with the result.
void KVAds::reklamiGosterRewarded(int32_t type_, int32_t index_, int32_t levelNumber, std::string infoStr) {
    rewardedType = type_;
    rewardedIndex = index_;
    isRevardReturnVideo = false;
    ++requestNumber_;
    const ServicesRoot* m = mc.get();
    const KvPrefs* prefs = m ? m->prefs() : nullptr;
    const int32_t chance = prefs ? prefs->gameJsonAds.reklamOyunSonuCikmaYuzdesi : 0;
    // The draw is made on both instances; the rewarded one shows whatever it gives.
    const bool drawn = world().random().range(0, 100) < chance;
    if (drawn || isRewarded) {
        ShowAd();
        servereGonder(levelNumber, std::move(infoStr));
    }
}

// True once the service is initialised; it does not ask whether this placement has loaded.
bool KVAds::reklamHazirMi() const {
    const AdService* ads = service();
    return ads && ads->isInitialized();
}

// Both listener lists take their numbers from one counter starting at 1, so a number belongs to
// one list only, and passing it to the other list's remove method removes nothing.
int32_t KVAds::addEvent_delegate_rewardedAds(Delegate_RewardedAds listener) {
    const int32_t id = nextListenerId_++;
    delegate_RewardedAds.emplace_back(id, std::move(listener));
    return id;
}

int32_t KVAds::addEvent_delegate_rewardedLoad(Delegate_RewardedLoad listener) {
    const int32_t id = nextListenerId_++;
    delegate_RewardedLoad.emplace_back(id, std::move(listener));
    return id;
}

void KVAds::removeEvent_delegate_rewardedAds(int32_t id) {
    std::erase_if(delegate_RewardedAds, [id](const auto& entry) { return entry.first == id; });
}

void KVAds::removeEvent_delegate_rewardedLoad(int32_t id) {
    std::erase_if(delegate_RewardedLoad, [id](const auto& entry) { return entry.first == id; });
}

// The sender belongs to the root and KVRateUs fills it too, so the record is started, filled and
// sent in one go.
void KVAds::servereGonder(int32_t levelNumber, std::string infoStr) {
    ServicesRoot* m = mc.get();
    KVInternetSend* send = m ? m->reportSender() : nullptr;
    if (!send)
        return;
    send->newSendSetting(Enum_TableName::pellinor_ads_showing);
    send->addValue("level_no", levelNumber);
    send->addValue("ads_info", infoStr);
    send->sendToServer();
}

// Calls the same listeners as OnAdLoaded with the same true, so a listener cannot tell the two
// events apart. Failures are only logged and never arrive as false.
void KVAds::OnInitializationComplete() {
    Log::write("Plexo Ads initialization complete.11");
    // A copy: a listener may add or remove listeners while the list is called.
    const auto listeners = delegate_RewardedLoad;
    for (const auto& [id, listener] : listeners)
        if (listener)
            listener(true);
}

void KVAds::OnInitializationFailed(AdInitializationError error, const std::string& message) {
    Log::warn("Plexo Ads Initialization Failed: " + std::string(enumName(error)) + " - " + message);
}

void KVAds::OnAdLoaded(const std::string& /*adUnitId*/) {
    const auto listeners = delegate_RewardedLoad;
    for (const auto& [id, listener] : listeners)
        if (listener)
            listener(true);
    Log::write("Reklam HAZZIR");
}

void KVAds::OnAdFailedToLoad(const std::string& adUnitId, AdLoadError error, const std::string& message) {
    Log::warn("Error loading Ad Unit: " + adUnitId + " - " + std::string(enumName(error)) + " - " + message);
}

// The reward listeners are not called here; they hear only of shows that reach OnShowComplete.
void KVAds::OnShowFailure(const std::string& adUnitId, AdShowError error, const std::string& message) {
    Log::warn("Error showing Ad Unit " + adUnitId + ": " + std::string(enumName(error)) + " - " + message);
}

void KVAds::OnShowStart(const std::string& /*adUnitId*/) {}

void KVAds::OnShowClick(const std::string& /*adUnitId*/) {}

// Passes on at most one result per rewarded request: the flag set here is cleared only by
// reklamiGosterRewarded. An interstitial instance ignores the call.
void KVAds::OnShowComplete(const std::string& /*adUnitId*/, AdShowCompletionState state) {
    if (!isRewarded || isRevardReturnVideo)
        return;
    // Set before the listeners run: one of them may start a new request, and setting the flag
    // afterwards would mark that request as already answered.
    isRevardReturnVideo = true;
    Log::write("Ödüllü reklam bitti, ödülü ver : " + std::string(enumName(state)));
    const bool watched = state == AdShowCompletionState::Completed;
    // Copied because a listener that starts a new request overwrites the members while later
    // listeners still wait for this result.
    const int32_t type = rewardedType;
    const int32_t index = rewardedIndex;
    const auto listeners = delegate_RewardedAds;
    for (const auto& [id, listener] : listeners)
        if (listener)
            listener(type, index, watched);
}

void KVAds::onDestroy() {
    if (AdService* ads = service())
        ads->forget(this);
    service_.reset();
}

} // namespace sk
