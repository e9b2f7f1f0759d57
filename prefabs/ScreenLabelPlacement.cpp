#include "prefabs/ScreenLabelPlacement.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/TextMetrics.h"
#include "engine/scene/WorldText.h"
#include "engine/ui/UIRect.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "level/LevelPC.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/LevelPrefab.h"
#include "presentation/RefusalToast.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

constexpr float degToRad = 0.017453292f;
// Room kept between two bubbles, and between a bubble and an edge, in screen pixels per 1000 of the
// screen's smaller side.
constexpr float gapPerMille = 8;

void grow(ScreenRect& r, bool& any, Vec2 p) {
    r.min = any ? glm::min(r.min, p) : p;
    r.max = any ? glm::max(r.max, p) : p;
    any = true;
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

ScreenRect moved(const ScreenRect& r, Vec2 by) {
    return ScreenRect{r.min + by, r.max + by};
}

bool shown(const SceneNode* n) {
    return n && !n->isDestroyed() && n->activeInHierarchy();
}

// Grows `out` by the screen points of the box's corners; false when one is behind the camera.
bool corners(const Camera& camera, const Bounds& b, ScreenRect& out, bool& any) {
    for (int c = 0; c < 8; ++c) {
        const Vec3 p(c & 1 ? b.max().x : b.min().x, c & 2 ? b.max().y : b.min().y,
                     c & 4 ? b.max().z : b.min().z);
        const Vec3 s = camera.worldToScreenPoint(p);
        if (s.z <= camera.nearClip)
            return false;
        grow(out, any, Vec2(s));
    }
    return true;
}

} // namespace

ScreenLabelPlacement::ScreenLabelPlacement(World& world, SceneNode& bubbles, RefusalToast* refusal)
    : world_(world), bubbles_(&bubbles), refusal_(refusal) {}

bool ScreenLabelPlacement::bubbleRect(const SceneNode& bubble, ScreenRect& out) {
    bool any = false;
    for (const auto& c : bubble.children()) {
        if (!shown(c.get()) || c->name() == "Tail" || c->name() == "ControlPoint" ||
            c->name() == "ControlPoint2")
            continue;
        if (const auto* r = c->getComponent<UIRect>()) {
            const ScreenRect s = r->screenRect();
            grow(out, any, s.min);
            grow(out, any, s.max);
        }
    }
    return any;
}

bool ScreenLabelPlacement::worldTextRect(const Camera& camera, const SceneNode& textNode, ScreenRect& out) {
    const auto* t = textNode.getComponent<WorldText>();
    if (!t)
        return false;
    const Vec3 s = camera.worldToScreenPoint(textNode.position());
    if (s.z <= camera.nearClip)
        return false;
    // Pixels per world unit at the text's depth: it faces the camera.
    const float perUnit =
        camera.world().viewportSize().y / (2 * s.z * std::tan(camera.fieldOfView * 0.5f * degToRad));
    const float width = TextMetrics::current().lineWidth(t->text, t->size) * perUnit;
    const float x0 = t->align == TextAlign::Left    ? s.x
                     : t->align == TextAlign::Right ? s.x - width
                                                    : s.x - width / 2;
    const float half = t->size * perUnit * 0.5f;
    out = ScreenRect{Vec2(x0, s.y - half), Vec2(x0 + width, s.y + half)};
    return true;
}

bool ScreenLabelPlacement::offerLabelRect(const Camera& camera, const SceneNode& label, ScreenRect& out) {
    bool any = false;
    if (const SceneNode* plate = label.find("Plate"))
        if (const auto* mesh = plate->getComponent<MeshRenderer>())
            if (!corners(camera, mesh->worldBounds(), out, any))
                return false;
    if (const SceneNode* text = label.find("Text"); text && !text->isDestroyed()) {
        ScreenRect t;
        if (!worldTextRect(camera, *text, t))
            return false;
        grow(out, any, t.min);
        grow(out, any, t.max);
    }
    return any;
}

void ScreenLabelPlacement::onFrame(float dt) {
    const bool drawn = world_.screen().drawn();
    track(dt, !drawn);
    if (!drawn) {
        stale_ = true;
        return;
    }
    place();
}

void ScreenLabelPlacement::refresh() {
    if (stale_)
        place();
}

