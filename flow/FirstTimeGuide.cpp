/*
 * Leads a new player through three steps with a pointing hand: choose a customer, send it to a
 * stall, buy something. Each frame update() checks that the first level is being played and
 * compares it with the frame before to see whether the step is complete. It then looks for a
 * target and gives its screen rectangle to place(), which picks a side for the hand and animates
 * it. Steps move forward and are stored as they change. When no target is found the hand is
 * hidden, but the step stays.
 */
#include "flow/FirstTimeGuide.h"

#include "common/PersonProperties.h"
#include "engine/core/World.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Camera.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/PrefStore.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "fixtures/FixtureCustomer.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "presentation/HudScaler.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

// How far the finger bobs above the point, in the HUD's reference pixels, and how often.
constexpr float bobHeight = 34;
// At 1.4 bobs a second, one takes about 0.71 seconds.
constexpr float bobPerSecond = 1.4f;

// State 2, which boughtSinceLastFrame() counts as open, does not pass, so the hand is not sent to
// something already bought.
bool forSaleWithMoney(int32_t state, int32_t kind) {
    return state == 1 && (kind == 1 || kind == 3);
}

// Both extents have to be positive: for rectangles apart on both axes, two negative ones would
// multiply to a positive area.
float overlapArea(const ScreenRect& a, const ScreenRect& b) {
    const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
    const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// The way from the fingertip into the hand, for each side.
Vec2 awayFromTarget(FirstTimeGuide::Side side) {
    switch (side) {
    case FirstTimeGuide::Side::Below:
        return Vec2(0, -1);
    case FirstTimeGuide::Side::Right:
        return Vec2(1, 0);
    case FirstTimeGuide::Side::Left:
        return Vec2(-1, 0);
    case FirstTimeGuide::Side::Above:
        break;
    }
    return Vec2(0, 1);
}

bool sideways(FirstTimeGuide::Side side) {
    return side == FirstTimeGuide::Side::Right || side == FirstTimeGuide::Side::Left;
}

} // namespace

MainControl* FirstTimeGuide::mainControl() const {
    return node().getComponent<MainControl>();
}

// Null when any link on the way is absent. update() then waits, and advanceTo() changes the step
// without storing it.
PrefStore* FirstTimeGuide::store() const {
    const MainControl* mc = mainControl();
    return mc && mc->services ? mc->services->store.get() : nullptr;
}

// Empty whenever the guide is not running, so a finished guide and a level outside its playing
// phase look the same to a caller.
std::optional<std::string_view> FirstTimeGuide::activeStepName() const {
    if (!running_)
        return std::nullopt;
    switch (step_) {
    case Step::Customer:
        return "customer";
    case Step::Stall:
        return "stall";
    case Step::Purchase:
        return "purchase";
    case Step::Done:
        break;
    }
    return std::nullopt;
}

// The current step and earlier ones are ignored, so a repeated call costs no write and progress
// cannot go back.
void FirstTimeGuide::advanceTo(Step next) {
    if (int32_t(next) <= int32_t(step_))
        return;
    step_ = next;
    // Stored at once, so a level closed now resumes on the next step.
    if (PrefStore* s = store())
        s->setInt(storeKey, int32_t(step_));
}

// The fingertip goes to the middle of the edge the hand comes from. For a target from (100, 200)
// to (300, 260), Below gives (200, 200) and Right gives (300, 230).
Vec2 FirstTimeGuide::tipFor(const ScreenRect& target, Side side) {
    const Vec2 c = target.center();
    switch (side) {
    case Side::Below:
        return Vec2(c.x, target.min.y);
    case Side::Right:
        return Vec2(target.max.x, c.y);
    case Side::Left:
        return Vec2(target.min.x, c.y);
    case Side::Above:
        break;
    }
    return Vec2(c.x, target.max.y);
}

