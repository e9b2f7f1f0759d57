/*
 * Checks what a copied node tree takes over, what it shares with the original and what is rebuilt.
 * Engine components are copied with the values they hold at that moment, while sprites and
 * materials stay the same objects. Nodes made by a prefab are built again by its builder, the one
 * way to get their game components back, and then placed as the original was. A copy goes under a
 * parent with its local placement or takes a given world pose.
 */
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/physics/BoxVolume.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereVolume.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace sk {
namespace {

// A HUD with a coin template built in place (no prefab): a picture with a text child, hidden.
struct CoinHud : ::testing::Test {
    World world;
    SceneNode& canvas = world.createNode("Canvas");
    SceneNode* coin = nullptr;
    SpritePtr picture = std::make_shared<Sprite>(4, 4, "coin");

    void SetUp() override {
        canvas.addComponent<Canvas>();
        coin = &world.createNode("SampleMoney", &canvas);
        auto& rect = coin->addComponent<UIRect>();
        rect.size = {80, 80};
        rect.setAnchoredPosition({120, -40});
        coin->addComponent<UIImage>().sprite = picture;
        SceneNode& label = world.createNode("TextMoney", coin);
        label.addComponent<UIRect>().size = {80, 40};
        label.addComponent<UIText>().text = "$0";
        coin->setActive(false);
    }
};

TEST_F(CoinHud, APlainTemplateIsCopiedAsItStandsAndTheCopyIsIndependent) {
    coin->find("TextMoney")->getComponent<UIText>()->color = Rgba(1, 0, 0, 1); // changed after building
    SceneNode& copy = world.instantiate(*coin, &canvas);

    EXPECT_FALSE(copy.activeSelf()); // activity is copied too
    EXPECT_EQ(copy.getComponent<UIRect>()->anchoredPosition(), Vec2(120, -40));
    EXPECT_EQ(copy.getComponent<UIRect>()->size, Vec2(80, 80));
    EXPECT_EQ(copy.getComponent<UIImage>()->sprite, picture); // pictures stay shared
    ASSERT_NE(copy.find("TextMoney"), nullptr);
    UIText* text = copy.find("TextMoney")->getComponent<UIText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "$0");
    EXPECT_EQ(text->color, Rgba(1, 0, 0, 1));

    text->text = "$25";
    copy.setActive(true);
    EXPECT_EQ(coin->find("TextMoney")->getComponent<UIText>()->text, "$0");
    EXPECT_FALSE(coin->activeSelf());
    // The deletion takes place in the frame that follows, so text is read when the original is
    // gone. A copy that shared its label with the template would fail here.
    world.destroy(*coin);
    world.advance(1.0 / 60);
    EXPECT_EQ(text->text, "$25");
}

TEST_F(CoinHud, ACoinPlacedOnAProjectedPointShowsThereUnderAScaledCanvas) {
    world.setViewportSize({540, 960}); // canvas scale 0.5
    SceneNode& eye = world.createNode("Camera");
    eye.setPosition({0, 5, -10});
    eye.setEulerAngles({20, 0, 0});
    const Camera& camera = eye.addComponent<Camera>();
    // The canvas lays itself out in its update, so this frame must run before anything is placed
    // under it.
    world.frame(1.0f / 60);

    // Quat takes w first, so this is no rotation. The copy starts at the top level and keeps its
    // world placement when it then goes under the scaled canvas.
    SceneNode& copy = world.instantiate(*coin, Vec3(0), Quat(1, 0, 0, 0));
    copy.setParent(&canvas, true);
    const Vec3 screen = camera.worldToScreenPoint({1, 0.5f, 2});
    // screen.z is a depth and not a pixel position, so it is left out.
    copy.setPosition(Vec3(screen.x, screen.y, 0)); // the overlay's world space is screen pixels
    EXPECT_NEAR(copy.getComponent<UIRect>()->screenRect().center().x, screen.x, 1e-3);
    EXPECT_NEAR(copy.getComponent<UIRect>()->screenRect().center().y, screen.y, 1e-3);
}

TEST(Instantiate, APlacedCopyTakesTheWorldPoseUnderATransformedParent) {
    World world;
    SceneNode& ground = world.createNode("Ground");
    ground.setPosition({5, 0, 5});
    ground.setEulerAngles({0, 90, 0});
    ground.setLocalScale(Vec3(2));
    SceneNode& level = world.createNode("Level");
    level.setLocalPosition({1, 2, 3});
    const Quat turned = quatFromEuler({0, 30, 0});
    // The pose is in world space, so the parent has to be undone: from Ground the offset is (-9,
    // 1, -5), which must be turned back by 90 degrees and halved. Level's own local position plays
    // no part.
    SceneNode& copy = world.instantiate(level, Vec3(-4, 1, 0), turned, &ground);
    EXPECT_EQ(copy.parent(), &ground);
    EXPECT_NEAR(glm::length(copy.position() - Vec3(-4, 1, 0)), 0, 1e-5);
    // A quaternion and its negative are the same rotation, so only the size of the dot product
    // counts.
    EXPECT_NEAR(std::abs(glm::dot(copy.rotation(), turned)), 1, 1e-5);
}

// A piece made once and copied around a ring: the copies share the material the template holds now.
TEST(Instantiate, CopiesShareTheTemplatesMaterialSoOneTweenColoursThemAll) {
    World world;
    SceneNode& ring = world.createNode("Ring");
    SceneNode& piece = world.createNode("Piece", &ring);
    piece.setLocalPosition({0, 0.1f, 0});
    piece.addComponent<MeshRenderer>(MeshShape::Box, makeMaterial(Rgba(0.2f)));
    MaterialPtr mat = makeMaterial(Rgba(1));
    piece.getComponent<MeshRenderer>()->setMaterial(mat);
    piece.setActive(false);

    std::vector<SceneNode*> copies;
    for (int i = 0; i < 3; ++i) {
        SceneNode& p = world.instantiate(piece, &ring);
        p.setName("p_" + std::to_string(i));
        p.setLocalEulerAngles({0, 0, 4.0f * float(i)});
        copies.push_back(&p);
    }
    EXPECT_EQ(ring.childCount(), 4u);
    Tweens::color(ring, mat, Rgba(1, 0, 0, 1), 1.0f);
    // Sixty frames cover the whole second of the tween, and the exact comparison of the colour
    // below needs it to end on its target value.
    world.advance(1.0);
    for (SceneNode* p : copies) {
        EXPECT_EQ(p->localPosition(), Vec3(0, 0.1f, 0));
        EXPECT_EQ(p->getComponent<MeshRenderer>()->material(), mat);
    }
    EXPECT_EQ(mat->color, Rgba(1, 0, 0, 1));
}

TEST(Instantiate, ACopiedVolumeIsAVolumeOfItsOwn) {
    World world;
    SceneNode& seat = world.createNode("Seat");
    seat.addComponent<BoxVolume>(Vec3(1));
    SceneNode& body = world.createNode("Body");
    body.setPosition({10, 0, 0});
    body.addComponent<SphereVolume>(0.25f).movingBody = true;

    SceneNode& other = world.instantiate(body);
    other.setPosition({0, 0, 0});
    ASSERT_NE(other.getComponent<SphereVolume>(), nullptr);
    EXPECT_TRUE(other.getComponent<SphereVolume>()->movingBody);
    EXPECT_FLOAT_EQ(other.getComponent<SphereVolume>()->radius, 0.25f);
    // A frame of this length holds one fixed step. A copy unknown to the physics world would leave
    // the count at 0.
    world.frame(Time::fixedDeltaTime);
    EXPECT_EQ(world.physics().contactCount(), 1u); // the copy touches the seat; the original is far off
}

// A game component: only its prefab can rebuild it.
struct Behaviour : Component {
    // In the prefab below this points at a child of the same root. Copied as a plain value it
    // would still name the original's child, so the builder has to set it again.
    Ref<SceneNode> marker;
};

TEST(Instantiate, APlainCopyRebuildsItsPrefabChildren) {
    World world;
    auto stallPrefab = makePrefab("Stall", [](SceneNode& root) {
        root.addComponent<Behaviour>().marker = root.world().createNode("Marker", &root);
    });
    SceneNode& group = world.createNode("Group");
    group.addComponent<UIText>().text = "kept";
    // The builder never sets this position, so the copy has it only if the placement is put back
    // after the rebuild.
    stallPrefab->instantiate(world, &group).setLocalPosition({2, 0, 0});

    SceneNode& copy = world.instantiate(group);
    EXPECT_EQ(copy.getComponent<UIText>()->text, "kept");
    SceneNode* stall = copy.find("Stall");
    ASSERT_NE(stall, nullptr);
    EXPECT_EQ(stall->localPosition(), Vec3(2, 0, 0));
    ASSERT_NE(stall->getComponent<Behaviour>(), nullptr);
    EXPECT_EQ(stall->getComponent<Behaviour>()->marker.get(), stall->find("Marker"));
}

// A template with a game component that no prefab built: debug builds stop, release builds log and
// copy the rest.
TEST(InstantiateDeathTest, AGameComponentOutsideAPrefabCannotBeCopied) {
    World world;
    ScopedLogCapture log;
    SceneNode& group = world.createNode("Group");
    group.addComponent<Behaviour>();
    group.addComponent<UIText>().text = "kept";
#ifndef NDEBUG
    // This style starts the test again in a child process instead of only forking, so the lines
    // above run there as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(world.instantiate(group), "node \"Group\" cannot be copied.*prefab root");
#else
    SceneNode& copy = world.instantiate(group);
    EXPECT_EQ(copy.getComponent<Behaviour>(), nullptr);
    EXPECT_EQ(copy.getComponent<UIText>()->text, "kept");
    // The one game component gives one line; copying the text component adds none.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("cannot be copied"));
#endif
}

TEST(Instantiate, ACopyUnderItsOwnOriginalCopiesTheOriginalOnce) {
    World world;
    SceneNode& n = world.createNode("n");
    world.createNode("child", &n);
    // The copy joins the very child list it is made from. n ends with child and the copy, and the
    // copy with child alone: if it were attached before the children are read, it would go on to
    // copy itself.
    SceneNode& copy = world.instantiate(n, &n);
    EXPECT_EQ(n.childCount(), 2u);
    EXPECT_EQ(copy.childCount(), 1u);
}

} // namespace
} // namespace sk