void ScreenLabelPlacement::track(float dt, bool bubbles) {
    LevelPC* level = level_.get();
    if (!level || level->isDestroyed()) {
        level_ = nullptr;
        // The search walks every component: a few times a second is enough between levels.
        searchIn_ -= dt;
        if (searchIn_ <= 0) {
            searchIn_ = 0.25f;
            for (LevelPC* l : world_.componentsOfType<LevelPC>())
                if (l->node().activeInHierarchy())
                    level_ = l;
        }
    }
    if (!bubbles)
        return;
    // Who gives way to whom follows the order in which the bubbles first showed: kept frame by frame,
    // so that a pass asked for later sees the order every frame's pass would have built.
    SceneNode* parent = bubbles_.get();
    if (!parent || parent->isDestroyed())
        return;
    // An entry is its bubble's while the handle still finds that node at the address kept; entries of
    // gone bubbles never match again, so they keep no one from their place in the order, and are
    // dropped when a new bubble shows (the pass drops them too). The shown bubbles mostly come in the
    // order of their entries: the next entry is tried first.
    auto is = [](const Bubble& b, const SceneNode* node) { return b.raw == node && b.node.get() == node; };
    size_t next = 0;
    for (const auto& c : parent->children()) {
        SceneNode* node = c.get();
        // Most are hidden (kept for customers to come): the activity flag alone turns them away.
        if (!node->activeInHierarchy() || node->isDestroyed())
            continue;
        if (next < moved_.size() && is(moved_[next], node)) {
            ++next;
            continue;
        }
        const auto it =
            std::find_if(moved_.begin(), moved_.end(), [&](const Bubble& b) { return is(b, node); });
        if (it != moved_.end()) {
            next = size_t(it - moved_.begin()) + 1;
            continue;
        }
        moved_.erase(std::remove_if(moved_.begin(), moved_.end(),
                                    [](const Bubble& b) { return !b.node.get() || b.node->isDestroyed(); }),
                     moved_.end());
        moved_.push_back(Bubble{Ref<SceneNode>(node), node, {}, Vec2(0), node->position(), false});
        next = moved_.size();
    }
}

void ScreenLabelPlacement::place() {
    stale_ = false;
    placed_.clear();
    obstacles_.clear();
    const Camera* camera = world_.mainCamera();
    if (!camera)
        return;
    LevelPC* level = level_.get();
    if (level && level->isDestroyed())
        level = nullptr;
    // The refusal line stays where the HUD puts it; numbers and bubbles keep off it.
    const RefusalToast* refusal = refusal_.get();
    refusalShown_ = refusal && !refusal->isDestroyed() && refusal->screenRect(refusalRect_);
    if (refusalShown_) {
        placed_.push_back({"refusal", refusal->panel, refusalRect_});
        obstacles_.push_back(refusalRect_);
    }
    if (level)
        placeNumbers(*camera, *level);
    placeBubbles();
}

ScreenLabelPlacement::Labels& ScreenLabelPlacement::labelsOf(std::vector<Labels>& kept, size_t index,
                                                             SceneNode& element) {
    static constexpr const char* paths[3] = {"Money/Money", "Money/Video", "Money/VideoOnly"};
    if (kept.size() <= index)
        kept.resize(index + 1);
    Labels& l = kept[index];
    bool current = l.element == &element;
    for (size_t k = 0; current && k < 3; ++k)
        current =
            !l.found[k] || (l.label[k] && (!l.hasPlate[k] || l.plate[k]) && (!l.hasText[k] || l.text[k]));
    if (current)
        return l;
    // The labels come with the element's template and stay; looked up again only if one of them went.
    l = Labels{};
    l.element = &element;
    for (size_t k = 0; k < 3; ++k) {
        SceneNode* label = element.find(paths[k]);
        l.found[k] = label != nullptr;
        l.label[k] = label;
        SceneNode* plate = label ? label->find("Plate") : nullptr;
        l.hasPlate[k] = plate != nullptr;
        l.plate[k] = plate;
        SceneNode* text = label ? label->find("Text") : nullptr;
        l.hasText[k] = text != nullptr;
        l.text[k] = text;
    }
    return l;
}

bool ScreenLabelPlacement::keptLabelRect(const Camera& camera, const Labels& l, size_t k, ScreenRect& out) {
    bool any = false;
    if (const SceneNode* plate = l.plate[k].get())
        if (const auto* mesh = plate->getComponent<MeshRenderer>())
            if (!corners(camera, mesh->worldBounds(), out, any))
                return false;
    if (const SceneNode* text = l.text[k].get(); text && !text->isDestroyed()) {
        ScreenRect t;
        if (!worldTextRect(camera, *text, t))
            return false;
        grow(out, any, t.min);
        grow(out, any, t.max);
    }
    return any;
}

