#include "prefabs/StallPrefab.h"

#include "common/EnumToiletType.h"
#include "common/KVCatch.h"
#include "engine/core/Math.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/scene/MeshBuilder.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/scene/WorldText.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/ToiletTypePC.h"
#include "prefabs/BubblePrefab.h"
#include "prefabs/FixturePieces.h"
#include "prefabs/OfferSign.h"
#include "prefabs/StallTypeIcon.h"
#include "presentation/KVCircle3D.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sk {

namespace {

using namespace fixturepieces;

constexpr float wallHeight = 1.6f, wallThickness = 0.08f, doorWidth = 1.0f;

Rgba shaded(Rgba c, float k) {
    return Rgba(c.r * k, c.g * k, c.b * k, c.a);
}

// The cabin: back and side walls with light caps, front posts and a header, in greys that the type's
// wall material colours (white shows the material's colour itself). One model for every type.
const MeshPtr& cabinModel() {
    static const MeshPtr model = [] {
        const StallFootprint& f = stallFootprint();
        const float w = f.size.x, d = f.size.z, h = wallHeight, t = wallThickness;
        const Rgba wall(0.92f, 0.92f, 0.92f, 1), cap(1, 1, 1, 1), trim(0.68f, 0.68f, 0.68f, 1);
        using B = MeshBuilder;
        B b;
        b.box(B::place(Vec3(0, h / 2, d / 2 - t / 2), Vec3(w, h, t)), wall);
        b.box(B::place(Vec3(-w / 2 + t / 2, h / 2, 0), Vec3(t, h, d)), wall);
        b.box(B::place(Vec3(w / 2 - t / 2, h / 2, 0), Vec3(t, h, d)), wall);
        b.box(B::place(Vec3(0, h + 0.03f, d / 2 - t / 2), Vec3(w + 0.04f, 0.06f, t + 0.06f)), cap);
        for (float side : {-1.0f, 1.0f})
            b.box(B::place(Vec3(side * (w / 2 - t / 2), h + 0.03f, 0), Vec3(t + 0.06f, 0.06f, d + 0.04f)),
                  cap);
        const float post = (w - doorWidth) / 2;
        for (float side : {-1.0f, 1.0f})
            b.box(B::place(Vec3(side * (w / 2 - post / 2), h / 2, -d / 2 + t / 2), Vec3(post, h, t + 0.02f)),
                  trim);
        b.box(B::place(Vec3(0, h - 0.08f, -d / 2 + t / 2), Vec3(doorWidth, 0.16f, t)), trim);
        return b.build("StallCabin");
    }();
    return model;
}

// The fixture inside, where the sit points of every heading land: bowl, seat ring and tank.
const MeshPtr& fixtureModel() {
    static const MeshPtr model = [] {
        const StallFootprint& f = stallFootprint();
        const Rgba porcelain(0.97f, 0.97f, 1, 1), shade(0.85f, 0.87f, 0.92f, 1), seat(0.98f, 0.98f, 0.98f, 1),
            chrome(0.7f, 0.74f, 0.8f, 1);
        using B = MeshBuilder;
        B b;
        b.cylinder(B::place(Vec3(0.45f, 0.17f, 0.1f), Vec3(0.3f, 0.34f, 0.36f)), shade, 10, 1.35f);
        b.cylinder(B::place(Vec3(0.45f, 0.37f, 0.08f), Vec3(0.44f, 0.06f, 0.52f)), seat, 12);
        b.cylinder(B::place(Vec3(0.45f, 0.405f, 0.08f), Vec3(0.3f, 0.01f, 0.36f)),
                   Rgba(0.55f, 0.75f, 0.9f, 1), 12);
        b.box(B::place(Vec3(0.45f, 0.6f, f.size.z / 2 - 0.2f), Vec3(0.48f, 0.5f, 0.2f)), porcelain);
        b.box(B::place(Vec3(0.45f, 0.87f, f.size.z / 2 - 0.2f), Vec3(0.52f, 0.05f, 0.24f)), seat);
        b.box(B::place(Vec3(0.3f, 0.8f, f.size.z / 2 - 0.31f), Vec3(0.1f, 0.04f, 0.04f)), chrome);
        // A roll of paper on the side wall.
        b.cylinder(B::place(Vec3(-0.05f, 0.55f, 0.2f), Vec3(0.14f, 0.12f, 0.14f), Vec3(0, 0, 90)), porcelain,
                   8);
        return b.build("StallFixture");
    }();
    return model;
}

// The type's sign: its shape in its colour on a white edge and a dark rim, a flat plate 1 across.
MeshPtr signModel(int type, Rgba color, float thickness) {
    const std::vector<Vec2> outline = stallTypeOutline(type);
    using B = MeshBuilder;
    B b;
    // The shape in its colour on a dark rim one size larger, so it reads from above on any floor.
    const Rgba dark(0.12f, 0.14f, 0.2f, 1);
    b.prism(B::place(Vec3(0, 0, 0), Vec3(0.5f * 1.18f, 0.5f * 1.18f, thickness)), outline, dark);
    b.prism(B::place(Vec3(0, 0, -thickness * 0.6f), Vec3(0.5f, 0.5f, thickness)), outline, color);
    return b.build("StallSign" + std::to_string(type));
}

// Per type: the roof sign and the door (panel in the type's trim with the sign on its face, brass
// handle), built once and shared by every stall.
struct TypeModels {
    MeshPtr sign, door;
};

const TypeModels& typeModels(int type) {
    static const std::vector<TypeModels> all = [] {
        std::vector<TypeModels> out;
        const std::vector<Rgba>& colors = bubbleToiletTypeColors();
        for (int t = 0; t < toiletTypeCount; ++t) {
            const Rgba c = size_t(t) < colors.size() ? colors[size_t(t)] : Rgba(0.8f, 0.8f, 0.8f, 1);
            TypeModels m;
            m.sign = signModel(t, c, 0.05f);
            using B = MeshBuilder;
            B b;
            // The door's hinge is its node's origin; the panel runs along +x, outside face at -z.
            b.box(B::place(Vec3(doorWidth / 2, 0.8f, 0), Vec3(doorWidth - 0.04f, 1.4f, 0.06f)),
                  shaded(c, 0.72f));
            b.box(B::place(Vec3(doorWidth / 2, 1.38f, -0.01f), Vec3(doorWidth - 0.1f, 0.06f, 0.07f)),
                  shaded(c, 0.55f));
            b.box(B::place(Vec3(doorWidth - 0.15f, 0.8f, -0.06f), Vec3(0.06f, 0.16f, 0.06f)),
                  Rgba(0.95f, 0.8f, 0.3f, 1));
            const std::vector<Vec2> outline = stallTypeOutline(t);
            b.prism(B::place(Vec3(doorWidth / 2, 1.0f, -0.04f), Vec3(0.2f, 0.2f, 0.02f)), outline, Rgba(1));
            b.prism(B::place(Vec3(doorWidth / 2, 1.0f, -0.05f), Vec3(0.16f, 0.16f, 0.02f)), outline, c);
            m.door = b.build("StallDoor" + std::to_string(t));
            out.push_back(m);
        }
        return out;
    }();
    return all[size_t(std::clamp(type, 0, int(all.size()) - 1))];
}

// The dark marks at the corners of an empty lot (they lie under the open cabin's walls).
const MeshPtr& lotModel() {
    static const MeshPtr model = [] {
        const StallFootprint& f = stallFootprint();
        const float w = f.size.x, d = f.size.z, t = 0.06f, arm = 0.35f, y = 0.025f;
        const Rgba mark(0.35f, 0.37f, 0.42f, 1);
        MeshBuilder b;
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const Vec3 corner(sx * (w / 2 - t / 2), y, sz * (d / 2 - t / 2));
                b.box(MeshBuilder::place(corner - Vec3(sx * (arm / 2 - t / 2), 0, 0), Vec3(arm, 0.01f, t)),
                      mark);
                b.box(MeshBuilder::place(corner - Vec3(0, 0, sz * (arm / 2 - t / 2)), Vec3(t, 0.01f, arm)),
                      mark);
            }
        return b.build("StallLot");
    }();
    return model;
}

