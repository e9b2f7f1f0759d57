#pragma once
// One look variant of a customer; its node carries the animator and a child of the same name carries
// the mesh. It moves its body parts from the animator's parameters to show walking and sitting.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace sk {

class Animator;
class MeshRenderer;
class PersonPC;
class SceneNode;

class PersonTypePC : public Component {
  public:
    Ref<PersonPC> person;

    // Walk bob and sit pose of the mesh node, driven by "isWalk" and "isSit".
    void update(float dt) override;
    // Back to the pose of a fresh copy, for a customer taken again.
    void resetPose();

  private:
    // Finds the animator, the mesh node, its renderer and the tint overlay; false without the first two.
    bool findParts();

    Ref<Animator> animator_;
    Ref<SceneNode> mesh_;
    Ref<MeshRenderer> renderer_;
    Ref<MeshRenderer> overlay_;
    bool posed_ = false;
    Vec3 posedEuler_{0};
    Quat posedRotation_{1, 0, 0, 0};
    float phase_ = 0;
    bool rested_ = false;
    Vec3 restPosition_{0, 0, 0};
};

} // namespace sk
