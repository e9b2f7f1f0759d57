#include "customers/PersonPC.h"

#include "common/KVCatch.h"
#include "customers/CustomerLevel.h"
#include "customers/PersonTypePC.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/scene/Animator.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "fixtures/WaitPointPC.h"
#include "presentation/PanelGame.h"

#include <algorithm>
#include <utility>

namespace sk {

void PersonPC::firstSetting(CustomerLevel& level_, PersonProperties personProperties_,
                            float waiting_waitPoint_, float waiting_Toilet_) {
    level = Ref<CustomerLevel>(&level_);
    node().setActive(false);
    if (!roomKept_)
        keepRoomForPlay(level_);
    personProperties = std::move(personProperties_);
    waiting_waitPoint = waiting_waitPoint_;
    waiting_Toilet = waiting_Toilet_;

    if (PanelGame* panel = panelGame(); panel && panel->sampleBubble) {
        if (!reuseBubble(*panel->sampleBubble, panel->parentBuble.get())) {
            SceneNode& made = world().instantiate(*panel->sampleBubble, panel->parentBuble.get());
            made.setActive(false);
            bubble = Ref<SceneNode>(&made);
        }
    } else {
        Log::warn("bubble template yok: " + node().name());
    }

    // A template with fewer variants than the five looks still gets a valid pick.
    const int variants = int(std::min<size_t>(personTypePCs.size(), 5));
    personTypeIndex = variants > 0 ? world().random().range(0, variants) : 0;
    for (const auto& variant : personTypePCs)
        if (PersonTypePC* v = variant.get()) {
            v->node().setActive(false);
            // The body's own material copies now, so the red tint of a later visit in this look
            // copies nothing mid-play.
            if (SceneNode* mesh = v->node().find(v->node().name()))
                if (auto* renderer = mesh->getComponent<MeshRenderer>())
                    renderer->instanceMaterials();
        }
    if (variants > 0) {
        if (PersonTypePC* chosen = personTypePCs[size_t(personTypeIndex)].get()) {
            currentPersonTypePC = Ref<PersonTypePC>(chosen);
            SceneNode& look = chosen->node();
            animator = Ref<Animator>(look.getComponent<Animator>());
            avatar = Ref<SceneNode>(&look);
            SceneNode* mesh = look.find(look.name());
            skinnedMeshRenderer = Ref<MeshRenderer>(mesh ? mesh->getComponent<MeshRenderer>() : nullptr);
            look.setActive(true);
        }
    }
    isAdsOpen = false;
    isStop = false;
    if (bubblePoint && avatar)
        bubblePoint->setParent(avatar.get(), true);
}

void PersonPC::keepRoomForPlay(const CustomerLevel& level_) {
    roomKept_ = true;
    // Three path points per way point; the walk to a stall passes one point per row and seven more.
    const size_t wayPoints_ = level_.walkRowCount() + 8;
    bodyPath_.reserve(3 * wayPoints_);
    lookPath_.reserve(3 * wayPoints_);
    exitPath_.reserve(wayPoints_);
    logLine_.reserve(64);
    // At each visit the bubble anchor moves under the look picked for it. Moving it under every look
    // once now leaves room for it in each, so later visits find the place already there.
    if (SceneNode* anchor = bubblePoint.get(); anchor && anchor->parent()) {
        SceneNode* home = anchor->parent();
        const int index = anchor->siblingIndex();
        for (const auto& variant : personTypePCs)
            if (PersonTypePC* v = variant.get())
                anchor->setParent(&v->node(), false);
        anchor->setParent(home, false);
        anchor->setSiblingIndex(size_t(std::max(0, index)));
    }
}

void PersonPC::walkStartPoint(WaitPointPC* waitPointPC_, int32_t index) {
    switch (index) {
    case 0: {
        connectedWaitPointPC = Ref<WaitPointPC>(waitPointPC_);
        if (!waitPointPC_ || !waitPointPC_->pointPerson) {
            Log::warn("walkStartPoint: spot missing " + std::to_string(index));
            return;
        }
        const Vec3 spot = waitPointPC_->pointPerson->position();
        const float y = node().position().y;
        const Vec3 start(spot.x, y, spot.z - 10);
        node().setPosition(start);
        node().setActive(true);
        waitPointPC_->isFull = true;
        personMode = EnumPersonMode::WaitingToStart;
        const Vec3 path[] = {start, Vec3(spot.x, y, spot.z)};
        walkAlong(path, false);
        showBubble();
        break;
    }
    case 1:
        if (CustomerLevel* lv = level.get())
            lv->countArrival();
        isWaitingAnimation = true;
        waiting_waitPoint1 = waiting_waitPoint / 3;
        waiting_waitPoint2 = waiting_waitPoint;
        break;
    case 2:
        if (waitPointPC_)
            waitPointPC_->animationPercentStart(waiting_waitPoint / 3 * 2 - 0.5f);
        break;
    case 3:
        isWaitingAnimation = false;
        walkStartPoint(waitPointPC_, 5);
        break;
    case 5: {
        personMode = EnumPersonMode::FinishWalking;
        if (waitPointPC_) {
            waitPointPC_->animationPercentEnd();
            waitPointPC_->connectedPersonPC = {};
            waitPointPC_->isFull = false;
            waitPointPC_->isReadyClick = false;
            CustomerLevel* lv = level.get();
            if (lv && lv->selectedSpot() == waitPointPC_) {
                lv->selectSpot(nullptr);
                waitPointPC_->unSelect();
            }
        }
        const Vec3 here = node().position();
        const Vec3 path[] = {here, here - Vec3(0, 0, 10)};
        walkAlong(path, true);
        showBubbleEnd(false);
        break;
    }
    case 6: {
        personMode = EnumPersonMode::FinishWalking;
        // Sent away by the level's end: its patience must not run out on the way and turn it round.
        isWaitingAnimation = false;
        const Vec3 here = node().position();
        const CustomerLevel* lv = level.get();
        const SceneNode* exits = lv ? lv->exitPoints() : nullptr;
        const float exitZ = exits ? exits->position().z : here.z;
        const Vec3 path[] = {here, Vec3(here.x, here.y, exitZ)};
        walkAlong(path, false);
        // One still walking onto its spot may be inside the exit volume it set out from, where no
        // enter comes: the end of this walk is its exit then. The volume, when it takes the customer
        // first, ends the walk without this call.
        if (kvSequence1) {
            const Ref<PersonPC> self(this);
            kvSequence1->appendCallback([self] {
                // Not from inside the walk that is running: the level's taking ends this customer's tweens.
                if (PersonPC* person = self.get())
                    person->world().scheduler().callAfter(*person, 0, [self] {
                        PersonPC* p = self.get();
                        CustomerLevel* lv = p ? p->level.get() : nullptr;
                        if (lv && p->personMode == EnumPersonMode::FinishWalking)
                            lv->reachedExit(*p);
                    });
            });
        }
        showBubbleEnd(true);
        break;
    }
    default:
        break;
    }
}

void PersonPC::walkToToilet(std::vector<Vec3> vectors, ToiletPC& /*toilet_*/,
                            std::vector<Vec3> vectorsExit_) {
    personMode = EnumPersonMode::WalkingToToilet;
    vectorsExit = std::move(vectorsExit_);
    walked(std::move(vectors), false);
}

void PersonPC::stopPerson(EnumPersonMode enumPersonMode_) {
    if (enumPersonMode_ != EnumPersonMode::WaitingToStart)
        return;
    if (kvSequence1)
        kvSequence1->kill();
    if (kvSequence2)
        kvSequence2->kill();
    WaitPointPC* spot = connectedWaitPointPC.get();
    if (!spot || !spot->pointPerson) {
        Log::warn("stopPerson: spot missing " + node().name());
        return;
    }
    const Vec3 standing = spot->pointPerson->position();
    const Vec3 target(standing.x, node().position().y, standing.z);
    spot->connectedPersonPC = Ref<PersonPC>(this);
    spot->isReadyClick = true;
    // Both tweens belong to this customer's node, so they die with it.
    Tweens::move(node(), target, 0.5f)->onComplete([this] {
        if (Animator* a = animator.get())
            a->setBool("isWalk", false);
        Tweens::rotate(node(), Vec3(15, 0, 0), 0.2f);
    });
    Tweens::rotate(node(), Vec3(15, 0, 0), 0.5f);
    isPlay = false;
    walkStartPoint(spot, 1);
}

void PersonPC::stopAnimation() {
    if (kvSequence1)
        kvSequence1->kill();
    if (kvSequence2)
        kvSequence2->kill();
}

void PersonPC::destroyPerson() {
    stopAnimation();
    if (kvSequence_wait)
        kvSequence_wait->kill();
    // The bubble is destroyed and its reference cleared here, so onDestroy does not destroy it a
    // second time, and isBubble turned off keeps update from placing it.
    if (SceneNode* b = bubble.get())
        world().destroy(*b);
    bubble = {};
    isBubble = false;
    stopFade();
}

void PersonPC::retire() {
    stopAnimation();
    if (kvSequence_wait)
        kvSequence_wait->kill();
    stopFade();
    isBubble = false;
    if (SceneNode* b = bubble.get(); b && !b->isDestroyed()) {
        b->setActive(false);
        world().recycle(*b);
    }
    SceneNode& self = node();
    self.setActive(false);
    // Out from under the stall it sat in.
    if (CustomerLevel* lv = level.get(); lv && self.parent() != &lv->node())
        self.setParent(&lv->node(), false);
    world().recycle(self, {this});
    // The parts built with the customer point at it under its new handle.
    for (const auto& variant : personTypePCs)
        if (PersonTypePC* v = variant.get())
            v->person = Ref<PersonPC>(this);
    for (size_t i = 0; i < self.childCount(); ++i)
        if (KVCatch* c = self.child(i)->getComponent<KVCatch>(); c && !c->catchReceiver)
            c->catchReceiver = Ref<KV_CatchReceiver>(static_cast<KV_CatchReceiver*>(this));
}

namespace {

// A node and its subtree set back to the template's activity, placement and the state of the parts
// play changes (animator, tint, pose), pairwise by child index.
void restoreParts(SceneNode& copy, const SceneNode& original) {
    copy.setActive(original.activeSelf());
    copy.setLocalPosition(original.localPosition());
    copy.setLocalRotation(original.localRotation());
    copy.setLocalScale(original.localScale());
    if (auto* a = copy.getComponent<Animator>())
        if (const auto* t = original.getComponent<Animator>()) {
            for (const auto& [name, on] : t->parameters())
                a->setBool(name, on);
            a->speed = t->speed;
        }
    if (auto* r = copy.getComponent<MeshRenderer>())
        if (const auto* t = original.getComponent<MeshRenderer>())
            for (size_t i = 0; i < r->materials.size() && i < t->materials.size(); ++i)
                if (r->materials[i] && t->materials[i] && r->materials[i] != t->materials[i])
                    r->materials[i]->color = t->materials[i]->color;
    if (auto* p = copy.getComponent<PersonTypePC>())
        p->resetPose();
    const size_t n = std::min(copy.childCount(), original.childCount());
    for (size_t i = 0; i < n; ++i)
        restoreParts(*copy.child(i), *original.child(i));
}

} // namespace

void PersonPC::resetLike(const PersonPC& sample) {
    SceneNode& self = node();
    const SceneNode& t = sample.node();
    // Last among the level's children, as a new copy would be.
    if (SceneNode* parent = self.parent())
        self.setSiblingIndex(parent->childCount() - 1);
    // The bubble anchor back from the look it followed to its place in the template.
    if (SceneNode* anchor = bubblePoint.get(); anchor && anchor->parent() != &self) {
        anchor->setParent(&self, false);
        if (const SceneNode* original = sample.bubblePoint.get())
            anchor->setSiblingIndex(size_t(std::max(0, original->siblingIndex())));
    }
    self.setName(t.name());
    self.setTag(t.tag());
    restoreParts(self, t);

    level = {};
    wayPoints.clear();
    connectedWaitPointPC = {};
    isBubble = false;
    personProperties = PersonProperties();
    personMode = EnumPersonMode::Blank;
    currentPersonTypePC = {};
    personTypeIndex = 0;
    animator = {};
    avatar = {};
    skinnedMeshRenderer = {};
    connectedToilet = {};
    waiting_waitPoint = waiting_Toilet = waiting_waitPoint1 = waiting_waitPoint2 = 0;
    isAdsOpen = isStop = isLook = isPlay = isWaitingAnimation = false;
    vectorsExit.clear();
    kvSequence1 = kvSequence2 = kvSequence_wait = nullptr;
    bubblefark = Vec2(0, 0);
    fadeRoutine_ = 0;
    fade_ = Fade{};
    sitSeat_ = {};
    lookedBodyStamp_ = lookedTargetStamp_ = 0;
}

void PersonPC::onDestroy() {
    // The bubble lives under the HUD, not under this node: a customer destroyed with its level (without
    // destroyPerson) must not leave its bubble behind.
    if (SceneNode* b = bubble.get(); b && !b->isDestroyed())
        world().destroy(*b);
    bubble = {};
}

void PersonPC::update(float /*dt*/) {
    if (isLook) {
        SceneNode* body = avatar.get();
        SceneNode* target = oncuObje.get();
        if (body && target) {
            // Reading the positions brings both up to date, so any later change to either (or to a
            // parent) gives it a new stamp. With both stamps as after the last turn, the turn would
            // give the rotation the body already has.
            const Vec3 t = target->position();
            const Vec3 b = body->position();
            if (body->transformStamp() != lookedBodyStamp_ ||
                target->transformStamp() != lookedTargetStamp_) {
                body->lookAt(Vec3(t.x, b.y, t.z));
                (void)body->position();
                lookedBodyStamp_ = body->transformStamp();
                lookedTargetStamp_ = target->transformStamp();
            }
        }
    }
    if (isBubble)
        placeBubble();
}

void PersonPC::fixedUpdate(float dt) {
    // isStop freezes both timers where they are; they go on from there once it is cleared.
    if (!isWaitingAnimation || isStop)
        return;
    waiting_waitPoint1 -= dt;
    waiting_waitPoint2 -= dt;
    if (waiting_waitPoint1 <= 0) {
        // Far beyond the give-up time, so the indicator starts only once.
        waiting_waitPoint1 = waiting_waitPoint * 10;
        walkStartPoint(connectedWaitPointPC.get(), 2);
    }
    if (waiting_waitPoint2 <= 0)
        walkStartPoint(connectedWaitPointPC.get(), 3);
}

void PersonPC::stopWaiting() {
    if (kvSequence_wait)
        kvSequence_wait->kill();
    isWaitingAnimation = false;
}

void PersonPC::stopTimers() {
    if (SceneNode* timer = emptyNode.get())
        world().tweens().killTarget(*timer);
    for (const TweenSequencePtr* sequence : {&kvSequence1, &kvSequence2, &kvSequence_wait})
        if (*sequence)
            (*sequence)->kill();
}

void PersonPC::freezePatience() {
    if (SceneNode* timer = emptyObject.get())
        world().tweens().killTarget(*timer);
    isWaitingAnimation = false;
}

void PersonPC::showAdUnlocked() {
    isAdsOpen = true;
    if (SceneNode* b = bubble.get()) {
        if (SceneNode* locked = b->find("Ads/Ads1"))
            locked->setActive(false);
        if (SceneNode* unlocked = b->find("Ads/Ads2"))
            unlocked->setActive(true);
    }
}

PanelGame* PersonPC::panelGame() const {
    const CustomerLevel* lv = level.get();
    return lv ? lv->gamePanel() : nullptr;
}

} // namespace sk
