#include "prefabs/CustomerPrefab.h"

#include "common/KVCatch.h"
#include "customers/PersonPC.h"
#include "customers/PersonTypePC.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/scene/Animator.h"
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

// A child of `body` at an absolute offset and size from the variant's feet: the body's own scale and
// place are divided out, so every part keeps the size it is given.
SceneNode& partNode(World& world, SceneNode& body, const Part& part) {
    const Vec3 bodyScale = body.localScale();
    const Vec3 bodyPos = body.localPosition();
    SceneNode& n = world.createNode(part.name, &body);
    n.setLocalPosition((part.position - bodyPos) / bodyScale);
    n.setLocalScale(part.size / bodyScale);
    n.setLocalEulerAngles(part.euler);
    n.addComponent<MeshRenderer>(part.shape, makeMaterial(part.color, part.name));
    return n;
}

void buildVariant(World& world, SceneNode& root, PersonPC& person, int index, const Look& look) {
    const std::string name = "Person" + std::to_string(index);
    SceneNode& variant = world.createNode(name, &root);
    // A little larger than life next to the stalls, so the looks read on a phone.
    variant.setLocalScale(Vec3(lookScale));
    auto& type = variant.addComponent<PersonTypePC>();
    type.person = Ref<PersonPC>(&person);
    auto& animator = variant.addComponent<Animator>();
    animator.setBool("isWalk", false);
    animator.setBool("isSit", false);

    // The body carries the two materials: the shirt and the tint that turns red while sitting
    // (transparent until then).
    SceneNode& body = world.createNode(name, &variant);
    body.setLocalPosition(Vec3(0, look.body.y * 0.5f, 0));
    body.setLocalScale(look.body);
    auto& renderer = body.addComponent<MeshRenderer>(MeshShape::Capsule, makeMaterial(look.shirt, name));
    renderer.materials.push_back(makeMaterial(Rgba(1, 0, 0, 0), name + "Tint"));

    SceneNode& tint = world.createNode("Tint", &body);
    tint.setLocalScale(Vec3(1.06f));
    tint.addComponent<MeshRenderer>(MeshShape::Capsule, renderer.materials[1]);

    const float headY = look.body.y + look.head * 0.42f;
    partNode(world, body, {"Head", MeshShape::Sphere, look.skin, Vec3(0, headY, 0), Vec3(look.head)});
    const Rgba eye(0.08f, 0.08f, 0.1f, 1);
    const float eyeZ = look.head * 0.45f, eyeX = look.head * 0.18f, eyeY = headY + look.head * 0.08f;
    partNode(world, body, {"EyeL", MeshShape::Sphere, eye, Vec3(-eyeX, eyeY, eyeZ), Vec3(0.07f)});
    partNode(world, body, {"EyeR", MeshShape::Sphere, eye, Vec3(eyeX, eyeY, eyeZ), Vec3(0.07f)});
    // Arms at the sides, in the shirt's colour but darker, so the build reads from above too.
    const Rgba sleeve(look.shirt.r * 0.8f, look.shirt.g * 0.8f, look.shirt.b * 0.8f, 1);
    const float armX = look.body.x * 0.5f + 0.05f, armY = look.body.y * 0.55f;
    partNode(world, body,
             {"ArmL", MeshShape::Capsule, sleeve, Vec3(-armX, armY, 0), Vec3(0.13f, 0.5f, 0.13f)});
    partNode(world, body,
             {"ArmR", MeshShape::Capsule, sleeve, Vec3(armX, armY, 0), Vec3(0.13f, 0.5f, 0.13f)});
    for (const Part& extra : look.extras) {
        Part placed = extra;
        // The extras are placed from the top of the head.
        placed.position.y += headY + look.head * 0.5f;
        partNode(world, body, placed);
    }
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
