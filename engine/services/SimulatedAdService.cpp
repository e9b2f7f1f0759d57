/*
 * Plays the part of an ad service in process: requests become timed entries in a queue, tick
 * advances a private clock by real seconds and runs the entries that are due, and a shown ad is an
 * overlay built in the attached world. That world is held paused while the ad is up, so tick also
 * feeds the overlay its touches. Answers to initialize, load and show come out of the queue and
 * not from inside the request, while the end of a show is reported directly. Listeners are raw
 * pointers, so an owner must call forget before a listener dies.
 */
#include "engine/services/SimulatedAdService.h"

#include "engine/core/Subsystem.h"
#include "engine/core/World.h"
#include "engine/services/DeviceFacts.h"
#include "engine/services/GameSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sk {

std::string_view adKindName(AdKind kind) {
    switch (kind) {
    case AdKind::None:
        return "none";
    case AdKind::Interstitial:
        return "interstitial";
    case AdKind::Rewarded:
        return "rewarded";
    }
    return "none";
}

// Lives in the world it is attached to, so the service hears when that world goes and drops the
// overlay and the listeners that lived there.
class SimulatedAdService::WorldLink final : public Subsystem {
  public:
    explicit WorldLink(SimulatedAdService* service) : service_(service) {}
    ~WorldLink() override {
        // The pointer is null once the service has detached or gone first, and the world's end
        // then concerns nobody.
        if (service_)
            service_->worldGone();
    }
    SimulatedAdService* service_;
};

