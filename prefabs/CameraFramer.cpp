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

// How long the lens takes, once the camera has arrived, from the way's lens to the area's own.
constexpr float settleSeconds = 0.3f;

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

std::vector<Vec3> CameraFramer::moveContent(const SceneNode& level, int from, int to) {
    std::vector<Vec3> out = areaContent(level, from);
    // The elements of the areas it goes to, whole: the unlock pass offers from them as it sets out.
    for (const char* group : {LevelPrefab::toiletsName, LevelPrefab::waitPointsName})
        if (const SceneNode* parent = level.find(group))
            for (const auto& element : parent->children())
                if (const int a = areaOf(*element);
                    !element->isDestroyed() && a > std::min(from, to) && a <= std::max(from, to))
                    addVolumes(*element, out);
    return out;
}

std::optional<CameraFitter::Lens> CameraFramer::lensOnTheWay(const std::vector<Vec3>& content,
                                                             Vec2 screenSize, Vec3 position,
                                                             Vec3 eulerDegrees, ScreenInsets insets) {
    if (content.empty())
        return std::nullopt;
    return CameraFitter::lensForContent(screenSize, playFrame(screenSize, insets), position, eulerDegrees,
                                        content);
}

void CameraFramer::update(float dt) {
    // Found once and kept: a search of the node's components each frame is a cast per component.
    CameraFitter* fitter = fitter_.get();
    if (!fitter || fitter->isDestroyed()) {
        fitter = node().getComponent<CameraFitter>();
        fitter_ = fitter;
        if (!fitter)
            return;
    }
    LevelPC* level = level_.get();
    if (!level || level->isDestroyed()) {
        if (framedArea_ >= 0 || fitter->frame())
            fitter->setFrame(std::nullopt);
        framedArea_ = -1;
        levelArea_ = -1;
        moveContent_.clear();
        onTheWay_ = false;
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
    // there without the level's count). A count that has just changed is the level's own move setting
    // out from the pose it still stands at: the new area's offers are up from that frame on.
    const int levelArea = level->state().currentCameraPositionIndex;
    int area = levelArea;
    if (levelArea == levelArea_)
        for (size_t k = 0; k < poses.size(); ++k)
            if (const SceneNode* p = poses[k].get();
                p && int(k) != area && glm::distance(p->position(), node().position()) < 1e-3f)
                area = int(k);
    levelArea_ = levelArea;
    const SceneNode* pose = area >= 0 && size_t(area) < poses.size() ? poses[size_t(area)].get() : nullptr;
    const ScreenInsets insets = world().safeAreaInsets();
    if (area != framedArea_ || screen != framedScreen_ || insets != framedInsets_) {
        if (framedArea_ >= 0 && area != framedArea_) {
            moveContent_ = moveContent(level->node(), framedArea_, area);
            moveFrom_ = node().position();
        } else if (area != framedArea_) {
            moveContent_.clear();
        }
        framedArea_ = area;
        framedScreen_ = screen;
        framedInsets_ = insets;
        target_ = lensFor(level->node(), area, screen, insets);
    }
    // On the way to the area (the level's tween moves the camera there), the lens follows the pose so
    // both areas' content stays in the play area at every moment: the offers of both can be tapped all
    // along. A camera that jumps there takes the area's lens at once.
    if (!moveContent_.empty() && pose) {
        const float whole = glm::distance(moveFrom_, pose->position());
        const float left = glm::distance(node().position(), pose->position());
        if (whole > 1e-3f && left > 1e-3f)
            if (auto lens =
                    lensOnTheWay(moveContent_, screen, node().position(), node().eulerAngles(), insets)) {
                fitter->setFrame(lens);
                // At once, not at the fitter's next update: the pose it was measured from moves on.
                if (Camera* camera = fitter->came.get())
                    CameraFitter::applyLens(*camera, lens);
                onTheWay_ = true;
                return;
            }
    }
    moveContent_.clear();
    if (onTheWay_) {
        onTheWay_ = false;
        // From the way's lens to the area's without a jump: at a pose standing still, the fitter's blend
        // keeps on screen whatever both lenses show.
        if (target_) {
            fitter->setFrame(target_, settleSeconds);
            return;
        }
    }
    if (fitter->frame().has_value() != target_.has_value() ||
        (target_ &&
         (fitter->frame()->fieldOfView != target_->fieldOfView || fitter->frame()->shift != target_->shift)))
        fitter->setFrame(target_);
}

} // namespace sk
