/*
 * Builds the node tree of an offer's buy labels: one parent placed in the element's space and,
 * under it, a price label and two video labels. All three come from the same helper and differ in
 * offset, plate, text, text colour and tag. The price label must be complete before addPriceCoin
 * runs, because that step finds the "Plate" and "Text" children by name.
 */
#include "prefabs/OfferLabelFootprint.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/WorldText.h"
#include "prefabs/FixturePieces.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/PriceCoinPiece.h"

#include <string>

namespace sk {

namespace {

using namespace fixturepieces;

// The plate, text and tap box are all children placed in the label's own space, so one turn of the
// label carries them together. Without `euler` the label is left unturned.
SceneNode& buildLabel(World& world, SceneNode& parent, const char* name, Vec3 offset,
                      std::optional<Vec3> euler, const MaterialPtr& plate, const std::string& text,
                      Rgba textColor, const char* tapTag, float textSize, Vec3 tapSize) {
    SceneNode& label = world.createNode(name, &parent);
    label.setLocalPosition(offset);
    if (euler)
        label.setLocalEulerAngles(*euler);
    mesh(label, "Plate", MeshShape::Box, plate, Vec3(0), Vec3(1.3f, 0.8f, 0.08f));
    SceneNode& textNode = world.createNode("Text", &label);
    textNode.setLocalPosition(Vec3(0, 0, 0.35f));
    auto& t = textNode.addComponent<WorldText>();
    t.text = text;
    t.color = textColor;
    t.size = textSize;
    t.faceCamera = true;
    SceneNode& tap = world.createNode("Tap", &label);
    tap.setTag(tapTag);
    // The box is moved 0.2 along z, towards the text at 0.35, rather than centred on the plate.
    tap.addComponent<BoxVolume>(tapSize, Vec3(0, 0, 0.2f));
    return label;
}

} // namespace

SceneNode& buildOfferLabels(SceneNode& root, const OfferLabelFootprint& f, const char* priceTag,
                            const char* videoTag, std::optional<Vec3> labelEuler) {
    World& world = root.world();
    SceneNode& money = world.createNode("Money", &root);
    money.setLocalPosition(f.center);
    SceneNode& price = buildLabel(world, money, "Money", f.priceOffset, labelEuler,
                                  shared(world, Rgba(1, 0.8f, 0.1f, 1), "PriceTag"), "0",
                                  Rgba(0.15f, 0.1f, 0, 1), priceTag, f.textSize, f.tapSize);
    addPriceCoin(price, f);
    // front() needs the list to hold at least one material; both video labels share this one.
    const MaterialPtr videoPlate = HudPrefab::videoButtonMaterials(world).front();
    buildLabel(world, money, "Video", f.videoOffset, labelEuler, videoPlate, "AD", Rgba(1), videoTag,
               f.textSize, f.tapSize);
    buildLabel(world, money, "VideoOnly", f.videoOnlyOffset, labelEuler, videoPlate, "AD", Rgba(1), videoTag,
               f.textSize, f.tapSize);
    return money;
}

} // namespace sk