// A soft shadow around the cabin's foot, so it stands on the floor.
const MeshPtr& stallShadowModel() {
    static const MeshPtr model = [] {
        const StallFootprint& f = stallFootprint();
        MeshBuilder b;
        b.softRect(MeshBuilder::place(Vec3(0, 0, 0.05f), Vec3(f.size.x + 0.6f, 1, f.size.z + 0.6f)),
                   Rgba(0.05f, 0.04f, 0.08f, 0.35f), Rgba(0.05f, 0.04f, 0.08f, 0), 0.7f);
        return b.build("StallShadow");
    }();
    return model;
}

// One look variant: the cabin in the type's colour, a door hinged on its left post, the fixture and
// the type's sign lying on top of the back wall, turned to the room's axes.
ToiletTypePC& buildVariant(World& world, SceneNode& parent, int type, Rgba color, float rootYaw) {
    const StallFootprint& f = stallFootprint();
    SceneNode& v = world.createNode("Type" + std::to_string(type), &parent);
    auto& variant = v.addComponent<ToiletTypePC>();
    variant.toiletTypeIndex = type;
    const TypeModels& models = typeModels(type);

    SceneNode& cabin = world.createNode("Back", &v);
    cabin.addComponent<MeshRenderer>(cabinModel(), makeMaterial(color, "StallWall" + std::to_string(type)));

    // The door turns about its hinge at the left post; it swings outwards, away from the one walking in.
    SceneNode& door = world.createNode("Door", &v);
    door.setLocalPosition(Vec3(-doorWidth / 2, 0, -f.size.z / 2 + wallThickness / 2));
    SceneNode& panel = world.createNode("Panel", &door);
    panel.addComponent<MeshRenderer>(models.door, shared(world, Rgba(1), "StallDoor"));
    variant.openedObject = door;
    variant.closeVector = Vec3(0);
    variant.openVector = Vec3(0, 100, 0);

    SceneNode& fixture = world.createNode("Fixture", &v);
    fixture.addComponent<MeshRenderer>(fixtureModel(), shared(world, Rgba(1), "Porcelain"));

    // Lying flat on the back wall's cap and turned against the stall's heading, so every sign of a
    // type shows the same way up, as the bubble's picture does.
    SceneNode& sign = world.createNode("Badge", &v);
    sign.setLocalPosition(Vec3(0.1f, wallHeight + 0.14f, f.size.z / 2 - 0.35f));
    sign.setLocalEulerAngles(Vec3(90, -rootYaw, 0));
    sign.setLocalScale(Vec3(1.2f));
    sign.addComponent<MeshRenderer>(models.sign, shared(world, Rgba(1), "StallSign"));
    return variant;
}

} // namespace