void ScreenLabelPlacement::placeNumbers(const Camera& camera, LevelPC& level) {
    static constexpr const char* kinds[3] = {"price", "video", "video-only"};
    const Vec2 screen = world_.viewportSize();
    const ScreenRect field{Vec2(0),
                           Vec2(screen.x, HudPrefab::topBarOnScreen(screen, world_.safeAreaInsets()).min.y)};
    const auto& spots = level.state().waitPointPCsList;
    for (size_t i = 0; i < spots.size(); ++i) {
        WaitPointPC* spot = spots[i].get();
        if (!spot || spot->isDestroyed() || !spot->node().activeInHierarchy())
            continue;
        const Labels& kept = labelsOf(spotLabels_, i, spot->node());
        for (size_t k = 0; k < 3; ++k) {
            ScreenRect r;
            if (shown(kept.label[k].get()) && keptLabelRect(camera, kept, k, r)) {
                placed_.push_back({kinds[k], Ref<SceneNode>(&spot->node()), r});
                obstacles_.push_back(r);
            }
        }
    }
    const auto& stalls = level.state().toiletPCsList;
    for (size_t i = 0; i < stalls.size(); ++i) {
        ToiletPC* stall = stalls[i].get();
        if (!stall || stall->isDestroyed() || !stall->node().activeInHierarchy())
            continue;
        // The offer labels shown: they carry their tap boxes and stay where the layout puts them.
        const size_t first = placed_.size();
        const Labels& kept = labelsOf(stallLabels_, i, stall->node());
        for (size_t k = 0; k < 3; ++k) {
            ScreenRect r;
            if (shown(kept.label[k].get()) && keptLabelRect(camera, kept, k, r)) {
                placed_.push_back({kinds[k], Ref<SceneNode>(&stall->node()), r});
                obstacles_.push_back(r);
            }
        }
        WorldText* number = stall->textToiletNumber.get();
        if (!number || !shown(&number->node()))
            continue;
        SceneNode& node = number->node();
        // Back to the template's place first: the number moves only as long as a label is in its way.
        node.setLocalPosition(Vec3(0));
        ScreenRect r;
        if (!worldTextRect(camera, node, r))
            continue;
        float lift = 0;
        for (size_t i = first; i < placed_.size(); ++i)
            if (overlap(moved(r, Vec2(0, lift)), placed_[i].rect))
                lift = std::max(lift, placed_[i].rect.max.y - r.min.y + 2);
        if (lift > 0) {
            // Up the screen by `lift` pixels: along the camera's up axis, scaled at the number's depth.
            const Vec3 s = camera.worldToScreenPoint(node.position());
            const float perUnit =
                world_.viewportSize().y / (2 * s.z * std::tan(camera.fieldOfView * 0.5f * degToRad));
            const Vec3 up = camera.node().rotation() * Vec3(0, 1, 0);
            node.setPosition(node.position() + up * (lift / perUnit));
            r = moved(r, Vec2(0, lift));
        }
        // A number the top bar would cover, or an edge cut, is not shown: the stall is off the field.
        // Nor is one under the refusal line, for the moment it shows.
        const bool inField = r.min.x >= field.min.x && r.max.x <= field.max.x && r.min.y >= field.min.y &&
                             r.max.y <= field.max.y && !(refusalShown_ && overlap(r, refusalRect_));
        number->color.a = inField ? 1.0f : 0.0f;
        if (!inField)
            continue;
        placed_.push_back({"number", Ref<SceneNode>(&stall->node()), r});
        obstacles_.push_back(r);
    }
    // The finish plate, when it shows.
    if (SceneNode* finish = level.state().nextAreaTrf.get(); shown(finish)) {
        if (const SceneNode* click = finish->find("Click"))
            if (const auto* v = click->getComponent<TriggerVolume>()) {
                const WorldShape w = v->worldShape();
                ScreenRect r;
                bool any = false;
                for (int c = 0; c < 8; ++c) {
                    const Vec3 s = camera.worldToScreenPoint(Vec3(c & 1 ? w.boundsMax.x : w.boundsMin.x,
                                                                  c & 2 ? w.boundsMax.y : w.boundsMin.y,
                                                                  c & 4 ? w.boundsMax.z : w.boundsMin.z));
                    if (s.z > camera.nearClip)
                        grow(r, any, Vec2(s));
                }
                if (any)
                    obstacles_.push_back(r);
            }
    }
}

