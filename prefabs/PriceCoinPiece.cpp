#include "prefabs/PriceCoinPiece.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/scene/MeshRenderer.h"
#include "level/PriceCoin.h"
#include "prefabs/FixturePieces.h"
#include "prefabs/OfferLabelFootprint.h"

namespace sk {

void addPriceCoin(SceneNode& label, const OfferLabelFootprint& f) {
    World& world = label.world();
    auto& priceCoin = label.addComponent<PriceCoin>();
    // Each tag lights on its own, so its coin has materials of its own.
    priceCoin.face = makeMaterial(Rgba(1), "PriceCoinFace");
    priceCoin.rim = makeMaterial(Rgba(1), "PriceCoinRim");
    // A flat disc lying on the plate (the plate is thin in z), its rim a slightly wider disc under it.
    SceneNode& coin = world.createNode("Coin", &label);
    coin.setLocalPosition(f.priceCoinOffset);
    const float d = f.priceCoinSize;
    fixturepieces::mesh(coin, "Rim", MeshShape::Cylinder, priceCoin.rim, Vec3(0), Vec3(d, 0.02f, d),
                        Vec3(90, 0, 0));
    fixturepieces::mesh(coin, "Face", MeshShape::Cylinder, priceCoin.face, Vec3(0, 0, 0.012f),
                        Vec3(d * 0.74f, 0.02f, d * 0.74f), Vec3(90, 0, 0));
    priceCoin.coin = coin;
    priceCoin.plate = label.find("Plate");
    priceCoin.priceText = label.find("Text");
}

} // namespace sk
