#pragma once
// The radial progress ring: 90 pieces that appear one by one over a run while the ring turns from
// yellow towards red.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Material.h"

#include <cstdint>
#include <vector>

namespace sk {

class SceneNode;

class KVCircle3D : public Component {
  public:
    Ref<SceneNode> samplePicie;
    std::vector<Ref<SceneNode>> picies;
    float piciesCount = 0;
    float picieRotate = 4;
    MaterialPtr mat;
    bool isPlay = false;
    // Nothing in the game reads it.
    float totalTime = 0;
    // Nothing in the game reads it.
    float lastTime = 0;
    // Nothing in the game reads it.
    bool isCreate = false;
    bool isAnime = false;
    int32_t picieIndex = 0;
    float timeLoad = 0;
    float pTime = 0;
    std::vector<float> animationpicieTimes;

    void firstSetting();
    void startAnimation(float animationTime);
    void endAnimation();
    void fixedUpdate(float dt) override;

    // Pieces in a ring.
    static constexpr int32_t pieceCount = 90;

    void onStart() override;

  private:
    void create();
    void revealPiece(int32_t i, float r);

    Vec3 templatePosition_{0};
    Vec3 templateEuler_{0};
};

} // namespace sk