// fingerSize describes an upright hand, so the sideways ones swap width and height. With the tip
// at (200, 200), a hand of 80 by 120 and side Below, the far end is (200, 80) and the rectangle
// runs from (160, 80) to (240, 200).
ScreenRect FirstTimeGuide::handRect(Vec2 tip, Vec2 fingerSize, Side side) {
    const Vec2 size = sideways(side) ? Vec2(fingerSize.y, fingerSize.x) : fingerSize;
    const Vec2 away = awayFromTarget(side);
    // The far corner of the hand from the tip, and the tip's neighbours across the hand's width.
    const Vec2 across = sideways(side) ? Vec2(0, size.y * 0.5f) : Vec2(size.x * 0.5f, 0);
    const Vec2 far = tip + away * (sideways(side) ? size.x : size.y);
    return ScreenRect{glm::min(tip - across, far + across), glm::max(tip + across, far - across)};
}

// A side costs the hand's area off the screen plus its overlap with each rectangle to avoid. The
// first side that costs nothing wins; if there is none, the cheapest does.
FirstTimeGuide::Side FirstTimeGuide::chooseSide(const ScreenRect& target, Vec2 fingerSize,
                                                const ScreenRect& screen,
                                                const std::vector<ScreenRect>& avoid, Side previous) {
    const auto covered = [&](Side side) {
        const ScreenRect r = handRect(tipFor(target, side), fingerSize, side);
        const float area = (r.max.x - r.min.x) * (r.max.y - r.min.y);
        // The part off the screen: a hand of 80 by 120 with 30 pixels of its length past the edge
        // costs 9600 - 7200 = 2400.
        float c = area - overlapArea(r, screen);
        for (const ScreenRect& a : avoid)
            c += overlapArea(r, a);
        return c;
    };
    // The previous side is tried first, so the hand does not jump between sides that are equally
    // free.
    if (covered(previous) <= 0)
        return previous;
    Side best = Side::Below;
    // Negative means no side has been measured yet; costs that get as far as the comparison are
    // above zero.
    float least = -1;
    for (int i = 0; i < sideCount; ++i) {
        const float c = covered(Side(i));
        if (c <= 0)
            return Side(i);
        if (least < 0 || c < least) {
            least = c;
            best = Side(i);
        }
    }
    return best;
}

// Finds the screen rectangle of the trigger volume at `path` below the element. The result is
// empty if the volume is missing or inactive, there is no main camera, or the volume's centre is
// off the screen.
std::optional<ScreenRect> FirstTimeGuide::aimAt(const SceneNode& element, const char* path) const {
    const SceneNode* n = element.find(path);
    const auto* volume = n ? n->getComponent<TriggerVolume>() : nullptr;
    const Camera* camera = world().mainCamera();
    if (!volume || !volume->isActiveAndEnabled() || !camera)
        return std::nullopt;
    const WorldShape shape = volume->worldShape();
    const Vec3 p = camera->worldToScreenPoint(shape.center);
    const Vec2 screen = world().viewportSize();
    // Written as a negation so that a NaN depth is turned away as well.
    if (!(p.z > 0) || p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y)
        return std::nullopt;
    // The box's corners on screen; one behind the camera leaves the middle alone to stand for it.
    ScreenRect r{Vec2(p), Vec2(p)};
    // The three bits of c choose the minimum or maximum on each axis: c = 5 takes the largest x,
    // the smallest y and the largest z.
    for (int c = 0; c < 8; ++c) {
        const Vec3 q = camera->worldToScreenPoint(Vec3(c & 1 ? shape.boundsMax.x : shape.boundsMin.x,
                                                       c & 2 ? shape.boundsMax.y : shape.boundsMin.y,
                                                       c & 4 ? shape.boundsMax.z : shape.boundsMin.z));
        if (q.z > 0) {
            r.min = glm::min(r.min, Vec2(q));
            r.max = glm::max(r.max, Vec2(q));
        }
    }
    return r;
}

// Takes the first match in list order that can be aimed at; a ready spot off the screen is passed
// over and the search goes on.
std::optional<ScreenRect> FirstTimeGuide::readySpot(const LevelPC& level) const {
    for (const Ref<WaitPointPC>& ref : level.state().waitPointPCsList)
        if (const WaitPointPC* spot = ref.get(); spot && spot->isReadyClick && spot->connectedPersonPC)
            if (auto p = aimAt(spot->node(), "Open/Click"))
                return p;
    return std::nullopt;
}

