#include "prefabs/CameraFramer.h"

#include "common/KvFunc.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Camera.h"
#include "level/LevelPC.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/LevelPrefab.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sk {

namespace {

constexpr float degToRad = 0.017453292f;

// The corners of every volume below `node`, moved by `offset`.
void addVolumes(const SceneNode& node, std::vector<Vec3>& out, Vec3 offset = Vec3(0)) {
    for (const auto& c : node.components())
        if (const auto* v = dynamic_cast<const TriggerVolume*>(c.get()); v && !v->isDestroyed()) {
            const WorldShape s = v->worldShape();
            for (int k = 0; k < 8; ++k)
                out.push_back(offset + Vec3(k & 1 ? s.boundsMax.x : s.boundsMin.x,
                                            k & 2 ? s.boundsMax.y : s.boundsMin.y,
                                            k & 4 ? s.boundsMax.z : s.boundsMin.z));
        }
    for (const auto& child : node.children())
        if (!child->isDestroyed())
            addVolumes(*child, out, offset);
}

// Where customers come up to a spot from (and the rewarded customer waits): that far in front of it.
constexpr float approachDepth = 2.5f;

// Whether `p` shows on the 1080 x 1920 reference screen from the pose, as the layout was drawn for.
bool onReferenceScreen(Vec3 p, Vec3 position, Vec3 euler) {
    const Vec3 v = glm::inverse(quatFromEuler(euler)) * (p - position);
    if (!(v.z > 0.3f))
        return false;
    const float half = std::tan(CameraFitter::referenceFieldOfView * 0.5f * degToRad);
    return std::abs(v.x / v.z) <= half * CameraFitter::referenceAspect && std::abs(v.y / v.z) <= half;
}

} // namespace

ScreenRect CameraFramer::playFrame(Vec2 screenSize, ScreenInsets insets) {
    const float margin = 0.025f * std::min(screenSize.x, screenSize.y);
    const ScreenRect top = HudPrefab::topBarOnScreen(screenSize, insets),
                     bottom = HudPrefab::bottomBarOnScreen(screenSize, insets);
    return ScreenRect{Vec2(std::max(insets.left, 0.0f) + margin, bottom.max.y + margin),
                      Vec2(screenSize.x - std::max(insets.right, 0.0f) - margin, top.min.y - margin)};
}

int CameraFramer::areaOf(const SceneNode& element) {
    const auto fields = KvFunc::stringToArray(element.name(), "-");
    return fields.size() >= 2 ? std::atoi(fields[1].c_str()) : 0;
}

std::vector<Vec3> CameraFramer::areaContent(const SceneNode& level, int area) {
    std::vector<Vec3> out;
    const SceneNode* cameras = level.find(LevelPrefab::cameraParentName);
    if (!cameras || area < 0 || size_t(area) >= cameras->children().size())
        return out;
    const SceneNode& pose = *cameras->child(size_t(area));
    for (const char* group : {LevelPrefab::toiletsName, LevelPrefab::waitPointsName}) {
        const SceneNode* parent = level.find(group);
        if (!parent)
            continue;
        for (const auto& element : parent->children()) {
            if (element->isDestroyed() || areaOf(*element) > area)
                continue;
            // An element any part of which the reference screen shows belongs in the frame whole.
            const size_t first = out.size();
            addVolumes(*element, out);
            if (group == LevelPrefab::waitPointsName)
                addVolumes(*element, out, Vec3(0, 0, -approachDepth));
            if (std::none_of(out.begin() + long(first), out.end(), [&](Vec3 p) {
                    return onReferenceScreen(p, pose.position(), pose.eulerAngles());
                }))
                out.resize(first);
        }
    }
    if (size_t(area) + 1 == cameras->children().size())
        if (const SceneNode* finish = level.find(LevelPrefab::nextAreaName))
            addVolumes(*finish, out);
    return out;
}

std::optional<CameraFitter::Lens> CameraFramer::lensFor(const SceneNode& level, int area, Vec2 screenSize,
                                                        ScreenInsets insets) {
    const SceneNode* cameras = level.find(LevelPrefab::cameraParentName);
    if (!cameras || area < 0 || size_t(area) >= cameras->children().size())
        return std::nullopt;
    const SceneNode& pose = *cameras->child(size_t(area));
    const std::vector<Vec3> content = areaContent(level, area);
    if (content.empty())
        return std::nullopt;
    return CameraFitter::lensForContent(screenSize, playFrame(screenSize, insets), pose.position(),
                                        pose.eulerAngles(), content);
}

void CameraFramer::update(float dt) {
    CameraFitter* fitter = node().getComponent<CameraFitter>();
    if (!fitter)
        return;
    LevelPC* level = level_.get();
    if (!level || level->isDestroyed()) {
        if (framedArea_ >= 0 || fitter->frame())
            fitter->setFrame(std::nullopt);
        framedArea_ = -1;
        level_ = nullptr;
        // The search walks every component: a few times a second is enough between levels.
        searchIn_ -= dt;
        if (searchIn_ > 0)
            return;
        searchIn_ = 0.25f;
        for (LevelPC* l : world().componentsOfType<LevelPC>())
            if (l->node().activeInHierarchy())
                level_ = l;
        level = level_.get();
        if (!level)
            return;
    }
    const Vec2 screen = world().viewportSize();
    const auto& poses = level->state().cameraSetPositions;
    // The level's area, unless the camera stands at another area's pose (a development key moves it
    // there without the level's count).
    int area = level->state().currentCameraPositionIndex;
    for (size_t k = 0; k < poses.size(); ++k)
        if (const SceneNode* p = poses[k].get();
            p && int(k) != area && glm::distance(p->position(), node().position()) < 1e-3f)
            area = int(k);
    const SceneNode* pose = area >= 0 && size_t(area) < poses.size() ? poses[size_t(area)].get() : nullptr;
    const ScreenInsets insets = world().safeAreaInsets();
    if (area != framedArea_ || screen != framedScreen_ || insets != framedInsets_) {
        const bool moved = framedArea_ >= 0 && area != framedArea_;
        framedArea_ = area;
        framedScreen_ = screen;
        framedInsets_ = insets;
        target_ = lensFor(level->node(), area, screen, insets);
        from_ = moved && fitter->frame() ? fitter->frame() : target_;
        moveFrom_ = node().position();
    }
    // The lens turns with the camera's own move to the area, in step with it; a camera that jumps
    // there takes the new lens at once.
    float progress = 1;
    if (pose && from_ && target_) {
        const float whole = glm::distance(moveFrom_, pose->position());
        if (whole > 1e-3f)
            progress = std::clamp(1 - glm::distance(node().position(), pose->position()) / whole, 0.0f, 1.0f);
    }
    if (progress >= 1 || !from_ || !target_) {
        from_ = target_;
        if (fitter->frame().has_value() != target_.has_value() ||
            (target_ && (fitter->frame()->fieldOfView != target_->fieldOfView ||
                         fitter->frame()->shift != target_->shift)))
            fitter->setFrame(target_);
        return;
    }
    CameraFitter::Lens lens;
    lens.fieldOfView = from_->fieldOfView + (target_->fieldOfView - from_->fieldOfView) * progress;
    lens.shift = from_->shift + (target_->shift - from_->shift) * progress;
    fitter->setFrame(lens);
}

} // namespace sk
