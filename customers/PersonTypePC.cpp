#include "customers/PersonTypePC.h"

#include "engine/core/SceneNode.h"
#include "engine/scene/Animator.h"
#include "engine/scene/MeshRenderer.h"

#include <cmath>
#include <string>

namespace sk {

void PersonTypePC::resetPose() {
    phase_ = 0;
    rested_ = false;
    restPosition_ = Vec3(0);
    posed_ = false;
}

bool PersonTypePC::findParts() {
    animator_ = Ref<Animator>(node().getComponent<Animator>());
    SceneNode* mesh = node().find(node().name());
    mesh_ = Ref<SceneNode>(mesh);
    renderer_ = Ref<MeshRenderer>(mesh ? mesh->getComponent<MeshRenderer>() : nullptr);
    SceneNode* tint = mesh ? mesh->find("Tint") : nullptr;
    overlay_ = Ref<MeshRenderer>(tint ? tint->getComponent<MeshRenderer>() : nullptr);
    return animator_ && mesh_;
}

void PersonTypePC::update(float dt) {
    // The parts are looked up once and kept while they exist (the look's structure never changes).
    Animator* animator = animator_.get();
    SceneNode* mesh = mesh_.get();
    if (!animator || !mesh || mesh->isDestroyed() || mesh->parent() != &node()) {
        if (!findParts())
            return;
        animator = animator_.get();
        mesh = mesh_.get();
    }
    if (!rested_) {
        restPosition_ = mesh->localPosition();
        rested_ = true;
    }
    // Made once: the animator looks its parameters up by std::string.
    static const std::string walkKey = "isWalk", sitKey = "isSit";
    const bool walking = animator->getBool(walkKey);
    const bool sitting = animator->getBool(sitKey);
    Vec3 pose = restPosition_;
    Vec3 euler(0);
    if (sitting) {
        // Sitting: lower and lean back a little.
        pose.y -= 0.25f;
        euler = Vec3(-12, 0, 0);
        phase_ = 0;
    } else if (walking) {
        // Two bobs per stride, faster with the animation speed.
        phase_ += dt * animator->speed * 6.0f;
        pose.y += std::abs(std::sin(phase_)) * 0.08f;
        euler = Vec3(0, 0, std::sin(phase_) * 4.0f);
    } else {
        phase_ = 0;
    }
    // The same angles as last frame on a mesh nothing else turns: its rotation is already that.
    const Quat current = mesh->localRotation();
    if (!posed_ || euler != posedEuler_ || current != posedRotation_) {
        mesh->setLocalEulerAngles(euler);
        posedEuler_ = euler;
        posedRotation_ = mesh->localRotation();
        posed_ = true;
    }
    mesh->setLocalPosition(pose);

    // The renderer draws one material per mesh: the overlay child shows the second (tint) material.
    MeshRenderer* renderer = renderer_.get();
    MeshRenderer* overlay = overlay_.get();
    if (renderer && overlay && renderer->materials.size() > 1 && renderer->materials[1] &&
        !overlay->materials.empty() && overlay->materials.front() != renderer->materials[1])
        overlay->setMaterial(renderer->materials[1]);
}

} // namespace sk
