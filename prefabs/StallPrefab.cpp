#include "prefabs/StallPrefab.h"

#include "common/EnumToiletType.h"
#include "common/KVCatch.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/scene/WorldText.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/ToiletTypePC.h"
#include "prefabs/BubblePrefab.h"
#include "prefabs/FixturePieces.h"
#include "presentation/KVCircle3D.h"

#include <string>

namespace sk {

namespace {

using namespace fixturepieces;

// The shape on top of each variant's back wall, so a type is told by its silhouette as well as its
// colour.
void typeBadge(SceneNode& parent, int type, const MaterialPtr& m) {
    const Vec3 top(0.4f, 1.85f, 0.7f);
    switch (type) {
    case 0: // ball
        mesh(parent, "Badge", MeshShape::Sphere, m, top, Vec3(0.45f));
        break;
    case 1: // cube
        mesh(parent, "Badge", MeshShape::Box, m, top, Vec3(0.4f), Vec3(0, 45, 0));
        break;
    case 2: // drum
        mesh(parent, "Badge", MeshShape::Cylinder, m, top, Vec3(0.5f, 0.2f, 0.5f));
        break;
    case 3: // upright pill
        mesh(parent, "Badge", MeshShape::Capsule, m, top + Vec3(0, 0.1f, 0), Vec3(0.25f, 0.3f, 0.25f));
        break;
    case 4: // two cubes
        mesh(parent, "Badge", MeshShape::Box, m, top + Vec3(-0.25f, 0, 0), Vec3(0.3f));
        mesh(parent, "Badge2", MeshShape::Box, m, top + Vec3(0.25f, 0, 0), Vec3(0.3f));
        break;
    case 5: // diamond
        mesh(parent, "Badge", MeshShape::Box, m, top, Vec3(0.35f), Vec3(45, 0, 45));
        break;
    default: // stack of three
        mesh(parent, "Badge", MeshShape::Box, m, top + Vec3(0, -0.05f, 0), Vec3(0.5f, 0.12f, 0.3f));
        mesh(parent, "Badge2", MeshShape::Box, m, top + Vec3(0, 0.08f, 0), Vec3(0.35f, 0.12f, 0.3f));
        mesh(parent, "Badge3", MeshShape::Box, m, top + Vec3(0, 0.21f, 0), Vec3(0.2f, 0.12f, 0.3f));
        break;
    }
}

// One look variant: three walls, front posts, a door hinged on its left post, the fixture, the badge.
ToiletTypePC& buildVariant(World& world, SceneNode& parent, int type, Rgba color) {
    const StallFootprint& f = stallFootprint();
    SceneNode& v = world.createNode("Type" + std::to_string(type), &parent);
    auto& variant = v.addComponent<ToiletTypePC>();
    variant.toiletTypeIndex = type;

    const MaterialPtr wall = makeMaterial(color, "StallWall" + std::to_string(type));
    const MaterialPtr trim = makeMaterial(Rgba(color.r * 0.7f, color.g * 0.7f, color.b * 0.7f, 1),
                                          "StallTrim" + std::to_string(type));
    const float w = f.size.x, d = f.size.z, h = 1.6f, t = 0.08f;
    mesh(v, "Back", MeshShape::Box, wall, Vec3(0, h / 2, d / 2 - t / 2), Vec3(w, h, t));
    mesh(v, "Left", MeshShape::Box, wall, Vec3(-w / 2 + t / 2, h / 2, 0), Vec3(t, h, d));
    mesh(v, "Right", MeshShape::Box, wall, Vec3(w / 2 - t / 2, h / 2, 0), Vec3(t, h, d));
    const float doorWidth = 1.0f, post = (w - doorWidth) / 2;
    mesh(v, "PostL", MeshShape::Box, trim, Vec3(-w / 2 + post / 2, h / 2, -d / 2 + t / 2), Vec3(post, h, t));
    mesh(v, "PostR", MeshShape::Box, trim, Vec3(w / 2 - post / 2, h / 2, -d / 2 + t / 2), Vec3(post, h, t));

    // The door turns about its hinge at the left post; it swings outwards, away from the one walking in.
    SceneNode& door = world.createNode("Door", &v);
    door.setLocalPosition(Vec3(-doorWidth / 2, 0, -d / 2 + t / 2));
    mesh(door, "Panel", MeshShape::Box, trim, Vec3(doorWidth / 2, 0.8f, 0),
         Vec3(doorWidth - 0.04f, 1.4f, 0.06f));
    mesh(door, "Handle", MeshShape::Sphere, shared(world, Rgba(0.95f, 0.85f, 0.3f, 1), "Brass"),
         Vec3(doorWidth - 0.15f, 0.8f, -0.06f), Vec3(0.08f));
    variant.openedObject = door;
    variant.closeVector = Vec3(0);
    variant.openVector = Vec3(0, 100, 0);

    // The fixture, where the sit points of every heading land.
    const MaterialPtr porcelain = shared(world, Rgba(0.97f, 0.97f, 1, 1), "Porcelain");
    mesh(v, "Bowl", MeshShape::Cylinder, porcelain, Vec3(0.45f, 0.2f, 0.1f), Vec3(0.4f, 0.4f, 0.45f));
    mesh(v, "Tank", MeshShape::Box, porcelain, Vec3(0.45f, 0.55f, d / 2 - 0.2f), Vec3(0.45f, 0.5f, 0.2f));

    typeBadge(v, type, trim);
    return variant;
}

} // namespace

const StallFootprint& stallFootprint() {
    static const StallFootprint f;
    return f;
}

ToiletPC& buildStall(SceneNode& root) {
    World& world = root.world();
    const StallFootprint& f = stallFootprint();
    auto& toilet = root.addComponent<ToiletPC>();

    // Always there: a grey base, so a closed stall reads as an empty, dimmed lot.
    mesh(root, "Base", MeshShape::Box, shared(world, Rgba(0.62f, 0.64f, 0.68f, 1), "StallBase"),
         Vec3(0, 0.01f, 0), Vec3(f.size.x, 0.02f, f.size.z));

    SceneNode& floor = mesh(root, "Floor", MeshShape::Box, shared(world, Rgba(1, 1, 1, 1), "StallFloor"),
                            Vec3(0, 0.035f, 0), Vec3(f.size.x - 0.1f, 0.03f, f.size.z - 0.1f));
    toilet.floorTrf = floor;

    SceneNode& types = world.createNode("Types", &root);
    const std::vector<Rgba>& colors = bubbleToiletTypeColors();
    for (int type = 0; type < toiletTypeCount; ++type) {
        const Rgba c = size_t(type) < colors.size() ? colors[size_t(type)] : Rgba(0.8f, 0.8f, 0.8f, 1);
        toilet.toiletTypePCs.emplace_back(buildVariant(world, types, type, c));
    }

    SceneNode& numberParent = world.createNode("NumberParent", &root);
    numberParent.setLocalPosition(Vec3(-0.35f, 1.9f, f.size.z / 2));
    SceneNode& number = world.createNode("Number", &numberParent);
    auto& numberText = number.addComponent<WorldText>();
    numberText.text = "0";
    numberText.color = Rgba(0.12f, 0.12f, 0.2f, 1);
    numberText.size = f.labels.textSize;
    numberText.faceCamera = true;
    toilet.textToiletNumber = numberText;

    // Tapped to send the selected customer here: only while open.
    SceneNode& open = world.createNode("Open", &root);
    SceneNode& click = world.createNode("Click", &open);
    click.setTag("KVToilet");
    click.addComponent<BoxVolume>(f.tapSize, f.tapCenter);

    // Not turned here: ToiletPC turns each label it shows to lie flat.
    buildOfferLabels(root, f.labels, "KVToiletMoney", "KVToiletVideo");

    SceneNode& sit = world.createNode("PointPersonSit", &root);
    sit.setLocalPosition(f.pointPersonSit);
    toilet.pointPersonSit = sit;
    toilet.pointFirst = world.createNode("PointFirst", &root);
    toilet.pointFirst->setLocalPosition(f.pointFirst);
    toilet.pointEnd = world.createNode("PointEnd", &root);
    toilet.pointEnd->setLocalPosition(f.pointEnd);

    SceneNode& seat = world.createNode("SeatVolume", &root);
    seat.addComponent<BoxVolume>(f.seatVolumeSize, f.seatVolumeCenter);
    auto& seatCatch = seat.addComponent<KVCatch>();
    seatCatch.catchType = EnumCatchType::Toilet;
    seatCatch.catchReceiver = Ref<KV_CatchReceiver>(&toilet);
    SceneNode& doorVolume = world.createNode("DoorVolume", &root);
    doorVolume.addComponent<BoxVolume>(f.doorVolumeSize, f.doorVolumeCenter);
    auto& doorCatch = doorVolume.addComponent<KVCatch>();
    doorCatch.catchType = EnumCatchType::ToiletOpenClose;
    doorCatch.catchReceiver = Ref<KV_CatchReceiver>(&toilet);

    // Markers: green ring when a customer is sent here, red when refused, an amber lamp while in use.
    toilet.okTrf =
        mesh(root, "OkTrf", MeshShape::Cylinder, shared(world, Rgba(0.2f, 0.85f, 0.35f, 1), "MarkerOk"),
             Vec3(0, 0.06f, 0), Vec3(f.size.x * 0.9f, 0.02f, f.size.z * 0.9f));
    toilet.errorTrf =
        mesh(root, "ErrorTrf", MeshShape::Cylinder, shared(world, Rgba(0.95f, 0.2f, 0.2f, 1), "MarkerError"),
             Vec3(0, 0.07f, 0), Vec3(f.size.x * 0.9f, 0.02f, f.size.z * 0.9f));
    toilet.okTrfFlash =
        mesh(root, "OkTrfFlash", MeshShape::Sphere, shared(world, Rgba(0.3f, 1, 0.45f, 1), "MarkerOkFlash"),
             f.pointFirst + Vec3(0, 0.5f, 0), Vec3(0.3f));
    toilet.fullTrf =
        mesh(root, "FullTrf", MeshShape::Sphere, shared(world, Rgba(1, 0.55f, 0.1f, 1), "MarkerFull"),
             Vec3(0, 1.75f, -f.size.z / 2 + 0.05f) + Vec3(0.55f, 0, 0), Vec3(0.22f));

    toilet.emptyObject = world.createNode("EmptyObject", &root);

    // Use-time ring, lying flat over the stall so it reads the same at every heading.
    SceneNode& ringNode = world.createNode("Circle3D", &root);
    ringNode.setLocalPosition(Vec3(0, 2.1f, 0));
    ringNode.setLocalEulerAngles(Vec3(90, 0, 0));
    auto& ring = ringNode.addComponent<KVCircle3D>();
    ring.samplePicie = ringPiece(world, ringNode);
    toilet.circle3D = ring;

    SceneNode& gas = world.createNode("GasAnimation", &root);
    gas.setLocalPosition(f.pointPersonSit + Vec3(0, 0.6f, 0));
    auto& gasEffect = gas.addComponent<ParticleEffect>();
    gasEffect.color = Rgba(0.55f, 0.8f, 0.3f, 0.8f);
    gasEffect.burstCount = 16;
    gasEffect.speed = 0.6f;
    gasEffect.duration = 2.0f;
    gas.setActive(false);
    toilet.gasAnimation = gas;

    toilet.openAnimation = confetti(world, root, Vec3(0, 1.0f, 0));
    return toilet;
}

PrefabPtr stallPrefab() {
    return makePrefab("Toilet-0-0", [](SceneNode& root) { buildStall(root); });
}

} // namespace sk
