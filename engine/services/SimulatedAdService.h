#pragma once
// An advertising service played out inside the program: it initialises after a moment when the device
// is online, loads house ads, and shows them as a full-screen overlay with a countdown and a close
// button while the world's clock stands still.

#include "engine/core/Ref.h"
#include "engine/services/AdService.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class World;
class SceneNode;
class DeviceFacts;
class GameSettings;
class UIText;
class UIButton;

enum class AdKind : int32_t {
    None = 0,
    Interstitial = 1,
    Rewarded = 2,
};

// "none", "interstitial", "rewarded".
std::string_view adKindName(AdKind kind);

class SimulatedAdService final : public AdService {
  public:
    // `device` answers whether the network is there; null counts as online. It must outlive the service.
    explicit SimulatedAdService(const DeviceFacts* device = nullptr);
    ~SimulatedAdService() override;

    // How long initialising and loading take, how long a rewarded ad runs and how long an interstitial
    // keeps its close button off, in seconds of the program's clock.
    float initialiseSeconds = 0.5f;
    float loadSeconds = 0.3f;
    float rewardedSeconds = 15.0f;
    float interstitialWaitSeconds = 3.0f;
    // Placements whose name starts with this are rewarded; every other one is an interstitial.
    std::string rewardedPrefix = "Rewarded";
    // Failures to report instead of success, so every callback path can be played.
    bool failInitialise = false;
    bool failLoad = false;
    bool failShow = false;

    // The failures the settings ask for.
    void applySettings(const GameSettings& settings);
    void setDevice(const DeviceFacts* device) { device_ = device; }

    // The world the overlay is drawn in; its clock stands still while an ad covers it. The service
    // lets go of the world (and of every listener in it) when the world goes.
    void attach(World& world);
    void detach();

    // The program's clock, once per frame BEFORE World::frame (a paused world drops the frame's
    // touches): due callbacks, the countdown, touches on the overlay.
    void tick(float realSeconds);

    void initialize(const std::string& gameId, bool testMode, AdInitializationListener* listener) override;
    bool isInitialized() const override { return initialised_; }
    void load(const std::string& placement, AdLoadListener* listener) override;
    void show(const std::string& placement, AdShowListener* listener) override;
    void forget(const void* listener) override;

    // Ends the ad on screen as watched to the end, as closed early, or as a failure of the player.
    // False when no ad is on screen.
    bool complete();
    bool skip();
    bool fail();
    // What the close button does: a rewarded ad closed before its end is skipped; an interstitial
    // closes (completed) once its wait is over and not before. False when it did nothing.
    bool close();
    // A tap on the ad itself.
    bool click();

    AdKind showing() const { return showing_; }
    // Ads that started showing, by kind (None: all of them).
    int32_t shownCount(AdKind kind) const;
    bool initialised() const { return initialised_; }
    bool initialising() const { return initialising_; }
    // Seconds left on the countdown of the ad on screen; 0 when none.
    float secondsLeft() const { return showing_ == AdKind::None ? 0.0f : remaining_; }
    const std::string& showingPlacement() const { return placement_; }
    // The overlay's root node while an ad is on screen (null otherwise), and its parts.
    SceneNode* overlay() const;
    SceneNode* closeButton() const;
    std::string countdownText() const;

    AdKind kindOf(std::string_view placement) const;

  private:
    class WorldLink;
    struct Pending {
        double due = 0;
        const void* listener = nullptr;
        std::function<void()> call;
    };

    void later(float seconds, const void* listener, std::function<void()> call);
    void runDue();
    void finishInitialise();
    void endShow(AdShowCompletionState state);
    void endShowFailed(AdShowError error, const std::string& message);
    void buildOverlay();
    void removeOverlay();
    void refreshOverlay();
    void handleTouches();
    void holdWorld(bool hold);
    void worldGone();
    bool online() const;

    const DeviceFacts* device_ = nullptr;
    World* world_ = nullptr;
    WorldLink* link_ = nullptr;
    double clock_ = 0;
    std::deque<Pending> pending_;

    bool initialised_ = false;
    bool initialising_ = false;
    std::vector<AdInitializationListener*> initListeners_;
    std::vector<std::pair<std::string, AdLoadListener*>> loadsWaitingForInit_;

    AdKind showing_ = AdKind::None;
    std::string placement_;
    AdShowListener* showListener_ = nullptr;
    float remaining_ = 0;
    std::array<int32_t, 3> shown_{};

    bool heldWorld_ = false;
    Ref<SceneNode> overlay_;
    Ref<SceneNode> closeButton_;
    Ref<UIText> countdown_;
    Ref<SceneNode> pressed_;
};

} // namespace sk
