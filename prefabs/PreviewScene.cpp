/*
 * Builds a fixed demo scene in three parts: a camera, a small level with stalls and customers, and
 * a screen overlay. Everything is created in one pass; afterwards the scene moves by itself
 * through a tween that restarts on completion and scheduler routines that run until their node or
 * component is gone. These callbacks outlive the building function, so they capture Ref handles
 * and shared pointers by value instead of its local references. The pictures for the coin and the
 * rings are computed pixel by pixel.
 */
#include "prefabs/PreviewScene.h"

#include "engine/core/World.h"
#include "engine/scene/AudioSource.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/scene/WorldText.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "prefabs/SoundClips.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace sk {

namespace {

// Without a parent the node is created at the top level. The scale stays on the node, so children
// inherit it and have to undo it if they must keep their proportions.
SceneNode& meshNode(World& world, const char* name, MeshShape shape, Rgba color, Vec3 position, Vec3 scale,
                    SceneNode* parent = nullptr) {
    SceneNode& n = world.createNode(name, parent);
    n.setLocalPosition(position);
    n.setLocalScale(scale);
    n.addComponent<MeshRenderer>(shape, makeMaterial(color, name));
    return n;
}

// The offset counts from the anchor, a fraction of the parent with y upwards: anchor (0, 1) with
// offset (250, -110) lies 250 right of and 110 below the top left corner.
UIRect& uiNode(World& world, const char* name, SceneNode& parent, Vec2 anchor, Vec2 offset, Vec2 size) {
    SceneNode& n = world.createNode(name, &parent);
    auto& rect = n.addComponent<UIRect>();
    rect.anchor = anchor;
    rect.size = size;
    rect.setAnchoredPosition(offset);
    return rect;
}

// A filled disc, bottom row first, with a soft edge.
SpritePtr discSprite(int size, Rgba color, Rgba rim) {
    auto sprite = std::make_shared<Sprite>(size, size, "coin");
    const float r = float(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distances are measured from pixel centres, hence the 0.5, which keeps the disc
            // symmetric.
            const float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r);
            Rgba c = d < r * 0.72f ? color : rim;
            // Alpha falls from 1 to 0 over the last pixel before the radius. At size 64 the radius
            // is 32; a corner pixel is about 44.5 away, so the clamp makes it fully clear.
            c.a *= std::clamp(r - d, 0.0f, 1.0f);
            sprite->setPixel(x, y, c);
        }
    return sprite;
}

// A ring with a gap, so that its turning shows.
SpritePtr ringSprite(int size, Rgba color) {
    auto sprite = std::make_shared<Sprite>(size, size, "loading");
    const float r = float(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = float(x) + 0.5f - r, dy = float(y) + 0.5f - r;
            const float d = std::hypot(dx, dy);
            const float angle = std::atan2(dy, dx);
            Rgba c = color;
            // The smaller of the distances to the outer and inner edge gives the alpha, which
            // softens both by one pixel. At size 96 the band runs from about 29.8 to 48.
            c.a *= std::clamp(std::min(r - d, d - r * 0.62f), 0.0f, 1.0f);
            // The angle starts at -pi on the left side, where alpha is 0, and reaches full
            // strength 1.2 radians further on; the sharp step at +pi is the other end of the gap.
            c.a *= std::clamp((angle + 3.1416f) / 1.2f, 0.0f, 1.0f); // fades in from the gap
            sprite->setPixel(x, y, c);
        }
    return sprite;
}

// Redraws a use-time ring filled clockwise from the top to `fraction` (0..1).
void drawProgress(Sprite& sprite, float fraction) {
    // Every pixel is overwritten, so the same sprite can be redrawn each frame without clearing it
    // or allocating a new one.
    const int size = sprite.width();
    const float r = float(size) * 0.5f;
    const Rgba done(0.25f, 0.85f, 0.35f, 1), waiting(0.15f, 0.15f, 0.18f, 0.6f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = float(x) + 0.5f - r, dy = float(y) + 0.5f - r;
            const float d = std::hypot(dx, dy);
            // Clockwise from twelve o'clock, 0..1.
            float turn = std::atan2(dx, dy) / (2 * 3.14159265f);
            // With dx and dy swapped in atan2, zero is at the top and the angle grows clockwise.
            // The left half comes out negative and is moved up by one turn: straight left is
            // -0.25, so 0.75.
            turn = turn < 0 ? turn + 1 : turn;
            // A fraction of 0.5 therefore colours the right half as done.
            Rgba c = turn <= fraction ? done : waiting;
            c.a *= std::clamp(std::min(r - d, d - r * 0.55f), 0.0f, 1.0f);
            sprite.setPixel(x, y, c);
        }
}

