#pragma once
// The game screen: level caption, money counter and flying coins, video-button colour, the end
// screen's next button, and turning touches on the play field into taps on the level.
// It reaches the game controller as the HudGame its main panel's root gives.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/scene/Material.h"
#include "engine/ui/Sprite.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sk {

class PanelMain;
class UIText;
class TouchControl;
class HudGame;
class KV_CatchReceiver;
class RefusalToast;

class PanelGame : public Component {
  public:
    Ref<PanelMain> pm;
    // The money counter; its parent has a child "Image", where coins fly to.
    Ref<UIText> monetTotalText;
    // The coin template: an image with a text child "TextMoney".
    Ref<SceneNode> sampleMoney;
    // The speech-bubble template and the parent of the customers' bubbles.
    Ref<SceneNode> sampleBubble;
    Ref<SceneNode> parentBuble;
    // The full-screen touch control over the play field.
    Ref<TouchControl> variableJoystick;
    // By stall type.
    std::vector<SpritePtr> toiletTypeSprites;
    std::vector<Rgba> toiletTypeColors;
    // Shared by every rewarded-video button of every stall and spot.
    std::vector<MaterialPtr> matRewardedVideos;
    std::vector<SpritePtr> smilePositiveSprites;
    std::vector<SpritePtr> smileNegativeSprites;
    // The line in the bottom bar that says a tapped price is beyond the money.
    Ref<RefusalToast> refusalToast;
    // Taps are translated only while true.
    bool isPlay = false;

    void firstSetting();
    void gameStart();
    // 0: the level is over, show the end screen; 11: hide the end screen.
    void gameEnd(int32_t index);
    // 1: the end screen's next button.
    void buttonClickedIndex(int32_t index);
    // The touch control's touch-down: casts a ray through the touch point and calls the level by the
    // tags of the volumes hit.
    void clickedJoystick();
    void setVideoMaterial(bool isHazirMi);
    // A coin labelled with `money` flies from the screen point of `gameGroundTrfVector` to the counter
    // in 0.8 s and credits the money when it lands.
    void createSampleMoney(int32_t money, Vec3 gameGroundTrfVector);

    void fixedUpdate(float dt) override;
    // The money counter's punch.
    void update(float dt) override;

    // How long a coin flies to the counter.
    static constexpr float coinFlightSeconds = 0.8f;
    // Coins of this panel still flying.
    int coinsInFlight() const;

    // One call a touch makes: kind 0 the element, 1 its price label, 2 its video label.
    struct Tap {
        enum class Target { Spot, Stall, Finish };
        Target target = Target::Finish;
        int32_t index = 0;
        // The spot's or the stall's own component (the receiver on the element's root node).
        Ref<KV_CatchReceiver> spot;
        Ref<KV_CatchReceiver> stall;
    };
    // The calls a touch at `screenPoint` (pixels, origin bottom left) makes, in order: the finish as
    // often as its volume is hit before the first spot or stall, then at most one spot or stall.
    std::vector<Tap> tapsAt(Vec2 screenPoint) const;
    // Told of each call a touch makes, just before it is made (tools and tests watch taps here).
    std::function<void(const Tap&)> onTap;

  private:
    // The game behind the HUD, reached through the main panel's root; null when any link is gone.
    HudGame* game() const;
    // "Level " and the player's level number.
    std::string levelCaption() const;

    // A landed coin, hidden, set back to the template's state and under this panel again as the last
    // child, as a new copy would be; null when none is kept.
    SceneNode* takeSpareCoin(const SceneNode& coinTemplate);
    // The end of a coin's flight: the coin is hidden and kept for the next payment, and the money is
    // credited to the level it was paid in if that level is still the one played.
    void landCoin(const Ref<SceneNode>& coin);
    // The money counter's punch when a coin lands: its time left, run by update.
    void punchCounter();
    static constexpr float punchSeconds = 0.35f;
    float punchLeft_ = 0;

    // A coin in the air and what it credits when it lands.
    struct Flight {
        Ref<SceneNode> coin;
        Ref<Component> paidIn;
        int32_t money = 0;
    };
    mutable std::vector<Flight> flights_;
    // Landed coins, kept so that a payment copies no template.
    std::vector<Ref<SceneNode>> spareCoins_;
};

} // namespace sk
