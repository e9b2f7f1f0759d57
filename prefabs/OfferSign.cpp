/*
 * Lays a sign under the offer labels as two meshes on separate nodes: a board scaled to span the
 * labels, and a wider glow set slightly lower that pulses. The models have a fixed base size and
 * are shared by all signs, so a sign's size comes from node scale alone. Because board and glow
 * are siblings, the pulse rewrites the glow's scale without moving the board.
 */
#include "prefabs/OfferSign.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/scene/MeshBuilder.h"
#include "engine/scene/MeshRenderer.h"
#include "prefabs/FixturePieces.h"
#include "prefabs/OfferLabelFootprint.h"
#include "prefabs/OfferPulse.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

// A flat board 1 x 1 (x, z) with a lighter top, and the soft glow around it.
const MeshPtr& boardModel(bool rim) {
    // Both models are built on the first call, whichever one is asked for, and then kept.
    static const MeshPtr plate = [] {
        MeshBuilder b;
        b.box(MeshBuilder::place(Vec3(0)), Rgba(1));
        b.box(MeshBuilder::place(Vec3(0, 0.6f, 0), Vec3(0.96f, 0.2f, 0.9f)), Rgba(0.8f, 0.85f, 1, 1));
        return b.build("OfferBoard");
    }();
    static const MeshPtr glow = [] {
        MeshBuilder b;
        b.softRect(MeshBuilder::place(Vec3(0)), Rgba(1, 0.9f, 0.35f, 0.85f), Rgba(1, 0.9f, 0.35f, 0), 0.8f);
        return b.build("OfferGlow");
    }();
    return rim ? glow : plate;
}

} // namespace

SceneNode& buildOfferSign(SceneNode& money, const OfferLabelFootprint& f) {
    World& world = money.world();
    // Wide enough for the price and the video labels side by side, a little below their plates.
    const float left = std::min({f.priceOffset.x, f.videoOffset.x, f.videoOnlyOffset.x}) - 0.75f;
    // With the default offsets each x is 0, so the edges are -0.75 and 0.75: a board 1.5 wide,
    // which leaves 0.1 on either side of a 1.3 plate.
    const float right = std::max({f.priceOffset.x, f.videoOffset.x, f.videoOnlyOffset.x}) + 0.75f;
    const Vec3 size(right - left, 0.05f, 1.15f);
    SceneNode& sign = world.createNode("Sign", &money);
    sign.setLocalPosition(Vec3((left + right) / 2, -0.12f, 0));

    SceneNode& glow = world.createNode("Glow", &sign);
    glow.setLocalPosition(Vec3(0, -0.02f, 0));
    const Vec3 glowSize(size.x + 0.5f, 1, size.z + 0.5f);
    glow.setLocalScale(glowSize);
    auto& glowRenderer =
        glow.addComponent<MeshRenderer>(boardModel(true), fixturepieces::shared(world, Rgba(1), "OfferGlow"));
    glowRenderer.groundDecal = true;
    auto& pulse = glow.addComponent<OfferPulse>();
    // The pulse writes the whole scale from restScale, so it must hold the glow's size (2 x 1.65
    // by default); left at 1, the glow would shrink under the board.
    pulse.restScale = glowSize;

    SceneNode& board = world.createNode("Board", &sign);
    board.setLocalScale(size);
    board.addComponent<MeshRenderer>(boardModel(false),
                                     fixturepieces::shared(world, Rgba(0.2f, 0.26f, 0.4f, 1), "OfferBoard"));
    return sign;
}

} // namespace sk
