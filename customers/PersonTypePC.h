#pragma once
// One look variant of a customer; its node carries the animator and a child of the same name carries
// the mesh, with the limbs below it. It poses that mesh and its limbs from the animator's parameters
// (a walk cycle paced by the ground the customer covers, the sitting pose) and plays the look's
// reactions, never moving the customer's own node.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <array>

namespace sk {

class Animator;
class MeshRenderer;
class PersonPC;
class SceneNode;

class PersonTypePC : public Component {
  public:
    Ref<PersonPC> person;

    // Walk cycle and sit pose of the mesh node and its limbs, driven by "isWalk" and "isSit".
    void update(float dt) override;
    // Back to the pose of a fresh copy, for a customer taken again.
    void resetPose();
    // The customer's moment at the end of its visit: happy hops once, unhappy slumps from now on.
    void react(bool happy);

    // Seconds a happy hop lasts, and how high it goes (in the look's own units).
    static constexpr float hopSeconds = 0.6f;
    static constexpr float hopHeight = 0.35f;
    // Ground covered in one full stride (two steps), in world units.
    static constexpr float strideLength = 1.1f;

  private:
    // Finds the animator, the mesh node, its renderer, the tint overlay and the limbs; false without
    // the first two.
    bool findParts();
    // Sets the mesh node and its limbs to the pose of the walk, seat and reaction state as it stands.
    void pose(SceneNode& mesh, bool sitting);
    // Turns the mesh node (slot 0) or a limb (slots 1 to 4) to `euler`, unless it is there already.
    void turn(SceneNode& part, size_t slot, Vec3 euler);

    Ref<Animator> animator_;
    Ref<SceneNode> mesh_;
    Ref<MeshRenderer> renderer_;
    Ref<MeshRenderer> overlay_;
    // ArmL, ArmR, LegL, LegR below the mesh node (any may be missing).
    std::array<Ref<SceneNode>, 4> limbs_{};
    float phase_ = 0;
    // How far into a stride the limbs are swung (0 standing, 1 walking), eased both ways.
    float swing_ = 0;
    bool placed_ = false;
    Vec3 lastPosition_{0};
    // 0 none, 1 happy, -1 unhappy; the time since.
    int reaction_ = 0;
    float reactionTime_ = 0;
    // The angles each part was last turned to and the rotation that gave it.
    struct Posed {
        Vec3 euler{0};
        Quat rotation{1, 0, 0, 0};
        bool set = false;
    };
    std::array<Posed, 5> posed_{};
};

} // namespace sk
