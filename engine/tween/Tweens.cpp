/*
 * Builds tweens, adds them to the world's manager and returns them already running or waiting.
 * Node properties, paths and material colours have tween classes of their own. The rest are plain
 * tweens whose Driver is made of closures, mostly by blend, and which go through launch. In those,
 * the start value sits in a shared block that begin fills when the delay ends and apply reads on
 * each frame. Because the manager holds a reference, callers may ignore the returned pointer.
 */
#include "engine/tween/Tweens.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Material.h"
#include "engine/tween/MaterialColorTween.h"
#include "engine/tween/NodeTween.h"
#include "engine/tween/PathTween.h"
#include "engine/tween/TweenAllocator.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sk {

namespace {

// Runs a driver as a plain Tween. The target is what lets killTarget and the node's destruction
// end it, since a driver alone names no node.
TweenPtr launch(World& world, float seconds, SceneNode* target, Tween::Driver driver) {
    auto tween = std::allocate_shared<Tween>(TweenAllocator<Tween>(), seconds, std::move(driver));
    tween->setTarget(target);
    world.tweens().add(tween);
    return tween;
}

// A straight blend from the value read at the start to `to`, landing exactly on `to`.
template <class T, class Get, class Set>
Tween::Driver blend(Get get, Set set, T to) {
    // The two closures are separate objects, so the start value is shared by pointer for what
    // begin reads to reach apply.
    auto from = std::make_shared<T>();
    // From 2 to 10, half the time gives an eased t of 0.75 and so a value of 8.
    return Tween::Driver{[get, from] { get(*from); },
                         [set, from, to](float t) { set(t >= 1 ? to : T(glm::mix(*from, to, t))); },
                         {}};
}

template <class To>
TweenPtr launchNode(SceneNode& node, NodeTween::Property property, To to, float seconds) {
    auto tween = std::allocate_shared<NodeTween>(TweenAllocator<NodeTween>(), node, property, to, seconds);
    node.world().tweens().add(tween);
    return tween;
}

template <class Element>
TweenPtr elementColor(Element& element, Rgba to, float seconds) {
    // The closures outlive this call and may outlive the element, so they hold a Ref and test it
    // before each use.
    Ref<Element> ref(element);
    Tween::Driver d = blend(
        [ref](Rgba& out) {
            if (Element* e = ref.get())
                out = e->color;
        },
        [ref](Rgba value) {
            if (Element* e = ref.get())
                e->color = value;
        },
        to);
    // The element can go while its node stays, which the tie to the node would not notice; this
    // ends the tween then.
    d.valid = [ref] { return ref.alive(); };
    return launch(element.world(), seconds, &element.node(), std::move(d));
}

} // namespace

TweenPtr Tweens::move(SceneNode& node, Vec3 to, float seconds) {
    return launchNode(node, NodeTween::Property::Position, to, seconds);
}

TweenPtr Tweens::moveLocal(SceneNode& node, Vec3 to, float seconds) {
    return launchNode(node, NodeTween::Property::LocalPosition, to, seconds);
}

// For all three axes the goal travels in the vector's x, and the property tells which coordinate
// it is for: moveY to 5 passes (5, 0, 0).
TweenPtr Tweens::moveX(SceneNode& node, float to, float seconds) {
    return launchNode(node, NodeTween::Property::X, Vec3(to, 0, 0), seconds);
}
TweenPtr Tweens::moveY(SceneNode& node, float to, float seconds) {
    return launchNode(node, NodeTween::Property::Y, Vec3(to, 0, 0), seconds);
}
TweenPtr Tweens::moveZ(SceneNode& node, float to, float seconds) {
    return launchNode(node, NodeTween::Property::Z, Vec3(to, 0, 0), seconds);
}

TweenPtr Tweens::movePath(SceneNode& node, std::vector<Vec3> points, float seconds) {
    // Relies on the points being copied, since this vector is gone once the call returns.
    return movePathAlong(node, points, seconds);
}

TweenPtr Tweens::movePathAlong(SceneNode& node, std::span<const Vec3> points, float seconds) {
    auto tween = std::allocate_shared<PathTween>(TweenAllocator<PathTween>(), node, points, seconds);
    node.world().tweens().add(tween);
    return tween;
}

