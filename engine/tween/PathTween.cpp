#include "engine/tween/PathTween.h"

#include <algorithm>

namespace sk {

PathTween::PathTween(SceneNode& node, std::span<const Vec3> points, float seconds)
    : Tween(seconds), node_(node) {
    // The start point goes in front when the walk starts; room for it now, so starting allocates nothing.
    points_.reserve(points.size() + 1);
    points_.push_back(Vec3(0));
    points_.insert(points_.end(), points.begin(), points.end());
    length_.reserve(points_.size());
    setTarget(&node);
}

void PathTween::start() {
    SceneNode* n = node_.get();
    if (!n)
        return;
    points_[0] = n->position();
    length_.assign(1, 0.0f);
    for (size_t i = 1; i < points_.size(); ++i)
        length_.push_back(length_.back() + glm::length(points_[i] - points_[i - 1]));
}

void PathTween::render(double time) {
    SceneNode* n = node_.get();
    if (!n || length_.empty())
        return;
    const double duration = exactDuration();
    const float t = ease(float(duration > 0 ? std::clamp(time / duration, 0.0, 1.0) : 1.0));
    const float s = t * length_.back();
    // The first point further along than s ends the segment we are on; zero-length segments are
    // skipped because their end is not further along.
    const auto after = std::upper_bound(length_.begin(), length_.end(), s);
    if (t >= 1 || after == length_.end()) {
        n->setPosition(points_.back());
        return;
    }
    const size_t i = size_t(after - length_.begin());
    const float f = (s - length_[i - 1]) / (length_[i] - length_[i - 1]);
    n->setPosition(glm::mix(points_[i - 1], points_[i], f));
}

} // namespace sk
