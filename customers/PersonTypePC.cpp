#include "customers/PersonTypePC.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/scene/Animator.h"
#include "engine/scene/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace sk {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr const char* limbNames[4] = {"ArmL", "ArmR", "LegL", "LegR"};

} // namespace

void PersonTypePC::resetPose() {
    phase_ = 0;
    swing_ = 0;
    placed_ = false;
    reaction_ = 0;
    reactionTime_ = 0;
    posed_ = {};
}

void PersonTypePC::react(bool happy) {
    reaction_ = happy ? 1 : -1;
    reactionTime_ = 0;
}

bool PersonTypePC::findParts() {
    animator_ = Ref<Animator>(node().getComponent<Animator>());
    SceneNode* mesh = node().find(node().name());
    mesh_ = Ref<SceneNode>(mesh);
    renderer_ = Ref<MeshRenderer>(mesh ? mesh->getComponent<MeshRenderer>() : nullptr);
    SceneNode* tint = mesh ? mesh->find("Tint") : nullptr;
    overlay_ = Ref<MeshRenderer>(tint ? tint->getComponent<MeshRenderer>() : nullptr);
    for (size_t i = 0; i < limbs_.size(); ++i)
        limbs_[i] = Ref<SceneNode>(mesh ? mesh->find(limbNames[i]) : nullptr);
    return animator_ && mesh_;
}

void PersonTypePC::turn(SceneNode& part, size_t slot, Vec3 euler) {
    // A standing or seated look keeps its angles for many frames: the rotation they give is set once,
    // unless something else turned the part since (a look taken again is set back to its template's).
    Posed& last = posed_[slot];
    if (last.set && sameBits(euler, last.euler) && sameBits(part.localRotation(), last.rotation))
        return;
    part.setLocalEulerAngles(euler);
    last = Posed{euler, part.localRotation(), true};
}

void PersonTypePC::pose(SceneNode& mesh, bool sitting) {
    Vec3 offset(0);
    Vec3 euler(0);
    float legs[2] = {0, 0}, arms[2] = {0, 0}, armsOut = 0;
    if (sitting) {
        // On the seat: hips down to the bowl, thighs forward, hands on the knees.
        offset.y = -0.33f;
        euler.x = -6;
        legs[0] = legs[1] = -82;
        arms[0] = arms[1] = -40;
    } else {
        const float s = std::sin(phase_) * swing_;
        legs[0] = 30 * s;
        legs[1] = -30 * s;
        arms[0] = -24 * s;
        arms[1] = 24 * s;
        // Two bobs per stride.
        offset.y += std::abs(std::sin(phase_)) * 0.05f * swing_;
        euler.z = std::sin(phase_) * 3.0f * swing_;
    }
    if (reaction_ > 0) {
        // One hop with the arms thrown up.
        const float t = reactionTime_ / hopSeconds;
        offset.y += hopHeight * std::sin(pi * t);
        armsOut = 150 * std::sin(pi * t);
    } else if (reaction_ < 0) {
        // Shoulders down and leaning forward, arms hanging still, for the rest of the way out.
        const float k = std::min(reactionTime_ / 0.4f, 1.0f);
        offset.y -= 0.05f * k;
        euler.x += 16 * k;
        arms[0] *= 1 - 0.7f * k;
        arms[1] *= 1 - 0.7f * k;
    }
    const float angles[4] = {arms[0], arms[1], legs[0], legs[1]};
    turn(mesh, 0, euler);
    mesh.setLocalPosition(offset);
    for (size_t i = 0; i < limbs_.size(); ++i)
        if (SceneNode* limb = limbs_[i].get()) {
            // Arms thrown up also open sideways, so they read from above.
            const float side = i < 2 ? (i == 0 ? 1.0f : -1.0f) * armsOut * 0.25f : 0;
            turn(*limb, i + 1, Vec3(i < 2 ? angles[i] - armsOut : angles[i], 0, -side));
        }
}

void PersonTypePC::update(float dt) {
    // The parts are looked up once and kept while they exist (the look's structure never changes).
    // Only the animator drives the state; the mesh and the rest are needed only to draw.
    const bool drawn = world().screen().drawn();
    Animator* animator = animator_.get();
    SceneNode* mesh = drawn ? mesh_.get() : nullptr;
    if (!animator || (drawn && (!mesh || mesh->isDestroyed() || mesh->parent() != &node()))) {
        if (!findParts())
            return;
        animator = animator_.get();
        mesh = mesh_.get();
    }
    // Made once: the animator looks its parameters up by std::string.
    static const std::string walkKey = "isWalk", sitKey = "isSit";
    const bool walking = animator->getBool(walkKey);
    const bool sitting = animator->getBool(sitKey);

    // The ground the customer covered this frame paces the stride, so feet do not slide whatever the
    // walk's speed; a jump (a customer put somewhere new) is not a step.
    const Vec3 here = node().position();
    float covered = 0;
    if (placed_) {
        const Vec3 d = here - lastPosition_;
        covered = std::hypot(d.x, d.z);
        if (!std::isfinite(covered) || covered > 1.0f)
            covered = 0;
    }
    lastPosition_ = here;
    placed_ = true;
    const bool striding = walking && !sitting && covered > 0;
    if (striding)
        phase_ = std::fmod(phase_ + covered / strideLength * 2 * pi, 2 * pi);
    // The limbs ease into and out of the swing over about a sixth of a second.
    const float ease = std::clamp(dt * 6.0f, 0.0f, 1.0f);
    swing_ += ((striding ? 1.0f : 0.0f) - swing_) * ease;
    if (!striding && swing_ < 0.02f)
        phase_ = 0;

    if (sitting)
        swing_ = 0;
    if (reaction_ != 0) {
        reactionTime_ += dt;
        if (reaction_ > 0 && reactionTime_ >= hopSeconds)
            reaction_ = 0;
    }
    // What only shows waits while nobody draws the frames: the next drawn frame poses from the state
    // kept above, as every frame would have.
    if (!drawn)
        return;
    pose(*mesh, sitting);

    // The renderer draws one material per mesh: the overlay child shows the second (tint) material.
    MeshRenderer* renderer = renderer_.get();
    MeshRenderer* overlay = overlay_.get();
    if (renderer && overlay && renderer->materials.size() > 1 && renderer->materials[1] &&
        !overlay->materials.empty() && overlay->materials.front() != renderer->materials[1])
        overlay->setMaterial(renderer->materials[1]);
}

} // namespace sk
