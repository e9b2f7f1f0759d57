// Walking, sitting in the stall, the use timer, the red fade and the way out.
#include "customers/PersonPC.h"

#include "common/FloatText.h"
#include "common/KvFunc.h"
#include "customers/CustomerLevel.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/scene/Animator.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/tween/Tweens.h"
#include "fixtures/ToiletPC.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace sk {

namespace {

constexpr float walkAnimationSpeed = 2.236068f;

} // namespace

void PersonPC::walkAlong(std::span<const Vec3> wayPoints_, bool walksExit) {
    isLook = true;
    if (Animator* a = animator.get()) {
        a->setBool("isSit", false);
        a->setBool("isWalk", true);
    }
    isPlay = false;

    std::vector<Vec3>& body = bodyPath_;
    std::vector<Vec3>& look = lookPath_;
    body.clear();
    look.clear();
    for (size_t i = 0; i < wayPoints_.size(); ++i) {
        Vec3 ahead = wayPoints_[i];
        // On the way to a spot or a stall the look target leads one unit further in z at both ends,
        // so the customer faces forward when it arrives.
        if (!walksExit && (i == 0 || i + 1 == wayPoints_.size()))
            ahead.z += 1;
        for (int k = 0; k < 3; ++k) {
            body.push_back(wayPoints_[i]);
            look.push_back(walksExit ? wayPoints_[i] : ahead);
        }
    }

    // The duration grows with the square root of the summed distances from where the customer stands
    // to every way point (not with the path's length).
    const Vec3 here = node().position();
    float sum = 0;
    for (const Vec3& p : wayPoints_)
        sum += glm::length(p - here);
    const float seconds = std::sqrt(sum);

    if (Animator* a = animator.get())
        a->speed = walkAnimationSpeed;
    if (oncuObje && avatar)
        oncuObje->setLocalPosition(avatar->localPosition());

    stopAnimation();
    if (body.empty())
        return;
    kvSequence1 = Tweens::sequence(node());
    auto bodyWalk = Tweens::movePathAlong(node(), body, seconds);
    bodyWalk->setDelay(0.1f);
    kvSequence1->append(bodyWalk);
    if (SceneNode* target = oncuObje.get()) {
        kvSequence2 = Tweens::sequence(*target);
        kvSequence2->append(Tweens::movePathAlong(*target, look, seconds));
    }
}

void PersonPC::sitToToilet(ToiletPC& toilet) {
    closeBubble(true);
    personMode = EnumPersonMode::ToiletSit;
    connectedToilet = Ref<ToiletPC>(&toilet);
    isLook = false;
    stopAnimation();

    node().setParent(&toilet.node(), true);

    const CustomerLevel* lv = level.get();
    const float m = lv && lv->walkSpeed() > 0 ? lv->walkSpeed() : 2.0f;
    const float useTime = waiting_Toilet;
    SceneNode* seat = toilet.pointPersonSit.get();
    const Vec3 seatPos = seat ? seat->position() : node().position();
    sitSeat_ = Ref<SceneNode>(seat);
    sitSpeed_ = m;
    sitUseTime_ = useTime;

    // Every tween here belongs to this customer's node (or its emptyNode), so destroying the customer,
    // or the level under it, ends them without a call back.
    Tweens::move(node(), Vec3(seatPos.x, node().position().y, seatPos.z), 0.8f / m)->onComplete([this] {
        const float m = sitSpeed_;
        if (SceneNode* body = avatar.get())
            body->setLocalPosition(Vec3(0));
        if (Animator* a = animator.get()) {
            a->setBool("isWalk", false);
            a->setBool("isSit", true);
        }
        const Vec3 full = sitSeat_ ? sitSeat_->position() : node().position();
        Tweens::move(node(), full, 0.2f / m)->setDelay(1.9f / m);
        Tweens::rotate(node(), Vec3(0, 180, 0), 0.3f);
        enumeratorPersonAnimation(sitUseTime_ - 1);
    });

    if (SceneNode* timer = emptyNode.get()) {
        Tweens::moveY(*timer, 0, useTime)->onComplete([this] {
            walk_ToiletToExit();
            const CustomerLevel* l = level.get();
            if (!l)
                return;
            const float estimate =
                l->useTimeFixed() + 2.1f / l->walkSpeed() + l->useTimeBase() / l->walkSpeed() * 0.5f;
            logLine_.assign("ne kadar sürecek33 :").append(floatText(estimate));
            Log::write(logLine_);
        });
    } else {
        Log::warn("emptyNode yok: " + node().name());
    }
}

void PersonPC::enumeratorPersonAnimation(float wait) {
    stopFade();
    fade_ = Fade{};
    Fade* fade = &fade_;
    fade->halfSeconds = wait * 0.5f;
    fade->color = KvFunc::stringToColor("FF0000");

    // The routine belongs to this component, so it stops with the customer; one runs at a time, so the
    // state can live in the component.
    fadeRoutine_ = world().scheduler().startRoutine(*this, [this] {
        Fade* fade = &fade_;
        const float dt = world().time().deltaTime;
        if (!fade->secondHalf) {
            if (fade->elapsed < fade->halfSeconds) {
                fade->elapsed += dt;
                return true;
            }
            fade->elapsed = 0;
            fade->secondHalf = true;
            if (ToiletPC* toilet = connectedToilet.get())
                if (SceneNode* gas = toilet->gasAnimation.get()) {
                    gas->setActive(true);
                    if (auto* effect = gas->getComponent<ParticleEffect>())
                        effect->play(true);
                    else if (auto* inner = gas->getComponentInChildren<ParticleEffect>())
                        inner->play(true);
                }
        }
        if (fade->elapsed >= fade->halfSeconds)
            return false;
        fade->elapsed += dt;
        // This renderer's own copies, so the other customers sharing the template's materials stay as
        // they are.
        if (MeshRenderer* renderer = skinnedMeshRenderer.get()) {
            // Made the renderer's own copies at the first step; they stay its own for the rest.
            if (!fade->ownMaterials) {
                renderer->instanceMaterials();
                fade->ownMaterials = true;
            }
            auto& materials = renderer->materials;
            if (materials.size() > 1 && materials[1])
                materials[1]->color = Rgba(fade->color.r, fade->color.g, fade->color.b, fade->opacity);
        }
        fade->opacity = (1 - fade->elapsed / fade->halfSeconds) * 0.5f;
        return true;
    });
}

void PersonPC::stopFade() {
    if (fadeRoutine_ != 0)
        world().scheduler().stopRoutine(fadeRoutine_);
    fadeRoutine_ = 0;
}

void PersonPC::walk_ToiletToExit() {
    if (ToiletPC* toilet = connectedToilet.get())
        toilet->unloadToilet();
    showBubbleEnd(true);
    personMode = EnumPersonMode::FinishToiletWalking;
    logLine_.assign("walk exit  count: ").append(std::to_string(vectorsExit.size()));
    Log::write(logLine_);

    if (CustomerLevel* lv = level.get()) {
        lv->countServed();
        const Vec3 from = bubblePoint ? bubblePoint->position() : node().position();
        lv->payForVisit(personProperties.money, from);
    }

    std::vector<Vec3>& out = exitPath_;
    out.assign(vectorsExit.rbegin(), vectorsExit.rend());
    if (!vectorsExit.empty()) {
        // One unit beside the way in, on the side away from the stall's door.
        const float shift = vectorsExit.front().x > vectorsExit.back().x ? 1.0f : -1.0f;
        for (Vec3& p : out)
            p.x += shift;
    }
    walkAlong(out, true);
}

} // namespace sk