void ScreenLabelPlacement::placeBubbles() {
    SceneNode* parent = bubbles_.get();
    for (Bubble& b : moved_)
        b.seen = false;
    if (!parent || parent->isDestroyed())
        return;
    const Vec2 screen = world_.viewportSize();
    const float gap = gapPerMille * 0.001f * std::min(screen.x, screen.y);
    const ScreenRect top = HudPrefab::topBarOnScreen(screen, world_.safeAreaInsets());
    // Between the bars: a bubble over the bottom bar would cover the hint and be cut by the edge.
    const ScreenRect bottom = HudPrefab::bottomBarOnScreen(screen, world_.safeAreaInsets());
    const ScreenRect area{Vec2(gap, bottom.max.y + gap), Vec2(screen.x - gap, top.min.y - gap)};

    // Each shown bubble at its own place: as its customer left it, this pass's last move taken back.
    for (const auto& c : parent->children()) {
        SceneNode* node = c.get();
        if (!shown(node))
            continue;
        auto it =
            std::find_if(moved_.begin(), moved_.end(), [&](const Bubble& b) { return b.node.get() == node; });
        if (it == moved_.end()) {
            moved_.push_back(Bubble{Ref<SceneNode>(node), node, {}, Vec2(0), node->position(), false});
            it = moved_.end() - 1;
        } else if (node->position() == it->leftAt) {
            node->setPosition(node->position() - Vec3(it->move, 0));
        }
        it->seen = true;
        it->move = Vec2(0);
        if (!bubbleRect(*node, it->rect))
            it->seen = false;
    }
    // Gone bubbles are forgotten; the rest keep their order, that of the customers' bubbles.
    moved_.erase(std::remove_if(moved_.begin(), moved_.end(),
                                [](const Bubble& b) { return !b.node.get() || b.node->isDestroyed(); }),
                 moved_.end());

    // Inside the screen between the bars; then clear of the labels, the finish and the bubbles
    // placed before, by the smallest sideways step, kept inside.
    auto inside = [&](Vec2 m, const ScreenRect& r) {
        const ScreenRect at = moved(r, m);
        if (at.min.x < area.min.x)
            m.x += area.min.x - at.min.x;
        else if (at.max.x > area.max.x)
            m.x -= at.max.x - area.max.x;
        if (at.max.y > area.max.y)
            m.y -= at.max.y - area.max.y;
        if (moved(r, m).min.y < area.min.y)
            m.y += area.min.y - moved(r, m).min.y;
        return m;
    };
    for (size_t i = 0; i < moved_.size(); ++i) {
        Bubble& b = moved_[i];
        if (!b.seen)
            continue;
        // Whether the bubble moved by `m` keeps clear of every label, the finish and the bubbles
        // placed before it.
        auto clearAt = [&](Vec2 m) {
            const ScreenRect at = moved(b.rect, m);
            for (const ScreenRect& o : obstacles_)
                if (overlap(at, o))
                    return false;
            for (size_t j = 0; j < i; ++j)
                if (moved_[j].seen && overlap(at, moved(moved_[j].rect, moved_[j].move)))
                    return false;
            return true;
        };
        // The smallest move that frees it: its own place kept inside, or beside, above or below one
        // of what is in the way.
        Vec2 m = inside(Vec2(0), b.rect);
        if (!clearAt(m)) {
            Vec2 best = m;
            float bestLength = INFINITY;
            auto consider = [&](Vec2 c) {
                c = inside(c, b.rect);
                const float length = glm::length(c);
                if (length < bestLength && clearAt(c)) {
                    best = c;
                    bestLength = length;
                }
            };
            auto around = [&](const ScreenRect& o) {
                consider(Vec2(o.min.x - gap - b.rect.max.x, m.y));
                consider(Vec2(o.max.x + gap - b.rect.min.x, m.y));
                consider(Vec2(m.x, o.max.y + gap - b.rect.min.y));
                consider(Vec2(m.x, o.min.y - gap - b.rect.max.y));
            };
            for (const ScreenRect& o : obstacles_)
                around(o);
            for (size_t j = 0; j < i; ++j)
                if (moved_[j].seen)
                    around(moved(moved_[j].rect, moved_[j].move));
            m = best;
        }
        b.move = m;
        SceneNode& node = *b.node;
        if (m != Vec2(0))
            node.setPosition(node.position() + Vec3(m, 0));
        b.leftAt = node.position();
        // The tail stays on its customer: it shifts back under the moved card, as far as the card's
        // width allows.
        if (SceneNode* tail = node.find("Tail"))
            if (auto* tr = tail->getComponent<UIRect>()) {
                const Vec3 scale = node.lossyScale();
                const float half = std::max(0.0f, (b.rect.max.x - b.rect.min.x) * 0.5f - 30 * scale.x);
                const float back = std::clamp(-m.x, -half, half);
                tr->setAnchoredPosition(Vec2(scale.x > 0 ? back / scale.x : 0, 0));
            }
        placed_.push_back({"bubble", b.node, moved(b.rect, m)});
    }
}

} // namespace sk
