#pragma once
// One customer of a loaded level: walks to a waiting spot, waits with a patience countdown, walks to the
// stall the player chose, uses it, pays and walks out; or gives up and leaves. Also owns its speech bubble.
// It sees its level as a CustomerLevel, given at set-up; its stall and spot see it as a FixtureCustomer.

#include "common/EnumPersonMode.h"
#include "common/PersonProperties.h"
#include "customers/PersonPCState.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/tween/TweenSequence.h"
#include "fixtures/FixtureCustomer.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sk {

class Animator;
class Camera;
class CustomerLevel;
class MeshRenderer;
class PanelGame;
class PersonTypePC;
class SceneNode;
class ToiletPC;
class WaitPointPC;

class PersonPC : public FixtureCustomer, private PersonPCState {
  public:
    // What the customer holds, for the probe, tools and tests; only the customer's own operations
    // change it.
    const PersonPCState& state() const { return *this; }
    // The fields as the builders set them: the prefab wiring the customer template, and test fixtures
    // that arrange a customer by hand. Play changes the customer only through its own operations.
    PersonPCState& setUpState() { return *this; }

    // Right after the node is made from the template: keeps the level, record and times, makes the
    // bubble from the HUD's template and picks one of the look variants. The node is hidden.
    void firstSetting(CustomerLevel& level_, PersonProperties personProperties_, float waiting_waitPoint_,
                      float waiting_Toilet_);
    // A step of the waiting-spot cycle: 0 send to the spot, 1 start waiting, 2 patience indicator,
    // 3 give up, 5 leave unserved, 6 the level ended; anything else does nothing.
    void walkStartPoint(WaitPointPC* waitPointPC_, int32_t index);
    // The player matched the customer with a stall: walk `vectors` in, keep `vectorsExit_` for later.
    void walkToToilet(std::vector<Vec3> vectors, ToiletPC& toilet_, std::vector<Vec3> vectorsExit_);
    // The customer reached the stall's seat: sit, use the stall for `waiting_Toilet` seconds, then leave.
    void sitToToilet(ToiletPC& toilet) override;
    // The customer reached its spot; only WaitingToStart does anything.
    void stopPerson(EnumPersonMode enumPersonMode_) override;
    // Stops the current walk where it is.
    void stopAnimation();
    // Just before the level destroys the node: ends every walk, the fade and the bubble.
    // Nothing in the game calls it.
    void destroyPerson();
    // Instead of destroyPerson and destruction, when the customer has left through the exit: every
    // walk, tween, routine and contact of it and its bubble ends, both are hidden, and the customer
    // takes a new id, so every Ref to it reads null as if it were gone. It waits under the level to be
    // taken again with resetLike.
    void retire();
    // A retired customer taken again: node, parts, looks and fields as in a fresh copy of `sample`
    // (the template), its bubble kept for firstSetting to set back.
    void resetLike(const PersonPC& sample);

    // Walks the body along `wayPoints` with the look target slightly ahead.
    void walked(std::vector<Vec3> wayPoints_, bool walksExit) { walkAlong(wayPoints_, walksExit); }
    void walkAlong(std::span<const Vec3> wayPoints_, bool walksExit);
    // Use time over: frees the stall, pays and walks out beside the way in.
    void walk_ToiletToExit();
    // The customer was sent to a stall: its patience countdown and the spot's waiting sequence stop.
    void stopWaiting();
    // The level ended: every timer of the customer (its timer node's tweens, the three sequences) stops.
    void stopTimers();
    // The development freeze: the patience countdown stops and its timer's tweens end.
    void freezePatience();
    // Held still while its rewarded video shows (isStop).
    void setStop(bool stop) { isStop = stop; }
    // The ad customer's video was watched: its bubble shows the ad unlocked.
    void showAdUnlocked();

    // The red tint of the sitting customer and the stall's particles, as a per-frame routine.
    void enumeratorPersonAnimation(float wait);

    // The speech bubble.
    void showBubble();
    void showBubbleEnd(bool isPositive);
    void closeBubble(bool isAnimation_);

    void update(float dt) override;
    void fixedUpdate(float dt) override;
    void onDestroy() override;

    // The customer behind a stall's or spot's handle; null when there is none (every customer in the
    // game is a PersonPC).
    static PersonPC* of(FixtureCustomer* customer) { return dynamic_cast<PersonPC*>(customer); }

    // FixtureCustomer.
    const PersonProperties& requirement() const override { return personProperties; }
    EnumPersonMode mode() const override { return personMode; }
    float useTime() const override { return waiting_Toilet; }
    bool adOffered() const override { return isAdsOpen; }

  private:
    // The HUD's game panel, reached through the level; null when any link is gone.
    PanelGame* panelGame() const;
    // Follows the anchor on screen (the per-frame half of placing the bubble).
    void placeBubble();
    // Screen position of a world point through the main camera; false without a camera.
    bool toScreen(Vec3 world, Vec2& out) const;
    void stopFade();
    // Once per customer, when it is first set up: room in the lists a visit fills, so that a customer
    // taken again from the level's pool allocates nothing.
    void keepRoomForPlay(const CustomerLevel& level_);
    // The kept bubble set back to a fresh copy of the HUD's template; false when there is none to keep.
    bool reuseBubble(const SceneNode& sample, SceneNode* parent);

    Scheduler::RoutineId fadeRoutine_ = 0;
    // A walk's paths and the way out, kept between walks so that starting one allocates nothing.
    std::vector<Vec3> bodyPath_;
    std::vector<Vec3> lookPath_;
    std::vector<Vec3> exitPath_;
    // The red fade of the sitting customer, run by one routine at a time.
    struct Fade {
        float halfSeconds = 0;
        float elapsed = 0;
        float opacity = 0.5f;
        Rgba color{0};
        bool secondHalf = false;
        bool ownMaterials = false;
    };
    Fade fade_;
    // Where and how fast the customer sits down, for the end of the walk to the seat.
    Ref<SceneNode> sitSeat_;
    float sitSpeed_ = 2;
    float sitUseTime_ = 0;
    // What the bubble was last placed from, and the local position that gave it. While all of it
    // stands, placing it again would set that same local position: each stamp is taken with its node up
    // to date, so any later move of it or of a parent gives a new one. A waiting customer stands still
    // for most of its wait.
    struct BubbleView {
        Ref<Camera> camera;
        Ref<SceneNode> bubble, parent;
        uint64_t cameraStamp = 0, anchorStamp = 0, parentStamp = 0;
        float fieldOfView = 0;
        Vec2 lensShift{0}, viewport{0}, fark{0};
        Vec3 local{0};
    };
    BubbleView bubbleView_;
    // The stamps of the body and its look target after the last turn towards it (node stamps start at 1).
    uint64_t lookedBodyStamp_ = 0;
    uint64_t lookedTargetStamp_ = 0;
    // A log line, built in a buffer kept between lines.
    std::string logLine_;
    // keepRoomForPlay has run; a reused customer keeps its room.
    bool roomKept_ = false;
};

} // namespace sk
