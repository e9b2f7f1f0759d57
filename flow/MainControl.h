#pragma once
// The root controller: build switches, a reference to every controller, the start-up sequence, the
// loading screen and the play entry point.

#include "engine/core/Ref.h"
#include "level/LevelRoot.h"

#include <cstdint>
#include <string>

namespace sk {

class SceneNode;
class PanelMain;
class PanelAdmin;
class KvPrefs;
class LevelControl;
class LevelCreate;
class MotionControl;
class KVInternetSend;
class KvStatics;
class KVCamera;
class KVAds;
class KVRateUs;
struct PlatformServices;

// The classes below it reach it through the interfaces it implements (ServicesRoot, PresentationRoot,
// LevelRoot), each given to them when they are set up.
class MainControl : public LevelRoot {
  public:
    int32_t version = 1;
    // Nothing in the game reads it.
    bool isGameTEST = false;
    bool isInternetSend = true;
    bool isPrefs_NotDelete = true;
    bool isRealGame = true;
    Ref<PanelMain> pm;
    Ref<PanelAdmin> panelAdmin;
    Ref<KvPrefs> kvPrefs;
    Ref<LevelControl> levelControl;
    Ref<LevelCreate> levelCreate;
    Ref<MotionControl> motionControl;
    Ref<KVInternetSend> kVInternetSend;
    Ref<KVInternetSend> kVInternetSendFirstSetting;
    Ref<KvStatics> kvStatics;
    Ref<KVCamera> kVCamera;
    Ref<KVAds> kVAds;
    Ref<KVAds> kVAdsRewarded;
    Ref<SceneNode> internetUI;
    Ref<KVRateUs> kVRateUs;
    // Nothing in the game reads it.
    bool isVideoRecord = false;
    bool isRateUs = true;
    bool isAdsControl = true;

    // The program's platform services (the store, the development switch); they outlive the world.
    PlatformServices* services = nullptr;

    // Schedules the start-up sequence and keeps the screen awake.
    void onCreate() override;
    // The start-up sequence, once.
    void firstSetting();
    // Asks the server for newer ad settings; the reply arrives at applyRemoteSettings.
    void internetttenIlkAyarlariCek();
    // The reply of that request: adopts a newer ad-settings record.
    void applyRemoteSettings(const std::string& text);
    // true: shows the loading screen at once; false: hides it 0.1 s later.
    void showLoading(bool isLoading);
    void closeLoading();
    // Starts the game on the level that already exists.
    // Nothing in the game calls it.
    void oyna();
    // Nothing in the game calls it.
    void ranndomLevel();

    // Whether the start-up sequence has run.
    bool started() const { return started_; }

    // ServicesRoot, PresentationRoot and LevelRoot.
    PlatformServices* platform() const override { return services; }
    bool adsSwitchedOn() const override { return isAdsControl; }
    bool reportsSwitchedOn() const override { return isInternetSend; }
    bool ratingSwitchedOn() const override { return isRateUs; }
    int32_t buildVersion() const override { return version; }
    KvPrefs* prefs() const override;
    KVInternetSend* reportSender() const override;
    KVAds* rewardedAds() const override;
    PanelMain* mainPanel() const override;
    HudGame* hudGame() const override;
    LevelHost* levelHost() const override;

  private:
    // Start-up steps whose components may not be in the scene; each does nothing without its component.
    void setUpSenders();
    void setUpAnalytics();
    void setUpRatePrompt();
    void raiseGameStarted();
    void setUpAdPlacements();
    void requestRemoteSettings();
    void runInternetCheck();

    bool started_ = false;
    bool replyHandlerAdded_ = false;
};

} // namespace sk