TweenPtr Tweens::rotate(SceneNode& node, Vec3 degrees, float seconds) {
    // The angles become an orientation here, so whole turns are lost: 370 degrees is the same goal
    // as 10.
    return launchNode(node, NodeTween::Property::Rotation, quatFromEuler(degrees), seconds);
}

TweenPtr Tweens::rotateLocal(SceneNode& node, Vec3 degrees, float seconds) {
    return launchNode(node, NodeTween::Property::LocalRotation, quatFromEuler(degrees), seconds);
}

TweenPtr Tweens::scale(SceneNode& node, Vec3 to, float seconds) {
    return launchNode(node, NodeTween::Property::LocalScale, to, seconds);
}

TweenPtr Tweens::scale(SceneNode& node, float to, float seconds) {
    return scale(node, Vec3(to), seconds);
}

TweenPtr Tweens::punchScale(SceneNode& node, Vec3 punch, float seconds, int vibrato, float elasticity) {
    Ref<SceneNode> ref(node);
    // A vibrato of zero or less still gives one swing.
    const float swings = float(std::max(1, vibrato));
    // The finite test comes first because std::clamp would let a NaN through into the scale.
    const float back = std::isfinite(elasticity) ? std::clamp(elasticity, 0.0f, 1.0f) : 1.0f;
    auto from = std::make_shared<Vec3>(1.0f);
    Tween::Driver d{[ref, from] {
                        if (SceneNode* n = ref.get())
                            *from = n->localScale();
                    },
                    [ref, from, punch, swings, back](float t) {
                        SceneNode* n = ref.get();
                        if (!n)
                            return;
                        if (t >= 1) {
                            n->setLocalScale(*from);
                            return;
                        }
                        // With 2 swings, t = 0.125 is the first peak: the wave is 1 and the fade
                        // 0.875, so the scale is the start plus 0.875 of the punch. At t = 0.375
                        // the wave is -1; an elasticity of 0.5 halves it and the fade is 0.625,
                        // giving minus 0.3125 of the punch. As t is eased, the early swings are
                        // the quicker ones.
                        float wave = std::sin(2 * std::numbers::pi_v<float> * swings * t);
                        if (wave < 0)
                            wave *= back;
                        n->setLocalScale(*from + punch * ((1 - t) * wave));
                    },
                    {}};
    return launch(node.world(), seconds, &node, std::move(d));
}

TweenPtr Tweens::color(SceneNode& owner, const std::shared_ptr<Material>& material, Rgba to, float seconds) {
    if (!material) {
        Log::warn("Tweens::color: no material; nothing is animated");
        // The caller gets an ended tween instead of null, so chained calls such as setDelay still
        // work. Its completion never runs, and a sequence refuses it.
        auto ended = std::make_shared<Tween>(seconds);
        ended->kill();
        return ended;
    }
    auto tween = std::allocate_shared<MaterialColorTween>(TweenAllocator<MaterialColorTween>(), owner,
                                                          material, to, seconds);
    owner.world().tweens().add(tween);
    return tween;
}

TweenPtr Tweens::color(UIImage& image, Rgba to, float seconds) {
    return elementColor(image, to, seconds);
}

TweenPtr Tweens::color(UIText& text, Rgba to, float seconds) {
    return elementColor(text, to, seconds);
}

TweenPtr Tweens::anchoredPosition(UIRect& rect, Vec2 to, float seconds) {
    Ref<UIRect> ref(rect);
    Tween::Driver d = blend(
        [ref](Vec2& out) {
            if (UIRect* r = ref.get())
                out = r->anchoredPosition();
        },
        [ref](Vec2 value) {
            if (UIRect* r = ref.get())
                r->setAnchoredPosition(value);
        },
        to);
    // As in elementColor, the UIRect may go before its node does.
    d.valid = [ref] { return ref.alive(); };
    return launch(rect.world(), seconds, &rect.node(), std::move(d));
}

// No valid check is set, so only the owner's end or a kill stops this tween early; whatever get
// and set reach must last until then. Without get the start is 0, and without set the tween still
// takes its time and completes.
TweenPtr Tweens::value(SceneNode& owner, std::function<float()> get, std::function<void(float)> set, float to,
                       float seconds) {
    Tween::Driver d = blend(
        [get = std::move(get)](float& out) {
            if (get)
                out = get();
        },
        [set = std::move(set)](float value) {
            if (set)
                set(value);
        },
        to);
    return launch(owner.world(), seconds, &owner, std::move(d));
}

} // namespace sk
