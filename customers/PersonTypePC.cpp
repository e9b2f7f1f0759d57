#include "customers/PersonTypePC.h"

#include "engine/core/SceneNode.h"
#include "engine/scene/Animator.h"
#include "engine/scene/MeshRenderer.h"

#include <cmath>

namespace sk {

void PersonTypePC::resetPose() {
    phase_ = 0;
    rested_ = false;
    restPosition_ = Vec3(0);
}

void PersonTypePC::update(float dt) {
    auto* animator = node().getComponent<Animator>();
    SceneNode* mesh = node().find(node().name());
    if (!animator || !mesh)
        return;
    if (!rested_) {
        restPosition_ = mesh->localPosition();
        rested_ = true;
    }
    const bool walking = animator->getBool("isWalk");
    const bool sitting = animator->getBool("isSit");
    Vec3 pose = restPosition_;
    if (sitting) {
        // Sitting: lower and lean back a little.
        pose.y -= 0.25f;
        mesh->setLocalEulerAngles(Vec3(-12, 0, 0));
        phase_ = 0;
    } else if (walking) {
        // Two bobs per stride, faster with the animation speed.
        phase_ += dt * animator->speed * 6.0f;
        pose.y += std::abs(std::sin(phase_)) * 0.08f;
        mesh->setLocalEulerAngles(Vec3(0, 0, std::sin(phase_) * 4.0f));
    } else {
        phase_ = 0;
        mesh->setLocalEulerAngles(Vec3(0));
    }
    mesh->setLocalPosition(pose);

    // The renderer draws one material per mesh: the overlay child shows the second (tint) material.
    if (auto* renderer = mesh->getComponent<MeshRenderer>(); renderer && renderer->materials.size() > 1)
        if (SceneNode* tint = mesh->find("Tint"))
            if (auto* overlay = tint->getComponent<MeshRenderer>(); overlay && renderer->materials[1])
                overlay->setMaterial(renderer->materials[1]);
}

} // namespace sk
