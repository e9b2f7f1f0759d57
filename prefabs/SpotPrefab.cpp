#include "prefabs/SpotPrefab.h"

#include "common/KVCatch.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/scene/MeshBuilder.h"
#include "engine/scene/MeshRenderer.h"
#include "fixtures/WaitPointPC.h"
#include "prefabs/FixturePieces.h"
#include "prefabs/OfferSign.h"
#include "presentation/KVCircle3D.h"

namespace sk {

namespace {

using namespace fixturepieces;

// The mat of an open spot: a dark border, a bright inside and two white footprints pointing the way
// the customer faces. One model for every spot.
const MeshPtr& matModel() {
    static const MeshPtr model = [] {
        const SpotFootprint& f = spotFootprint();
        using B = MeshBuilder;
        B b;
        b.cylinder(
            B::place(Vec3(0, 0.02f, 0), Vec3(f.size.x * 0.95f, 0.03f, f.size.z * 0.95f), Vec3(0, 22.5f, 0)),
            Rgba(0.12f, 0.42f, 0.75f, 1), 8);
        b.cylinder(
            B::place(Vec3(0, 0.03f, 0), Vec3(f.size.x * 0.78f, 0.03f, f.size.z * 0.78f), Vec3(0, 22.5f, 0)),
            Rgba(0.35f, 0.72f, 1, 1), 8);
        const Rgba foot(1, 1, 1, 1);
        for (float side : {-1.0f, 1.0f}) {
            b.cylinder(B::place(Vec3(side * 0.13f, 0.05f, 0.05f), Vec3(0.15f, 0.01f, 0.26f)), foot, 8);
            b.cylinder(B::place(Vec3(side * 0.13f, 0.05f, -0.15f), Vec3(0.12f, 0.01f, 0.12f)), foot, 8);
        }
        return b.build("SpotMat");
    }();
    return model;
}

} // namespace

const SpotFootprint& spotFootprint() {
    // One set built from the defaults in the struct and kept for the whole run, so callers may
    // hold on to the reference.
    static const SpotFootprint f;
    return f;
}

WaitPointPC& buildSpot(SceneNode& root) {
    World& world = root.world();
    const SpotFootprint& f = spotFootprint();
    auto& spot = root.addComponent<WaitPointPC>();

    // Always there: a grey mat, so a closed spot reads as an unused corner.
    SceneNode& base =
        mesh(root, "Base", MeshShape::Cylinder, shared(world, Rgba(0.62f, 0.64f, 0.68f, 1), "SpotBase"),
             Vec3(0, 0.01f, 0), Vec3(f.size.x, 0.02f, f.size.z));
    spot.floors.emplace_back(base);
    spot.floorTrf = base;

    // The open spot: a bright mat with a border, a pair of footprints where the customer stands, the
    // bar's track, and the tap volume.
    SceneNode& open = world.createNode("Open", &root);
    SceneNode& mat = world.createNode("Mat", &open);
    mat.addComponent<MeshRenderer>(matModel(), shared(world, Rgba(1), "SpotMat"));
    mesh(open, "BarTrack", MeshShape::Box, shared(world, Rgba(0.2f, 0.22f, 0.3f, 1), "SpotBarTrack"),
         Vec3(0, 0.05f, -f.size.z / 2 - 0.15f), Vec3(WaitPointPC::barFullLength + 0.06f, 0.03f, 0.18f));
    SceneNode& click = world.createNode("Click", &open);
    click.setTag("KVWaitPoint");
    click.addComponent<BoxVolume>(f.tapSize, f.tapCenter);
    auto& clickCatch = click.addComponent<KVCatch>();
    clickCatch.catchType = EnumCatchType::WaitPointClick;
    clickCatch.catchReceiver = Ref<KV_CatchReceiver>(&spot);
    spot.kVCatchClick = clickCatch;

    // Turned to lie flat once, here: they follow the spot's heading.
    buildOfferSign(
        buildOfferLabels(root, f.labels, "KVWaitPointMoney", "KVWaitPointVideo", Vec3(-90, 0, 180)),
        f.labels);

    SceneNode& point = world.createNode("PointPerson", &root);
    point.setLocalPosition(f.pointPerson);
    spot.pointPerson = point;
    SceneNode& end = world.createNode("PointEnd", &root);
    end.setLocalPosition(f.pointEnd);
    spot.pointEnd = end;

    SceneNode& arrival = world.createNode("ArrivalVolume", &root);
    arrival.addComponent<BoxVolume>(f.arrivalVolumeSize, f.arrivalVolumeCenter);
    auto& arrivalCatch = arrival.addComponent<KVCatch>();
    arrivalCatch.catchType = EnumCatchType::WaitPointPerson;
    arrivalCatch.catchReceiver = Ref<KV_CatchReceiver>(&spot);

    // Markers: a green ring while selected, a red one on a refused tap.
    const Vec3 ringScale(f.size.x * 1.1f, 0.02f, f.size.z * 1.1f);
    spot.okTrf = mesh(root, "OkTrf", MeshShape::Cylinder,
                      shared(world, Rgba(0.2f, 0.85f, 0.35f, 1), "MarkerOk"), Vec3(0, 0.015f, 0), ringScale);
    spot.errorTrf =
        mesh(root, "ErrorTrf", MeshShape::Cylinder, shared(world, Rgba(0.95f, 0.2f, 0.2f, 1), "MarkerError"),
             Vec3(0, 0.02f, 0), ringScale);

    // The waiting bar grows from its left end: the pivot's z (turned to the spot's x) scales a unit bar
    // that starts at the pivot.
    SceneNode& bar = world.createNode("Percent", &root);
    bar.setLocalPosition(Vec3(-WaitPointPC::barFullLength / 2, 0.07f, -f.size.z / 2 - 0.15f));
    bar.setLocalEulerAngles(Vec3(0, 90, 0));
    bar.setLocalScale(Vec3(0.14f, 0.03f, 0));
    mesh(bar, "Fill", MeshShape::Box, shared(world, Rgba(1, 0.45f, 0.15f, 1), "SpotBar"), Vec3(0, 0, 0.5f),
         Vec3(1));
    spot.percentTrf = bar;

    SceneNode& ringNode = world.createNode("Circle3D", &root);
    ringNode.setLocalPosition(Vec3(0, 2.2f, 0));
    ringNode.setLocalEulerAngles(Vec3(90, 0, 0));
    auto& ring = ringNode.addComponent<KVCircle3D>();
    ring.samplePicie = ringPiece(world, ringNode);
    spot.circle3D = ring;

    spot.openAnimation = confetti(world, root, Vec3(0, 0.8f, 0));
    return spot;
}

PrefabPtr spotPrefab() {
    // The builder's returned reference is dropped here; the component can be reached through the
    // root it was added to.
    return makePrefab("WaitPoint-0", [](SceneNode& root) { buildSpot(root); });
}

} // namespace sk
