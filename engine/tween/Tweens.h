#pragma once
// The ready-made animations: each builds a tween, hands it to the world's tween manager and returns it.

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSequence.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace sk {

class Material;
class SceneNode;
class UIImage;
class UIRect;
class UIText;

class Tweens {
  public:
    // Position in world space and in the parent's space.
    static TweenPtr move(SceneNode& node, Vec3 to, float seconds);
    static TweenPtr moveLocal(SceneNode& node, Vec3 to, float seconds);
    // One world coordinate; the other two are left to whatever else moves the node.
    static TweenPtr moveX(SceneNode& node, float to, float seconds);
    static TweenPtr moveY(SceneNode& node, float to, float seconds);
    static TweenPtr moveZ(SceneNode& node, float to, float seconds);
    // Straight segments from where the node is through `points` (world space), at one speed along the
    // whole path; ends exactly on the last point. Repeated points are allowed.
    static TweenPtr movePath(SceneNode& node, std::vector<Vec3> points, float seconds);
    // The same through points the caller keeps (they are copied), for walks that start all through play.
    static TweenPtr movePathAlong(SceneNode& node, std::span<const Vec3> points, float seconds);
    // To Euler angles (degrees), turning the shorter way.
    static TweenPtr rotate(SceneNode& node, Vec3 degrees, float seconds);
    static TweenPtr rotateLocal(SceneNode& node, Vec3 degrees, float seconds);
    // Local scale.
    static TweenPtr scale(SceneNode& node, Vec3 to, float seconds);
    static TweenPtr scale(SceneNode& node, float to, float seconds);
    // Swings the local scale around where it is by up to `punch`, `vibrato` times over the duration,
    // dying away and ending exactly on the start scale. `elasticity` (0..1) is how far each swing goes
    // back past the start, relative to the swing towards the punch.
    static TweenPtr punchScale(SceneNode& node, Vec3 punch, float seconds, int vibrato = 10,
                               float elasticity = 1);
    // A material's colour, belonging to `owner`: it ends without completing when the owner is destroyed,
    // and killTarget(owner) or killTarget(material) kills it.
    static TweenPtr color(SceneNode& owner, const std::shared_ptr<Material>& material, Rgba to,
                          float seconds);
    // The colour of a UI image or text; the tween belongs to the element's node.
    static TweenPtr color(UIImage& image, Rgba to, float seconds);
    static TweenPtr color(UIText& text, Rgba to, float seconds);
    // A UI element's anchored position; the tween belongs to the element's node.
    static TweenPtr anchoredPosition(UIRect& rect, Vec2 to, float seconds);
    // Any float, read once at the start and written every frame, belonging to `owner` (see color).
    static TweenPtr value(SceneNode& owner, std::function<float()> get, std::function<void(float)> set,
                          float to, float seconds);
    // A new empty sequence belonging to `owner`: destroying the owner kills it, its intervals and its
    // callbacks with it, so a sequence used as a timer never calls back into a destroyed object.
    static TweenSequencePtr sequence(SceneNode& owner) { return TweenSequence::create(owner); }
};

} // namespace sk
