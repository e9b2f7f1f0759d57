#include "prefabs/CustomerPrefab.h"

#include "common/KVCatch.h"
#include "customers/PersonPC.h"
#include "customers/PersonTypePC.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/scene/Animator.h"
#include "engine/scene/MeshBuilder.h"
#include "engine/scene/MeshRenderer.h"

#include <array>
#include <string>

namespace sk {

namespace {

// One part of a look, placed relative to the variant's feet (absolute sizes, not scaled by the body).
struct Part {
    const char* name;
    MeshShape shape;
    Rgba color;
    Vec3 position;
    Vec3 size;
    Vec3 euler{0};
};

struct Look {
    Rgba shirt;
    Vec3 body;  // capsule size: width, height, depth
    float head; // head diameter
    Rgba skin;
    std::vector<Part> extras; // hats, hair, bows; y from the top of the head
};

const char* const headwearNames[5] = {"Cap", "TopHat", "Bun", "StrawHat", "Bow"};

constexpr float lookScale = 1.25f;

const Rgba skinLight(1.0f, 0.84f, 0.70f, 1), skinTan(0.87f, 0.64f, 0.45f, 1),
    skinDark(0.55f, 0.38f, 0.26f, 1);

// Five looks that differ in colour, build and headwear, so they tell apart at phone size.
std::array<Look, 5> looks() {
    return {{
        // 0: blue, medium, red cap with a brim
        {Rgba(0.20f, 0.45f, 0.90f, 1),
         Vec3(0.50f, 0.95f, 0.42f),
         0.40f,
         skinLight,
         {{"Cap", MeshShape::Cylinder, Rgba(0.90f, 0.15f, 0.15f, 1), Vec3(0, -0.02f, 0),
           Vec3(0.40f, 0.12f, 0.40f)},
          {"Brim", MeshShape::Box, Rgba(0.90f, 0.15f, 0.15f, 1), Vec3(0, -0.07f, 0.22f),
           Vec3(0.30f, 0.04f, 0.22f)}}},
        // 1: green, tall and thin, black top hat
        {Rgba(0.20f, 0.70f, 0.30f, 1),
         Vec3(0.40f, 1.20f, 0.36f),
         0.36f,
         skinTan,
         {{"HatBrim", MeshShape::Cylinder, Rgba(0.10f, 0.10f, 0.12f, 1), Vec3(0, -0.02f, 0),
           Vec3(0.50f, 0.04f, 0.50f)},
          {"HatTop", MeshShape::Cylinder, Rgba(0.10f, 0.10f, 0.12f, 1), Vec3(0, 0.14f, 0),
           Vec3(0.32f, 0.32f, 0.32f)}}},
        // 2: orange, short and round, yellow hair bun
        {Rgba(0.98f, 0.55f, 0.10f, 1),
         Vec3(0.64f, 0.75f, 0.56f),
         0.44f,
         skinLight,
         {{"Hair", MeshShape::Sphere, Rgba(0.98f, 0.85f, 0.20f, 1), Vec3(0, -0.12f, -0.04f),
           Vec3(0.46f, 0.30f, 0.46f)},
          {"Bun", MeshShape::Sphere, Rgba(0.98f, 0.85f, 0.20f, 1), Vec3(0, 0.06f, -0.08f),
           Vec3(0.22f, 0.22f, 0.22f)}}},
        // 3: purple, medium, wide straw hat
        {Rgba(0.60f, 0.30f, 0.80f, 1),
         Vec3(0.52f, 1.00f, 0.44f),
         0.40f,
         skinDark,
         {{"HatBrim", MeshShape::Cylinder, Rgba(0.95f, 0.85f, 0.55f, 1), Vec3(0, -0.03f, 0),
           Vec3(0.80f, 0.04f, 0.80f)},
          {"HatTop", MeshShape::Cylinder, Rgba(0.95f, 0.85f, 0.55f, 1), Vec3(0, 0.05f, 0),
           Vec3(0.36f, 0.16f, 0.36f)}}},
        // 4: pink, slim, dark hair with a big white bow
        {Rgba(0.95f, 0.40f, 0.65f, 1),
         Vec3(0.46f, 0.88f, 0.40f),
         0.40f,
         skinTan,
         {{"Hair", MeshShape::Sphere, Rgba(0.25f, 0.15f, 0.10f, 1), Vec3(0, -0.12f, -0.05f),
           Vec3(0.44f, 0.34f, 0.44f)},
          {"Bow", MeshShape::Box, Rgba(1, 1, 1, 1), Vec3(0, 0.04f, -0.02f), Vec3(0.38f, 0.12f, 0.10f),
           Vec3(0, 0, 0)}}},
    }};
}

// The measures every part of a look is placed by, in the variant's space (feet at the origin, facing +z).
struct Frame {
    float hip;      // height of the hip joints
    float shoulder; // height of the shoulder joints
    float top;      // top of the torso
    float headY;    // centre of the head
    float half;     // half the torso's width
    float armLength;
};

Frame frameOf(const Look& look) {
    Frame f;
    f.hip = 0.42f;
    f.top = f.hip + look.body.y * 0.55f;
    f.shoulder = f.top - 0.06f;
    f.headY = f.top + look.head * 0.42f;
    f.half = look.body.x * 0.5f;
    f.armLength = look.body.y * 0.46f;
    return f;
}

// How much larger than the medium look this one stands: the scale of its mesh node.
float buildOf(const Look& look) {
    return look.body.y / 0.95f;
}

Rgba shaded(Rgba c, float k) {
    return Rgba(c.r * k, c.g * k, c.b * k, c.a);
}

// The parts of one look, built once and shared by every customer wearing it.
struct LookModels {
    MeshPtr body, headwear, tint, arm, leg, shadow;
};

LookModels buildModels(int index, const Look& look) {
    const Frame f = frameOf(look);
    const std::string name = "Person" + std::to_string(index);
    const Rgba eye(0.08f, 0.08f, 0.1f, 1), mouth(0.55f, 0.12f, 0.12f, 1), white(1);
    using B = MeshBuilder;
    LookModels m;
    B b;
    // Built in the mesh node's space, which carries the look's build.
    b.setFrame(B::place(Vec3(0), Vec3(1 / buildOf(look))));
    // Torso: an eight-sided trunk, narrower at the waist, with a collar of skin.
    const float torso = f.top - f.hip + 0.04f;
    b.cylinder(B::place(Vec3(0, f.hip - 0.02f + torso / 2, 0), Vec3(look.body.x, torso, look.body.z)),
               look.shirt, 8, 1.08f);
    b.cylinder(B::place(Vec3(0, f.hip + 0.02f, 0), Vec3(look.body.x * 0.96f, 0.1f, look.body.z * 0.96f)),
               shaded(look.shirt, 0.55f), 8);
    b.cylinder(B::place(Vec3(0, f.top + 0.02f, 0), Vec3(0.16f, 0.08f, 0.16f)), look.skin, 6);
    // Head with eyes, a smile and cheeks that catch the key light.
    b.sphere(B::place(Vec3(0, f.headY, 0), Vec3(look.head)), look.skin, 5, 8);
    const float eyeZ = look.head * 0.47f, eyeX = look.head * 0.19f, eyeY = f.headY + look.head * 0.06f;
    for (float side : {-1.0f, 1.0f}) {
        b.box(B::place(Vec3(side * eyeX, eyeY, eyeZ - 0.01f), Vec3(0.09f, 0.1f, 0.04f)), white);
        b.box(B::place(Vec3(side * eyeX, eyeY - 0.01f, eyeZ + 0.01f), Vec3(0.05f, 0.07f, 0.02f)), eye);
    }
    b.box(B::place(Vec3(0, f.headY - look.head * 0.2f, look.head * 0.44f), Vec3(0.12f, 0.035f, 0.04f)),
          mouth);
    m.body = b.build(name);

    for (const Part& extra : look.extras) {
        Vec3 at = extra.position;
        at.y += f.headY + look.head * 0.5f;
        const Mat4 place = B::place(at, extra.size, extra.euler);
        switch (extra.shape) {
        case MeshShape::Sphere:
            b.sphere(place, extra.color, 4, 8);
            break;
        case MeshShape::Cylinder:
            // The engine's cylinder is two units tall: a part sized for it keeps its height.
            b.cylinder(B::place(at, Vec3(extra.size.x, extra.size.y * 2, extra.size.z), extra.euler),
                       extra.color, 10);
            break;
        default:
            b.box(place, extra.color);
            break;
        }
    }
    m.headwear = b.build(name + headwearNames[index]);

    b.cylinder(B::place(Vec3(0, f.hip - 0.02f + torso / 2, 0), Vec3(look.body.x, torso, look.body.z) * 1.08f),
               white, 8, 1.08f);
    m.tint = b.build(name + "Tint");

    // An arm hangs from its shoulder joint (the origin): sleeve, then hand.
    const Rgba sleeve = shaded(look.shirt, 0.82f);
    b.cylinder(B::place(Vec3(0, -f.armLength * 0.45f, 0), Vec3(0.14f, f.armLength * 0.9f, 0.14f)), sleeve, 6,
               0.85f);
    b.sphere(B::place(Vec3(0, -f.armLength, 0), Vec3(0.13f)), look.skin, 3, 6);
    m.arm = b.build(name + "Arm");

    // A leg hangs from its hip joint: trousers, then a shoe pointing forward.
    const Rgba trousers(0.22f, 0.24f, 0.32f, 1), shoe(0.12f, 0.1f, 0.1f, 1);
    b.cylinder(B::place(Vec3(0, -f.hip * 0.5f + 0.02f, 0), Vec3(0.17f, f.hip - 0.02f, 0.17f)), trousers, 6,
               1.1f);
    b.box(B::place(Vec3(0, -f.hip + 0.05f, 0.04f), Vec3(0.15f, 0.1f, 0.26f)), shoe);
    m.leg = b.build(name + "Leg");

    // The shadow lies in the variant's space instead, which the build divides.
    b.setFrame(B::place(Vec3(0), Vec3(buildOf(look))));
    b.softDisc(B::place(Vec3(0), Vec3(0.95f, 1, 0.8f)), Rgba(0.05f, 0.04f, 0.08f, 0.42f),
               Rgba(0.05f, 0.04f, 0.08f, 0), 12);
    m.shadow = b.build(name + "Shadow");
    return m;
}

const LookModels& lookModels(int index) {
    static const std::array<LookModels, 5> all = [] {
        std::array<LookModels, 5> out;
        const auto defs = looks();
        for (int i = 0; i < 5; ++i)
            out[size_t(i)] = buildModels(i, defs[size_t(i)]);
        return out;
    }();
    return all[size_t(index)];
}

SceneNode& limb(World& world, SceneNode& parent, const char* name, Vec3 joint, const MeshPtr& model) {
    SceneNode& n = world.createNode(name, &parent);
    n.setLocalPosition(joint);
    n.addComponent<MeshRenderer>(model, makeMaterial(Rgba(1), name));
    return n;
}

void buildVariant(World& world, SceneNode& root, PersonPC& person, int index, const Look& look) {
    const std::string name = "Person" + std::to_string(index);
    const LookModels& models = lookModels(index);
    const Frame f = frameOf(look);
    SceneNode& variant = world.createNode(name, &root);
    // A little larger than life next to the stalls, so the looks read on a phone. The mesh node carries
    // the look's build (taller looks stand larger), the variant the rest of the scale.
    const float build = buildOf(look);
    variant.setLocalScale(Vec3(lookScale / build));
    auto& type = variant.addComponent<PersonTypePC>();
    type.person = Ref<PersonPC>(&person);
    auto& animator = variant.addComponent<Animator>();
    animator.setBool("isWalk", false);
    animator.setBool("isSit", false);

    // The mesh node PersonTypePC poses: torso and head in one model; the limbs turn at their joints.
    // It carries the two materials: the model's own colours, and the tint that turns red while sitting
    // (transparent until then), drawn by the overlay child.
    SceneNode& body = world.createNode(name, &variant);
    body.setLocalScale(Vec3(build));
    auto& renderer = body.addComponent<MeshRenderer>(models.body, makeMaterial(Rgba(1), name));
    renderer.materials.push_back(makeMaterial(Rgba(1, 0, 0, 0), name + "Tint"));
    SceneNode& tint = world.createNode("Tint", &body);
    tint.addComponent<MeshRenderer>(models.tint, renderer.materials[1]);
    limb(world, body, headwearNames[index], Vec3(0), models.headwear);
    limb(world, body, "ArmL", Vec3(-f.half - 0.06f, f.shoulder, 0) / build, models.arm);
    limb(world, body, "ArmR", Vec3(f.half + 0.06f, f.shoulder, 0) / build, models.arm);
    limb(world, body, "LegL", Vec3(-0.11f, f.hip, 0) / build, models.leg);
    limb(world, body, "LegR", Vec3(0.11f, f.hip, 0) / build, models.leg);

    // The soft shadow stays on the ground whatever the pose does.
    SceneNode& shadow = world.createNode("Shadow", &variant);
    shadow.setLocalPosition(Vec3(0, 0.02f, 0));
    auto& shadowRenderer = shadow.addComponent<MeshRenderer>(models.shadow, makeMaterial(Rgba(1), "Shadow"));
    shadowRenderer.groundDecal = true;

    person.setUpState().personTypePCs.push_back(Ref<PersonTypePC>(&type));
}

void buildCustomer(SceneNode& root) {
    World& world = root.world();
    auto& person = root.addComponent<PersonPC>();

    const auto all = looks();
    for (int i = 0; i < int(all.size()); ++i)
        buildVariant(world, root, person, i, all[size_t(i)]);

    SceneNode& ahead = world.createNode("oncuObje", &root);
    ahead.setLocalPosition(Vec3(0, 0, 1));
    person.setUpState().oncuObje = Ref<SceneNode>(&ahead);
    person.setUpState().emptyNode = Ref<SceneNode>(&world.createNode("emptyNode", &root));
    person.setUpState().emptyObject = Ref<SceneNode>(&world.createNode("emptyObject", &root));
    SceneNode& anchor = world.createNode("bubblePoint", &root);
    anchor.setLocalPosition(Vec3(0, 2.3f, 0));
    person.setUpState().bubblePoint = Ref<SceneNode>(&anchor);

    // The moving contact volume by which spots, stalls and the exit recognise a customer.
    SceneNode& catchNode = world.createNode("PersonCatch", &root);
    auto& volume = catchNode.addComponent<BoxVolume>(Vec3(0.5f, 1.4f, 0.5f), Vec3(0, 0.7f, 0));
    volume.movingBody = true;
    auto& kvCatch = catchNode.addComponent<KVCatch>();
    kvCatch.catchType = EnumCatchType::Person;
    kvCatch.catchReceiver = Ref<KV_CatchReceiver>(static_cast<KV_CatchReceiver*>(&person));
}

} // namespace

PrefabPtr customerPrefab() {
    static const PrefabPtr prefab = makePrefab("Person", buildCustomer);
    return prefab;
}

SceneNode& buildCustomerTemplate(World& world, SceneNode* parent) {
    SceneNode& node = world.instantiate(customerPrefab(), parent);
    node.setActive(false);
    return node;
}

} // namespace sk