namespace {

// Above every other canvas: the ad covers the game and its dialogs.
constexpr int overlaySortOrder = 1000;
const Rgba backdrop(0.10f, 0.12f, 0.22f, 0.97f);
const Rgba card(0.98f, 0.78f, 0.20f, 1);
const Rgba ink(0.16f, 0.18f, 0.30f, 1);
const Rgba closeOn(0.92f, 0.30f, 0.30f, 1);
const Rgba closeOff(0.55f, 0.55f, 0.60f, 1);

// The pivot is the element's centre, so offset places its middle relative to the anchor. The close
// button, 140 wide and offset by -110 from the corner, keeps 110 - 70 = 40 units clear of each
// edge.
UIRect& element(World& world, const char* name, SceneNode& parent, Vec2 anchor, Vec2 offset, Vec2 size) {
    SceneNode& n = world.createNode(name, &parent);
    auto& rect = n.addComponent<UIRect>();
    rect.anchor = anchor;
    rect.pivot = Vec2(0.5f);
    rect.size = size;
    rect.setAnchoredPosition(offset);
    return rect;
}

UIText& text(World& world, const char* name, SceneNode& parent, Vec2 offset, Vec2 size, std::string value,
             float fontSize, Rgba color) {
    UIRect& rect = element(world, name, parent, Vec2(0.5f), offset, size);
    auto& t = rect.node().addComponent<UIText>();
    t.text = std::move(value);
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

} // namespace

// The device facts are borrowed and are read when initialisation finishes, so they must still
// exist then.
SimulatedAdService::SimulatedAdService(const DeviceFacts* device) : device_(device) {}

SimulatedAdService::~SimulatedAdService() {
    // The overlay's buttons call this service: they go first.
    removeOverlay();
    // Gives back the pause only if this service set it. The link is owned by the world and may
    // outlive the service, hence the cleared pointer below.
    holdWorld(false);
    if (link_)
        link_->service_ = nullptr;
}

// A load already queued keeps the failure choice it was asked with; failInitialise is read when
// initialisation finishes.
void SimulatedAdService::applySettings(const GameSettings& settings) {
    failInitialise = settings.adFailInitialise;
    failLoad = settings.adFailLoad;
    failShow = settings.adFailShow;
}

// Attaching the same world again changes nothing, so a running ad keeps its overlay. For another
// world the old one is let go first. The new link belongs to the world, and link_ merely observes
// it.
void SimulatedAdService::attach(World& world) {
    if (world_ == &world)
        return;
    detach();
    world_ = &world;
    auto link = std::make_unique<WorldLink>(this);
    link_ = link.get();
    world.addSubsystem(std::move(link));
}

void SimulatedAdService::detach() {
    // The overlay and the pause go while world_ is still set, since both steps do nothing without
    // it.
    removeOverlay();
    holdWorld(false);
    if (link_)
        link_->service_ = nullptr;
    link_ = nullptr;
    world_ = nullptr;
}

// Runs inside the link's destructor while the world is ending, so it only drops handles and never
// calls destroy or setPaused on that world. A finished initialisation and the shown counts carry
// over to the next world.
void SimulatedAdService::worldGone() {
    // Every listener was a game object of that world; none may be called any more.
    link_ = nullptr;
    world_ = nullptr;
    heldWorld_ = false;
    pending_.clear();
    initListeners_.clear();
    loadsWaitingForInit_.clear();
    showListener_ = nullptr;
    showing_ = AdKind::None;
    placement_.clear();
    overlay_.reset();
    closeButton_.reset();
    countdown_.reset();
    pressed_.reset();
}

bool SimulatedAdService::online() const {
    // Without device facts the service counts as online.
    return device_ ? device_->isOnline() : true;
}

// With a prefix "R-", the placement "R-coins" is rewarded and "level" is an interstitial. An empty
// prefix would match every name, so it is excluded and makes everything an interstitial.
AdKind SimulatedAdService::kindOf(std::string_view placement) const {
    return !rewardedPrefix.empty() && placement.substr(0, rewardedPrefix.size()) == rewardedPrefix
               ? AdKind::Rewarded
               : AdKind::Interstitial;
}

// None asks for the total. Both forms rely on the two ad kinds having the enumerator values 1 and
// 2.
int32_t SimulatedAdService::shownCount(AdKind kind) const {
    if (kind == AdKind::None)
        return shown_[1] + shown_[2];
    return shown_[size_t(kind)];
}

// Due times are on the service's own clock: 0.5 seconds asked at clock 12 is due at 12.5, and a
// negative delay counts as zero. The listener is stored only as the tag by which forget finds the
// entry.
void SimulatedAdService::later(float seconds, const void* listener, std::function<void()> call) {
    pending_.push_back(Pending{clock_ + double(std::max(seconds, 0.0f)), listener, std::move(call)});
}

namespace {

// A listener plays several roles through several bases; forget() names the whole object.
template <class L>
const void* objectOf(const L* listener) {
    // Casting to a void pointer yields the start of the complete object, so the load and show
    // bases of one object give the same key although their addresses differ. The cast reads the
    // object's type information, so the listener must still be alive.
    return listener ? dynamic_cast<const void*>(listener) : nullptr;
}

} // namespace

void SimulatedAdService::runDue() {
    // A callback may ask for more; those wait at least until the next tick, so one tick never loops.
    const double now = clock_;
    for (;;) {
        // Picks the earliest due entry, and the first queued on a tie: due times 2.0, 1.5, 1.5 run
        // as second, third, first.
        auto it = pending_.end();
        for (auto p = pending_.begin(); p != pending_.end(); ++p)
            if (p->due <= now && (it == pending_.end() || p->due < it->due))
                it = p;
        if (it == pending_.end())
            return;
        // The call is moved out and its entry erased before it runs, because a callback may queue
        // or forget entries and so invalidate the iterator. The search starts afresh after each
        // call for the same reason.
        std::function<void()> call = std::move(it->call);
        pending_.erase(it);
        call();
    }
}

void SimulatedAdService::tick(float realSeconds) {
    // A negative, infinite or NaN step counts as zero; a NaN added once would leave the clock NaN
    // for good.
    const float dt = std::isfinite(realSeconds) && realSeconds > 0 ? realSeconds : 0.0f;
    clock_ += dt;
    // Remembered before the touches are handled, because one of them may end the ad within this
    // tick.
    const bool covered = showing_ != AdKind::None;
    if (covered) {
        holdWorld(true);
        handleTouches();
    }
    // Tested again, since a touch may just have closed the ad.
    if (showing_ != AdKind::None) {
        remaining_ = std::max(0.0f, remaining_ - dt);
        // A rewarded ad ends by itself when its time is up, while an interstitial only becomes
        // closable. With 0.020 left, a step of 0.016 leaves 0.004 and the next one completes the
        // rewarded ad.
        if (showing_ == AdKind::Rewarded && remaining_ <= 0)
            endShow(AdShowCompletionState::Completed);
        else
            refreshOverlay();
    }
    // The frame's touches and keys were meant for the ad; once it has gone, the world running again in
    // this frame must not hand them to the game below.
    if (covered && showing_ == AdKind::None && world_)
        world_->input().endFrame();
    // Comes after the countdown, so an ad shown by one of these callbacks loses no time to the
    // tick that started it.
    runDue();
}

void SimulatedAdService::initialize(const std::string& gameId, bool /*testMode*/,
                                    AdInitializationListener* listener) {
    // Once initialised, a further call succeeds without looking at its game identifier.
    if (initialised_) {
        later(0, objectOf(listener), [listener] {
            if (listener)
                listener->OnInitializationComplete();
        });
        return;
    }
    if (gameId.empty()) {
        later(0, objectOf(listener), [listener] {
            if (listener)
                listener->OnInitializationFailed(AdInitializationError::InvalidArgument,
                                                 "no game identifier");
        });
        return;
    }
    // Calls made while initialising join the same run, and a listener given twice is told once.
    if (listener && std::find(initListeners_.begin(), initListeners_.end(), listener) == initListeners_.end())
        initListeners_.push_back(listener);
    if (initialising_)
        return;
    initialising_ = true;
    // Queued without a listener tag, so forgetting one listener cannot cancel the initialisation
    // others wait for.
    later(initialiseSeconds, nullptr, [this] { finishInitialise(); });
}

void SimulatedAdService::finishInitialise() {
    initialising_ = false;
    // Both lists are moved into locals before anyone is called, because a listener may call
    // initialize or load again and would otherwise change the vector being walked.
    std::vector<AdInitializationListener*> listeners = std::move(initListeners_);
    initListeners_.clear();
    auto loads = std::move(loadsWaitingForInit_);
    loadsWaitingForInit_.clear();

    AdInitializationError error = AdInitializationError::Unknown;
    std::string message;
    // The forced failure wins over a missing network. After either failure both flags are false,
    // so a new initialize starts another attempt.
    if (failInitialise) {
        error = AdInitializationError::InternalError;
        message = "initialisation failed (set to fail)";
    } else if (!online()) {
        error = AdInitializationError::NoNetwork;
        message = "no network connection";
    } else {
        initialised_ = true;
    }
    for (AdInitializationListener* l : listeners) {
        if (initialised_)
            l->OnInitializationComplete();
        else
            l->OnInitializationFailed(error, message);
    }
    // Loads asked for while initialising go on now, or fail with the initialisation.
    for (auto& [placement, l] : loads) {
        // A held-back load starts its full loadSeconds only now: if initialising took 0.5 and
        // loading takes 1, a load asked at the start answers at about 1.5. The listener is not
        // null here, since load drops null ones before listing them.
        if (initialised_)
            load(placement, l);
        else
            later(0, objectOf(l), [l = l, placement = placement] {
                l->OnAdFailedToLoad(placement, AdLoadError::NotInitialized, "the service is not initialised");
            });
    }
}

// With no listener there is nobody to answer, so the request is dropped.
void SimulatedAdService::load(const std::string& placement, AdLoadListener* listener) {
    if (!listener)
        return;
    // Tested before the plain "not initialised" case, so that a load asked for early waits instead
    // of failing.
    if (!initialised_ && initialising_) {
        loadsWaitingForInit_.emplace_back(placement, listener);
        return;
    }
    if (!initialised_) {
        later(0, objectOf(listener), [listener, placement] {
            listener->OnAdFailedToLoad(placement, AdLoadError::NotInitialized,
                                       "the service is not initialised");
        });
        return;
    }
    if (placement.empty()) {
        later(0, objectOf(listener), [listener, placement] {
            listener->OnAdFailedToLoad(placement, AdLoadError::InvalidArgument, "no placement");
        });
        return;
    }
    // Captured when asked, so changing failLoad later does not alter a load under way.
    const bool fails = failLoad;
    later(loadSeconds, objectOf(listener), [listener, placement, fails] {
        if (fails)
            listener->OnAdFailedToLoad(placement, AdLoadError::NoFill, "no ad to show (set to fail)");
        else
            listener->OnAdLoaded(placement);
    });
}

// Whether the placement was loaded before is not checked. Refusals are queued and leave an ad
// already on screen untouched. Without a world the ad has no overlay or pause but still counts
// down.
void SimulatedAdService::show(const std::string& placement, AdShowListener* listener) {
    const auto failLater = [this, listener, placement](AdShowError error, std::string message) {
        later(0, objectOf(listener), [listener, placement, error, message = std::move(message)] {
            if (listener)
                listener->OnShowFailure(placement, error, message);
        });
    };
    if (!initialised_)
        return failLater(AdShowError::NotInitialized, "the service is not initialised");
    if (placement.empty())
        return failLater(AdShowError::NotReady, "no placement");
    if (showing_ != AdKind::None)
        return failLater(AdShowError::AlreadyShowing, "an ad is already on screen");
    if (failShow)
        return failLater(AdShowError::InternalError, "the ad could not be shown (set to fail)");

    // The kind and the remaining time must be set before buildOverlay, which takes its message,
    // countdown and button state from them.
    showing_ = kindOf(placement);
    placement_ = placement;
    showListener_ = listener;
    remaining_ = showing_ == AdKind::Rewarded ? rewardedSeconds : interstitialWaitSeconds;
    // A show counts from its start, even if it is later skipped or fails; a refused one does not
    // count.
    ++shown_[size_t(showing_)];
    buildOverlay();
    holdWorld(true);
    later(0, objectOf(listener), [listener, placement] {
        if (listener)
            listener->OnShowStart(placement);
    });
}

// Takes the address of the complete object, as objectOf computes it, and must be called while that
// object is alive. An ad on screen keeps running and keeps the world held; its result simply goes
// to nobody.
void SimulatedAdService::forget(const void* listener) {
    if (!listener)
        return;
    std::erase_if(pending_, [listener](const Pending& p) { return p.listener == listener; });
    std::erase_if(initListeners_,
                  [listener](const AdInitializationListener* l) { return objectOf(l) == listener; });
    std::erase_if(loadsWaitingForInit_,
                  [listener](const auto& entry) { return objectOf(entry.second) == listener; });
    if (objectOf(showListener_) == listener)
        showListener_ = nullptr;
}

void SimulatedAdService::endShow(AdShowCompletionState state) {
    if (showing_ == AdKind::None)
        return;
    AdShowListener* listener = showListener_;
    // Copied because placement_ is cleared before the listener is told. With the state reset, the
    // overlay gone and the pause released first, the listener may call show again from its
    // callback.
    const std::string placement = placement_;
    showing_ = AdKind::None;
    placement_.clear();
    showListener_ = nullptr;
    remaining_ = 0;
    removeOverlay();
    holdWorld(false);
    // Delivered now: the ad has gone, and the game goes on from its result.
    if (listener)
        listener->OnShowComplete(placement, state);
}

// Follows the same order as endShow, but reports an error in place of a completion state.
void SimulatedAdService::endShowFailed(AdShowError error, const std::string& message) {
    if (showing_ == AdKind::None)
        return;
    AdShowListener* listener = showListener_;
    const std::string placement = placement_;
    showing_ = AdKind::None;
    placement_.clear();
    showListener_ = nullptr;
    remaining_ = 0;
    removeOverlay();
    holdWorld(false);
    if (listener)
        listener->OnShowFailure(placement, error, message);
}

// Ends the ad as fully watched however much time is left, interstitials included.
bool SimulatedAdService::complete() {
    if (showing_ == AdKind::None)
        return false;
    endShow(AdShowCompletionState::Completed);
    return true;
}

bool SimulatedAdService::skip() {
    if (showing_ == AdKind::None)
        return false;
    endShow(AdShowCompletionState::Skipped);
    return true;
}

bool SimulatedAdService::fail() {
    if (showing_ == AdKind::None)
        return false;
    endShowFailed(AdShowError::PlayerError, "the ad stopped playing");
    return true;
}

// With 3.2 seconds left, a rewarded ad closes as Skipped, while an interstitial refuses and stays.
// At zero either one closes as Completed.
bool SimulatedAdService::close() {
    if (showing_ == AdKind::Rewarded) {
        endShow(remaining_ <= 0 ? AdShowCompletionState::Completed : AdShowCompletionState::Skipped);
        return true;
    }
    if (showing_ == AdKind::Interstitial && remaining_ <= 0) {
        endShow(AdShowCompletionState::Completed);
        return true;
    }
    return false;
}

// A click leaves the ad on screen, and the result is true even when no listener is there to hear
// it.
bool SimulatedAdService::click() {
    if (showing_ == AdKind::None)
        return false;
    if (AdShowListener* listener = showListener_)
        listener->OnShowClick(placement_);
    return true;
}

void SimulatedAdService::holdWorld(bool hold) {
    if (!world_)
        return;
    if (hold) {
        // Re-asserted each tick: a window regaining focus must not start the game under the ad.
        if (!world_->paused()) {
            // heldWorld_ marks the pause as this service's own. If the game was already paused
            // when the ad opened, the flag stays false and the release leaves the game paused.
            world_->setPaused(true);
            heldWorld_ = true;
        }
    } else if (heldWorld_) {
        world_->setPaused(false);
        heldWorld_ = false;
    }
}

SceneNode* SimulatedAdService::overlay() const {
    // The node belongs to the world, so a handle whose node has been destroyed reads as null.
    return overlay_.alive() ? overlay_.get() : nullptr;
}

SceneNode* SimulatedAdService::closeButton() const {
    return closeButton_.alive() ? closeButton_.get() : nullptr;
}

std::string SimulatedAdService::countdownText() const {
    if (showing_ == AdKind::None)
        return "";
    // Rounded up so that 4.2 reads as 5 and 0.004 as 1: zero is not shown while time is left. An
    // interstitial's text turns empty once it can be closed.
    const int seconds = int(std::ceil(remaining_));
    if (showing_ == AdKind::Rewarded)
        return "Reward in " + std::to_string(seconds);
    return seconds > 0 ? "Close in " + std::to_string(seconds) : "";
}

void SimulatedAdService::buildOverlay() {
    if (!world_)
        return;
    World& world = *world_;
    SceneNode& root = world.createNode("AdOverlay");
    auto& canvas = root.addComponent<Canvas>();
    canvas.sortOrder = overlaySortOrder;

    SceneNode& backNode = world.createNode("Backdrop", &root);
    auto& backRect = backNode.addComponent<UIRect>();
    backRect.stretch = true;
    auto& back = backNode.addComponent<UIImage>();
    back.color = backdrop;
    back.blocksTouches = true;
    // A tap on the ad itself counts as a click on it.
    backNode.addComponent<UIButton>().onClick = [this] { click(); };

    UIRect& cardRect = element(world, "Card", root, Vec2(0.5f), Vec2(0, 80), Vec2(860, 900));
    auto& cardImage = cardRect.node().addComponent<UIImage>();
    cardImage.color = card;
    cardImage.cornerRadius = 60;
    const bool rewarded = showing_ == AdKind::Rewarded;
    text(world, "Title", cardRect.node(), Vec2(0, 260), Vec2(800, 120), "House ad", 84, ink);
    text(world, "Message", cardRect.node(), Vec2(0, 80), Vec2(800, 200),
         rewarded ? "Watch to the end for your reward" : "Thanks for keeping the restroom running", 48, ink);
    // Starts empty; the refreshOverlay call at the end fills it in.
    countdown_ = text(world, "Countdown", cardRect.node(), Vec2(0, -160), Vec2(800, 100), "", 64, ink);

    UIRect& closeRect = element(world, "CloseButton", root, Vec2(1, 1), Vec2(-110, -110), Vec2(140, 140));
    auto& closeImage = closeRect.node().addComponent<UIImage>();
    closeImage.cornerRadius = 70;
    text(world, "Text", closeRect.node(), Vec2(0), Vec2(120, 120), "X", 72, Rgba(1));
    closeRect.node().addComponent<UIButton>().onClick = [this] { close(); };

    // The handles are set before refreshOverlay, which finds its nodes through them.
    overlay_ = &root;
    closeButton_ = &closeRect.node();
    pressed_.reset();
    refreshOverlay();
}

void SimulatedAdService::refreshOverlay() {
    SceneNode* root = overlay();
    if (!root)
        return;
    // Laid out here so that the hit test in handleTouches meets current positions.
    if (auto* canvas = root->getComponent<Canvas>())
        canvas->layout();
    if (UIText* t = countdown_.get())
        t->text = countdownText();
    if (SceneNode* closeNode = closeButton()) {
        // Mirrors the rule in close: a rewarded ad can be left at any time, an interstitial only
        // after its wait.
        const bool canClose = showing_ == AdKind::Rewarded || remaining_ <= 0;
        if (auto* b = closeNode->getComponent<UIButton>())
            b->interactable = canClose;
        if (auto* i = closeNode->getComponent<UIImage>())
            i->color = canClose ? closeOn : closeOff;
    }
}

// The handles are reset even when there is no overlay or no world, so a repeated call is harmless.
void SimulatedAdService::removeOverlay() {
    if (SceneNode* root = overlay(); root && world_)
        world_->destroy(*root);
    overlay_.reset();
    closeButton_.reset();
    countdown_.reset();
    pressed_.reset();
}

void SimulatedAdService::handleTouches() {
    if (!world_ || !overlay())
        return;
    // The paused world hands its touches to nobody: the overlay takes them here, press then release on
    // the same button, as the UI does for a running world.
    refreshOverlay();
    // A local copy, because a click below runs listener code while the events are being walked.
    const auto events = world_->input().pointerEvents();
    for (const auto& e : events) {
        // An earlier event may have ended the ad; the remaining ones are then dropped.
        if (showing_ == AdKind::None)
            return;
        SceneNode* hit = world_->ui().hitTest(e.position);
        if (e.down) {
            pressed_ = hit;
        } else {
            // The press is used up by any release. Pressing the close button and releasing over
            // the backdrop clicks neither, because the two hits differ. A pressed node destroyed
            // meanwhile counts as no press.
            SceneNode* pressed = pressed_.alive() ? pressed_.get() : nullptr;
            pressed_.reset();
            if (hit && hit == pressed)
                if (auto* b = hit->getComponent<UIButton>())
                    b->click();
        }
    }
}

} // namespace sk