std::optional<ScreenRect> FirstTimeGuide::stallForSelected(const LevelPC& level) const {
    const WaitPointPC* spot = level.state().selectedWaitPointPC.get();
    const FixtureCustomer* person = spot ? spot->connectedPersonPC.get() : nullptr;
    if (!person)
        return std::nullopt;
    // The same test a tap on the stall makes.
    for (const Ref<ToiletPC>& ref : level.state().toiletPCsList)
        if (const ToiletPC* stall = ref.get(); stall && stall->isOpenToilet == 2 && !stall->isFull &&
                                               person->requirement().isControl(stall->stallFacts()))
            if (auto p = aimAt(stall->node(), "Open/Click"))
                return p;
    return std::nullopt;
}

// Stalls go before wait points, each in list order and not by price. A price equal to the money
// counts as affordable.
std::optional<ScreenRect> FirstTimeGuide::affordablePrice(const LevelPC& level) const {
    const int32_t money = level.state().moneyTotal;
    for (const Ref<ToiletPC>& ref : level.state().toiletPCsList)
        if (const ToiletPC* stall = ref.get();
            stall && forSaleWithMoney(stall->isOpenToilet, stall->openedType) && stall->openedMoney <= money)
            if (auto p = aimAt(stall->node(), "Money/Money/Tap"))
                return p;
    for (const Ref<WaitPointPC>& ref : level.state().waitPointPCsList)
        if (const WaitPointPC* spot = ref.get();
            spot && forSaleWithMoney(spot->isOpened, spot->openedType) && spot->openedMoney <= money)
            if (auto p = aimAt(spot->node(), "Money/Money/Tap"))
                return p;
    return std::nullopt;
}

bool FirstTimeGuide::sentSinceLastFrame(const LevelPC& level) {
    const auto& stalls = level.state().toiletPCsList;
    bool sent = false;
    stallsFull_.resize(stalls.size(), false);
    for (size_t i = 0; i < stalls.size(); ++i) {
        const bool full = stalls[i] && stalls[i]->isFull;
        // The loop goes on after a find because each stall's flag must be stored; stopping early
        // would report a later stall in the next frame.
        sent = sent || (full && !stallsFull_[i]);
        stallsFull_[i] = full;
    }
    return sent;
}

bool FirstTimeGuide::boughtSinceLastFrame(const LevelPC& level) {
    int open = 0;
    for (const Ref<ToiletPC>& t : level.state().toiletPCsList)
        open += t && t->isOpenToilet == 2;
    for (const Ref<WaitPointPC>& w : level.state().waitPointPCsList)
        open += w && w->isOpened == 2;
    // A count of -1 means nothing was counted yet, so elements open from the start are not taken
    // for a purchase. After that, going from 3 open to 4 is one.
    const bool bought = openElements_ >= 0 && open > openElements_;
    openElements_ = open;
    return bought;
}

void FirstTimeGuide::place(std::optional<ScreenRect> target) {
    // Recorded before the hand is looked up, so the target is known even when there is no hand
    // node.
    pointedAt_ = target ? std::optional(target->center()) : std::nullopt;
    SceneNode* h = hand.get();
    if (!h)
        return;
    if (h->activeSelf() != bool(target))
        h->setActive(bool(target));
    if (!target)
        return;
    const Vec2 screen = world().viewportSize();
    const float scale = HudScaler::scaleForScreen(screen);
    // The room the hand needs at the far end of its bob, in screen pixels. The bob is added to the
    // finger's length, which handRect() turns along with the rest for the sideways hands.
    const Vec2 reach = (fingerSize + Vec2(0, bobHeight)) * scale;
    avoid_.clear();
    if (keepClearOf)
        keepClearOf(avoid_);
    side_ = chooseSide(*target, reach, ScreenRect{Vec2(0), screen}, avoid_, side_);
    const Vec2 tip = tipFor(*target, side_);
    h->setPosition(Vec3(tip.x, tip.y, h->position().z));
    const float phase = clock_ * bobPerSecond * 6.2832f;
    if (SceneNode* f = finger.get())
        if (auto* rect = f->getComponent<UIRect>()) {
            // With side Below, away is (0, -1), so the pivot becomes (0.5, 1), the middle of the
            // top edge.
            const Vec2 away = awayFromTarget(side_);
            rect->size = sideways(side_) ? Vec2(fingerSize.y, fingerSize.x) : fingerSize;
            // The pivot is the fingertip: the middle of the edge that faces the target.
            rect->pivot = Vec2(0.5f) - away * 0.5f;
            // The sine is mapped to 0..1, so the finger moves between the point and 34 units away
            // from it and does not cross into the target.
            rect->setAnchoredPosition(away * (bobHeight * (0.5f + 0.5f * std::sin(phase))));
            if (auto* image = f->getComponent<UIImage>())
                if (const SpritePtr& sprite = fingerSprites[size_t(side_)])
                    image->sprite = sprite;
        }
    if (SceneNode* r = ring.get()) {
        // The ring widens as the finger comes down.
        const float s = 0.75f + 0.35f * (0.5f - 0.5f * std::sin(phase));
        // The scale runs from 0.75 with the finger farthest out to 1.1 with it on the point.
        r->setLocalScale(Vec3(s, s, 1));
    }
}