const StallFootprint& stallFootprint() {
    // Built once from the struct's defaults and never changed, so the reference stays valid and
    // all stalls share the same measures.
    static const StallFootprint f;
    return f;
}

ToiletPC& buildStall(SceneNode& root) {
    World& world = root.world();
    const StallFootprint& f = stallFootprint();
    auto& toilet = root.addComponent<ToiletPC>();

    // Always there: a grey lot with dark corner marks and a soft shadow, so a closed stall reads as an
    // empty lot; the open cabin covers the marks.
    mesh(root, "Base", MeshShape::Box, shared(world, Rgba(0.62f, 0.64f, 0.68f, 1), "StallBase"),
         Vec3(0, 0.01f, 0), Vec3(f.size.x, 0.02f, f.size.z));
    SceneNode& lot = world.createNode("Lot", &root);
    lot.addComponent<MeshRenderer>(lotModel(), shared(world, Rgba(1), "StallLot"));
    SceneNode& shadow = world.createNode("Shadow", &root);
    shadow.setLocalPosition(Vec3(0, 0.005f, 0));
    shadow.addComponent<MeshRenderer>(stallShadowModel(), shared(world, Rgba(1), "Shadow")).groundDecal =
        true;

    SceneNode& floor = mesh(root, "Floor", MeshShape::Box, shared(world, Rgba(1, 1, 1, 1), "StallFloor"),
                            Vec3(0, 0.035f, 0), Vec3(f.size.x - 0.1f, 0.03f, f.size.z - 0.1f));
    toilet.floorTrf = floor;

    SceneNode& types = world.createNode("Types", &root);
    const std::vector<Rgba>& colors = bubbleToiletTypeColors();
    for (int type = 0; type < toiletTypeCount; ++type) {
        const Rgba c = size_t(type) < colors.size() ? colors[size_t(type)] : Rgba(0.8f, 0.8f, 0.8f, 1);
        toilet.toiletTypePCs.emplace_back(buildVariant(world, types, type, c, root.localEulerAngles().y));
    }

    // Over the cabin's far left corner as the camera sees it (world -x, +z), whatever the heading: on a
    // stall turned sideways a corner of its own frame would put the number over the bowl.
    SceneNode& numberParent = world.createNode("NumberParent", &root);
    const Vec3 numberOffset(-0.5f, 1.9f, f.size.z / 2 + 0.1f);
    numberParent.setLocalPosition(glm::inverse(quatFromEuler(Vec3(0, root.localEulerAngles().y, 0))) *
                                  numberOffset);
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
    buildOfferSign(buildOfferLabels(root, f.labels, "KVToiletMoney", "KVToiletVideo"), f.labels);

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