// Walks a node from `from` to `to` and back, for ever, turning it to face where it goes.
void walk(SceneNode& node, Vec3 from, Vec3 to, float seconds) {
    // Only x decides the facing: 90 degrees towards +x, otherwise -90. A path along z alone would
    // not be faced correctly by this.
    node.setLocalEulerAngles(Vec3(0, to.x > from.x ? 90.0f : -90.0f, 0));
    Ref<SceneNode> ref(node);
    // Each finished leg starts the next with the ends swapped. The chain stops by itself when the
    // node is gone or destroyed at the end of a leg.
    Tweens::move(node, to, seconds)->onComplete([ref, from, to, seconds] {
        if (SceneNode* n = ref.get(); n && !n->isDestroyed())
            walk(*n, to, from, seconds);
    });
}

} // namespace

void buildPreviewScene(World& world) {
    // The camera looks down on the stalls at 50 degrees.
    SceneNode& cameraNode = world.createNode("Camera");
    // From this height a 50 degree pitch meets the ground near z 1.5 (-6.5 + 9.5 / tan 50),
    // between the waiting spot at z -1 and the stalls at z 3.
    cameraNode.setPosition(Vec3(0, 9.5f, -6.5f));
    cameraNode.setEulerAngles(Vec3(50, 0, 0));
    world.setMainCamera(&cameraNode.addComponent<Camera>());

    SceneNode& level = world.createNode("Preview");
    meshNode(world, "Floor", MeshShape::Plane, Rgba(0.30f, 0.66f, 0.42f, 1), Vec3(0, 0, 4), Vec3(16, 1, 20),
             &level);

    // Three stalls; the third is not bought yet and shows see-through.
    const Rgba stallColors[3] = {Rgba(0.86f, 0.22f, 0.62f, 1), Rgba(0.95f, 0.55f, 0.12f, 1),
                                 Rgba(0.22f, 0.42f, 0.92f, 0.35f)};
    for (int i = 0; i < 3; ++i) {
        // The name matters: the use-time ring further down finds its stall as "Stall1".
        const std::string name = "Stall" + std::to_string(i + 1);
        // The boxes stand at x -2.2, 0 and 2.2 with gaps of 0.4; a centre height of 1.2, half of
        // 2.4, puts their bottoms on the floor.
        SceneNode& stall = meshNode(world, name.c_str(), MeshShape::Box, stallColors[i],
                                    Vec3(-2.2f + 2.2f * float(i), 1.2f, 3), Vec3(1.8f, 2.4f, 1.6f), &level);
        // The label hangs just in front of the front face (local z -0.5 is the face).
        SceneNode& label = world.createNode("Number", &stall);
        // Local units are scaled by the stall: -0.52 times the depth 1.6 is -0.832, which is 0.032
        // in front of the face at -0.8.
        label.setLocalPosition(Vec3(0, 0.28f, -0.52f));
        // Cancels the stall's scale so that the digit is not stretched. These divisors must follow
        // any change to the stall's size.
        label.setLocalScale(Vec3(1 / 1.8f, 1 / 2.4f, 1 / 1.6f));
        auto& text = label.addComponent<WorldText>();
        text.text = std::to_string(i + 1);
        text.size = 0.7f;
    }
    SceneNode& price = world.createNode("Price", &level);
    // Half a unit above the top of the third stall, the one not bought yet.
    price.setPosition(Vec3(2.2f, 2.9f, 3));
    auto& priceText = price.addComponent<WorldText>();
    priceText.text = "$150";
    priceText.size = 0.5f;
    priceText.color = Rgba(1, 0.95f, 0.4f, 1);
    priceText.faceCamera = true;

    // The waiting spot with its customer, and a second customer walking by.
    meshNode(world, "Spot", MeshShape::Cylinder, Rgba(0.95f, 0.88f, 0.30f, 1), Vec3(0, 0.02f, -1),
             Vec3(1.3f, 0.02f, 1.3f), &level);
    meshNode(world, "Waiting", MeshShape::Capsule, Rgba(0.75f, 0.25f, 0.20f, 1), Vec3(0, 0.7f, -1),
             Vec3(0.7f), &level);
    SceneNode& walker = meshNode(world, "Walker", MeshShape::Capsule, Rgba(0.35f, 0.30f, 0.75f, 1),
                                 Vec3(-3.5f, 0.7f, 0.9f), Vec3(0.7f), &level);
    // Starts from the node's own position, so there is no jump; 7 units in 4 seconds each way.
    walk(walker, Vec3(-3.5f, 0.7f, 0.9f), Vec3(3.5f, 0.7f, 0.9f), 4.0f);

    // The spot's selection marker, hidden until a customer is picked: nothing of it may show.
    meshNode(world, "SpotMarker", MeshShape::Box, Rgba(1, 0, 0, 1), Vec3(-2.5f, 0.05f, -2.5f),
             Vec3(1, 0.1f, 1), &level)
        .setActive(false);

    // A burst over the middle stall, again every 1.5 seconds.
    SceneNode& burstNode = world.createNode("Burst", &level);
    burstNode.setPosition(Vec3(0, 2.6f, 3));
    auto& burst = burstNode.addComponent<ParticleEffect>();
    burst.color = Rgba(1, 0.9f, 0.25f, 1);
    burst.particleSize = 0.3f;
    burst.play();
    Ref<ParticleEffect> burstRef(burst);
    // The routine's step is copied each frame: its state lives outside it.
    auto nextBurst = std::make_shared<double>(1.5);
    // Returning false ends the routine, which happens once the effect no longer exists.
    world.scheduler().startRoutine(burstNode, [burstRef, nextBurst] {
        ParticleEffect* b = burstRef.get();
        if (!b)
            return false;
        // The small tolerance lets a frame count whose summed time falls just short of the mark.
        // Marks advance by a fixed 1.5 from the previous mark, not from the current time, so a
        // late frame at 1.51 still leaves the next burst at 3.0.
        if (b->world().time().time + 1e-6 >= *nextBurst) {
            b->play();
            *nextBurst += 1.5;
        }
        return true;
    });

    // The overlay: money counter, bubble, loading ring and a sound button.
    SceneNode& canvasNode = world.createNode("Canvas");
    canvasNode.addComponent<Canvas>();

    UIRect& money = uiNode(world, "Money", canvasNode, Vec2(0, 1), Vec2(250, -110), Vec2(420, 130));
    auto& moneyPanel = money.node().addComponent<UIImage>();
    moneyPanel.color = Rgba(0.12f, 0.14f, 0.22f, 0.85f);
    moneyPanel.cornerRadius = 40;
    // A child of the money panel, as is the amount, so both move along with it.
    UIRect& coin = uiNode(world, "Image", money.node(), Vec2(0, 0.5f), Vec2(75, 0), Vec2(96, 96));
    coin.node().addComponent<UIImage>().sprite =
        discSprite(64, Rgba(1.0f, 0.80f, 0.10f, 1), Rgba(0.85f, 0.55f, 0.05f, 1));
    UIRect& moneyText =
        uiNode(world, "TextMoney", money.node(), Vec2(0.5f, 0.5f), Vec2(50, 0), Vec2(280, 110));
    auto& moneyLabel = moneyText.node().addComponent<UIText>();
    moneyLabel.text = "1250";
    moneyLabel.fontSize = 80;
    moneyLabel.align = TextAlign::Left;

    // Placed at a fixed offset from the screen's centre; unlike the use-time ring it does not
    // follow anything in the level.
    UIRect& bubble = uiNode(world, "Bubble", canvasNode, Vec2(0.5f, 0.5f), Vec2(-170, -80), Vec2(300, 140));
    auto& bubblePanel = bubble.node().addComponent<UIImage>();
    bubblePanel.color = Rgba(0.98f, 0.96f, 0.78f, 1);
    bubblePanel.cornerRadius = 45;
    UIRect& bubbleText = uiNode(world, "TextCoin", bubble.node(), Vec2(0.5f, 0.5f), Vec2(0), Vec2(280, 120));
    auto& pay = bubbleText.node().addComponent<UIText>();
    pay.text = "$25";
    pay.fontSize = 72;
    pay.color = Rgba(0.15f, 0.45f, 0.15f, 1);

    UIRect& ring = uiNode(world, "Loading", canvasNode, Vec2(1, 1), Vec2(-110, -110), Vec2(120, 120));
    ring.node().addComponent<UIImage>().sprite = ringSprite(96, Rgba(1, 1, 1, 0.95f));
    Ref<SceneNode> ringRef(ring.node());
    world.scheduler().startRoutine(ring.node(), [ringRef] {
        SceneNode* n = ringRef.get();
        if (!n)
            return false;
        // Scaling by the frame time keeps the speed at 200 degrees per second at any frame rate, a
        // full turn in 1.8 seconds. The minus sign makes it turn clockwise.
        const float turn = -200.0f * n->world().time().deltaTime;
        n->setLocalEulerAngles(Vec3(0, 0, n->localEulerAngles().z + turn));
        return true;
    });

    // A use-time ring over the first stall, following it on screen and filling every 3 seconds: a
    // picture redrawn each frame.
    UIRect& progress = uiNode(world, "UseRing", canvasNode, Vec2(0.5f, 0.5f), Vec2(0), Vec2(110, 110));
    // The image and the routine share this one sprite, so redrawing it changes the picture the
    // image holds.
    auto progressSprite = std::make_shared<Sprite>(64, 64, "use");
    drawProgress(*progressSprite, 0);
    progress.node().addComponent<UIImage>().sprite = progressSprite;
    Ref<SceneNode> progressRef(progress.node());
    // The result of find is dereferenced unchecked, so the stalls must have been created before
    // this point.
    Ref<SceneNode> stallRef(*level.find("Stall1"));
    world.scheduler().startRoutine(progress.node(), [progressRef, stallRef, progressSprite] {
        SceneNode* n = progressRef.get();
        const SceneNode* stall = stallRef.get();
        const Camera* camera = n ? n->world().mainCamera() : nullptr;
        // A missing stall or camera only skips the frame and the routine goes on; it ends when the
        // ring's own node is gone.
        if (!n || !stall || !camera)
            return n != nullptr;
        // The stall's centre is at y 1.2, so the ring aims at y 3.5, which is 1.1 above the
        // stall's top.
        const Vec3 screen = camera->worldToScreenPoint(stall->position() + Vec3(0, 2.3f, 0));
        n->setPosition(Vec3(screen.x, screen.y, 0));
        // The remainder of the time over 3 seconds gives the fill: at 4.5 seconds it is 1.5 / 3,
        // half a ring, and at 6 it starts again from empty.
        drawProgress(*progressSprite, float(std::fmod(n->world().time().time, 3.0) / 3.0));
        return true;
    });

    // The end screen, hidden while playing: it would cover everything.
    UIRect& endPanel = uiNode(world, "EndPanel", canvasNode, Vec2(0.5f, 0.5f), Vec2(0), Vec2(0));
    // The zero size passed above is not what sizes this panel; stretching is.
    endPanel.stretch = true;
    auto& endShade = endPanel.node().addComponent<UIImage>();
    endShade.color = Rgba(1, 0, 0, 0.8f);
    endShade.blocksTouches = true;
    endPanel.node().setActive(false);

    UIRect& button = uiNode(world, "SoundButton", canvasNode, Vec2(1, 0), Vec2(-230, 140), Vec2(360, 140));
    auto& buttonImage = button.node().addComponent<UIImage>();
    buttonImage.color = Rgba(0.20f, 0.55f, 0.95f, 1);
    // Half the button's height of 140, which makes its ends full half circles.
    buttonImage.cornerRadius = 70;
    UIRect& buttonText = uiNode(world, "Text", button.node(), Vec2(0.5f, 0.5f), Vec2(0), Vec2(340, 120));
    auto& buttonLabel = buttonText.node().addComponent<UIText>();
    buttonLabel.text = "Sound";
    buttonLabel.fontSize = 64;
    auto& source = button.node().addComponent<AudioSource>();
    source.clip = SoundClips::coin();
    Ref<AudioSource> sourceRef(source);
    // The handler holds a Ref to the sound source on the same node, so a click after the source is
    // gone does nothing.
    button.node().addComponent<UIButton>().onClick = [sourceRef] {
        if (AudioSource* s = sourceRef.get())
            s->play();
    };
}

} // namespace sk