void FirstTimeGuide::update(float dt) {
    clock_ += dt;
    // Tried again each frame until there is a store; before that the player's step is unknown, so
    // the rest is skipped.
    if (!loaded_) {
        const PrefStore* s = store();
        if (!s)
            return;
        // The clamp keeps a stored number from becoming a step the switches do not handle: 7
        // becomes 3.
        step_ = Step(std::clamp(s->getInt(storeKey, 0), 0, 3));
        loaded_ = true;
    }
    const MainControl* mc = mainControl();
    const LevelControl* control = mc ? mc->levelControl.get() : nullptr;
    LevelPC* level = control ? control->liveLevel() : nullptr;
    running_ = false;
    if (!done() && control && level) {
        const std::string_view phase = control->phaseName();
        if (control->levelNumber != 1 || phase == "finishing" || phase == "endPanel")
            // Past the first level, the guide is over for good.
            advanceTo(Step::Done);
        else
            running_ = phase == "playing";
    }
    if (!running_) {
        place(std::nullopt);
        // The hint is taken away once the guide is done; when the level is just not in play, it
        // stays as it was.
        if (done())
            if (SceneNode* h = hint.get(); h && h->activeSelf())
                h->setActive(false);
        return;
    }
    // Another level object starts a new comparison, or its open elements would be measured against
    // the old level's count.
    if (watched_.get() != level) {
        watched_ = Ref<LevelPC>(level);
        stallsFull_.clear();
        openElements_ = -1;
    }
    // Both run whatever the step is, to keep their memory of the last frame current. Otherwise a
    // stall filled during the first step would count as sent on entering the second.
    const bool sent = sentSinceLastFrame(*level);
    const bool bought = boughtSinceLastFrame(*level);
    // Separate tests in step order let one frame complete several steps: with a customer selected
    // and a stall just filled, Customer goes straight to Purchase.
    if (step_ == Step::Customer && level->state().selectedWaitPointPC)
        advanceTo(Step::Stall);
    if (step_ == Step::Stall && sent)
        advanceTo(Step::Purchase);
    if (step_ == Step::Purchase && bought)
        advanceTo(Step::Done);

    if (SceneNode* h = hint.get()) {
        const bool teaching = step_ == Step::Customer || step_ == Step::Stall;
        if (h->activeSelf() != teaching)
            h->setActive(teaching);
    }
    switch (step_) {
    case Step::Customer:
        place(readySpot(*level));
        break;
    case Step::Stall:
        // Without a customer chosen (it left, or none was), the hand goes back to one that is ready.
        place(level->state().selectedWaitPointPC ? stallForSelected(*level) : readySpot(*level));
        break;
    case Step::Purchase:
        place(affordablePrice(*level));
        break;
    // Reached in the frame whose purchase ended the guide. The hint was hidden just above, so the
    // running flag and the hand are what is left to switch off.
    case Step::Done:
        running_ = false;
        place(std::nullopt);
        break;
    }
}

} // namespace sk
