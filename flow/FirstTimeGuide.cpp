#include "flow/FirstTimeGuide.h"

#include "common/PersonProperties.h"
#include "engine/core/World.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Camera.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/PrefStore.h"
#include "engine/ui/UIRect.h"
#include "fixtures/FixtureCustomer.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

// How far the finger bobs above the point, in the HUD's reference pixels, and how often.
constexpr float bobHeight = 34;
constexpr float bobPerSecond = 1.4f;

bool forSaleWithMoney(int32_t state, int32_t kind) {
    return state == 1 && (kind == 1 || kind == 3);
}

} // namespace

MainControl* FirstTimeGuide::mainControl() const {
    return node().getComponent<MainControl>();
}

PrefStore* FirstTimeGuide::store() const {
    const MainControl* mc = mainControl();
    return mc && mc->services ? mc->services->store.get() : nullptr;
}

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

void FirstTimeGuide::advanceTo(Step next) {
    if (int32_t(next) <= int32_t(step_))
        return;
    step_ = next;
    // Stored at once, so a level closed now resumes on the next step.
    if (PrefStore* s = store())
        s->setInt(storeKey, int32_t(step_));
}

std::optional<Vec2> FirstTimeGuide::aimAt(const SceneNode& element, const char* path) const {
    const SceneNode* n = element.find(path);
    const auto* volume = n ? n->getComponent<TriggerVolume>() : nullptr;
    const Camera* camera = world().mainCamera();
    if (!volume || !volume->isActiveAndEnabled() || !camera)
        return std::nullopt;
    const Vec3 p = camera->worldToScreenPoint(volume->worldShape().center);
    const Vec2 screen = world().viewportSize();
    if (!(p.z > 0) || p.x < 0 || p.y < 0 || p.x > screen.x || p.y > screen.y)
        return std::nullopt;
    return Vec2(p.x, p.y);
}

std::optional<Vec2> FirstTimeGuide::readySpot(const LevelPC& level) const {
    for (const Ref<WaitPointPC>& ref : level.state().waitPointPCsList)
        if (const WaitPointPC* spot = ref.get(); spot && spot->isReadyClick && spot->connectedPersonPC)
            if (auto p = aimAt(spot->node(), "Open/Click"))
                return p;
    return std::nullopt;
}

std::optional<Vec2> FirstTimeGuide::stallForSelected(const LevelPC& level) const {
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

std::optional<Vec2> FirstTimeGuide::affordablePrice(const LevelPC& level) const {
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
    const bool bought = openElements_ >= 0 && open > openElements_;
    openElements_ = open;
    return bought;
}

void FirstTimeGuide::place(std::optional<Vec2> target) {
    pointedAt_ = target;
    SceneNode* h = hand.get();
    if (!h)
        return;
    if (h->activeSelf() != bool(target))
        h->setActive(bool(target));
    if (!target)
        return;
    h->setPosition(Vec3(target->x, target->y, h->position().z));
    const float phase = clock_ * bobPerSecond * 6.2832f;
    if (SceneNode* f = finger.get())
        if (auto* rect = f->getComponent<UIRect>())
            rect->setAnchoredPosition(Vec2(0, bobHeight * (0.5f + 0.5f * std::sin(phase))));
    if (SceneNode* r = ring.get()) {
        // The ring widens as the finger comes down.
        const float s = 0.75f + 0.35f * (0.5f - 0.5f * std::sin(phase));
        r->setLocalScale(Vec3(s, s, 1));
    }
}

void FirstTimeGuide::update(float dt) {
    clock_ += dt;
    if (!loaded_) {
        const PrefStore* s = store();
        if (!s)
            return;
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
        if (done())
            if (SceneNode* h = hint.get(); h && h->activeSelf())
                h->setActive(false);
        return;
    }
    if (watched_.get() != level) {
        watched_ = Ref<LevelPC>(level);
        stallsFull_.clear();
        openElements_ = -1;
    }
    const bool sent = sentSinceLastFrame(*level);
    const bool bought = boughtSinceLastFrame(*level);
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
    case Step::Done:
        running_ = false;
        place(std::nullopt);
        break;
    }
}

} // namespace sk
