/*
 * Tests a level layout against the rules that keep it playable and returns each breach as an
 * element, a rule and a detail text. checkData looks at the plain layout numbers and the level
 * definition alone, while checkBuilt hands an instantiated level to BuiltChecker. That class first
 * gathers the level's elements, cameras and volumes into its fields, then projects taps and labels
 * for a set of screen shapes, and last walks a customer's contact volume along the routes. gather
 * has to come first, because the three passes read what it collected, and they move the camera and
 * switch nodes on and off without putting them back. check joins both halves, building a world of
 * its own for the second.
 */
#include "prefabs/LayoutRules.h"

#include "common/JsonLevelProperties.h"
#include "common/KVCatch.h"
#include "common/KvFunc.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/TextMetrics.h"
#include "engine/scene/WorldText.h"
#include "engine/tween/Tween.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "level/LevelPC.h"
#include "prefabs/CameraFramer.h"
#include "prefabs/CameraPrefab.h"
#include "prefabs/CustomerPrefab.h"
#include "prefabs/HudPrefab.h"
#include "prefabs/LevelLayout.h"
#include "prefabs/LevelPrefab.h"
#include "prefabs/StallPrefab.h"
#include "presentation/CameraFitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>

namespace sk {

namespace {

using Violation = LayoutRules::Violation;

// Two decimals are enough to find a spot in the level: 3.14159 prints as "3.14". snprintf cuts an
// extremely large value to fit the buffer instead of writing past it.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}
std::string vec(Vec3 v) {
    return "(" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + ")";
}
std::string vec2(Vec2 v) {
    return "(" + num(v.x) + ", " + num(v.y) + ")";
}

// How many stalls and spots the definition addresses: one more than the highest list position.
void definitionCounts(const JsonLevelProperties& def, int& stalls, int& spots) {
    // Both results are reset first, so a definition without usable records needs nothing. Records
    // for toilets 0 and 2 give 3 stalls, since the list must reach position 2 even if no record
    // names position 1.
    stalls = spots = 0;
    for (const auto& rec : def.strFirstValues) {
        if (rec.size() < 2)
            continue;
        // atoi turns text that is no number into 0, so such a record still asks for one element. A
        // position of -1 gives 0 and leaves the count unchanged.
        const int pos = std::atoi(rec[1].c_str());
        if (rec[0] == "toilet")
            stalls = std::max(stalls, pos + 1);
        else if (rec[0] == "waitpoint")
            spots = std::max(spots, pos + 1);
    }
}

// The first state the definition gives an element: "open"/"ready" are on screen from the start.
bool startsShown(const std::vector<std::string>& rec) {
    // The size test comes first because the state is the seventh field. It also guarantees that
    // callers may read the kind in rec[0] and the position in rec[1] once this returns true.
    return rec.size() >= 7 && (rec[6] == "open" || rec[6] == "ready");
}

std::string stallName(size_t i, const std::string& node) {
    return "stall " + std::to_string(i) + " (" + node + ")";
}
std::string spotName(size_t i, const std::string& node) {
    return "spot " + std::to_string(i) + " (" + node + ")";
}

// ---- The built level ----------------------------------------------------------------------------

enum class ElementKind { Stall, Spot };

// Both pointers are borrowed from the scene and stay usable only while the level's nodes live.
struct TapVolume {
    SceneNode* node = nullptr;
    TriggerVolume* volume = nullptr;
    int kind = 0; // 0 the element, 1 price, 2 video
};

// One stall or spot with what the passes need from it. Either stall or spot is set, matching kind,
// and index is the position in the level's own list. shapes runs parallel to volumes, entry i
// belonging to entry i, and stays empty until checkWalks fills it.
struct Element {
    ElementKind kind = ElementKind::Stall;
    size_t index = 0;
    int area = 0;
    SceneNode* node = nullptr;
    std::string label;
    std::vector<TapVolume> taps;
    std::vector<std::pair<EnumCatchType, TriggerVolume*>> volumes; // contact volumes
    std::vector<WorldShape> shapes;                                // theirs, the level standing still
    ToiletPC* stall = nullptr;
    WaitPointPC* spot = nullptr;
};

// The tap kind of a tag for `kind` of element, or -1 when the tag is not one of that element's.
int tapKindOf(const std::string& tag, ElementKind kind) {
    if (kind == ElementKind::Stall)
        return tag == "KVToilet" ? 0 : tag == "KVToiletMoney" ? 1 : tag == "KVToiletVideo" ? 2 : -1;
    return tag == "KVWaitPoint" ? 0 : tag == "KVWaitPointMoney" ? 1 : tag == "KVWaitPointVideo" ? 2 : -1;
}

// What the HUD's tap translation calls for a hit on `node` with `tag`: the element's node and the
// tap kind, or null for a tag that is not a spot's or stall's.
SceneNode* tapTarget(SceneNode& node, const std::string& tag, int& kind) {
    for (ElementKind k : {ElementKind::Stall, ElementKind::Spot}) {
        kind = tapKindOf(tag, k);
        if (kind < 0)
            continue;
        // The element sits two levels above its own tap volume (kind 0) and three above a price or
        // video volume, which hangs one node deeper. A change to that nesting in the templates has
        // to be matched here, or taps resolve to the wrong node or to none.
        SceneNode* n = kind == 0 ? node.parent() : node.parent() ? node.parent()->parent() : nullptr;
        n = n ? n->parent() : nullptr;
        if (!n)
            return nullptr;
        const bool has = k == ElementKind::Stall ? n->getComponent<ToiletPC>() != nullptr
                                                 : n->getComponent<WaitPointPC>() != nullptr;
        // The tag alone does not settle it: the node reached must carry the component of that
        // kind. On a null result kind may still hold the matched number, so callers have to test
        // the returned node first.
        return has ? n : nullptr;
    }
    kind = -1;
    return nullptr;
}

// Walks the whole subtree, the element's own node included. One node can land in both lists, since
// the tag decides whether it is a tap volume and the KVCatch role whether it is a contact volume.
// e.kind must be set beforehand, because the tags are read according to it.
void collect(SceneNode& n, Element& e) {
    if (auto* v = n.getComponent<TriggerVolume>()) {
        const int kind = tapKindOf(n.tag(), e.kind);
        if (kind >= 0)
            e.taps.push_back({&n, v, kind});
        // Only the roles a receiver acts on when a customer enters: seat, door, arrival.
        if (auto* c = n.getComponent<KVCatch>();
            c && (c->catchType == EnumCatchType::Toilet || c->catchType == EnumCatchType::ToiletOpenClose ||
                  c->catchType == EnumCatchType::WaitPointPerson))
            e.volumes.emplace_back(c->catchType, v);
    }
    for (const auto& ch : n.children())
        collect(*ch, e);
}

// The area is the second field between hyphens, so "a-2-b" gives area 2. A name without a second
// field falls back to area 0, which makes the element count as visible from the first camera on.
int areaFromName(const std::string& name) {
    const auto fields = KvFunc::stringToArray(name, "-");
    return fields.size() >= 2 ? std::atoi(fields[1].c_str()) : 0;
}

// Sets the element's label nodes as they stand when `tap` is the one shown (a price label comes with
// the video label, the video-only label alone, the element's own volume with "Open").
void showOnly(Element& e, const TapVolume& tap) {
    // Paths the element lacks are skipped, so stalls and spots with fewer labels go through the
    // same code. For a video-only tap this leaves "Open" off, "Money" on, the price and video
    // labels off and "Money/VideoOnly" on.
    SceneNode& n = *e.node;
    auto set = [&](const char* path, bool on) {
        if (SceneNode* c = n.find(path))
            c->setActive(on);
    };
    // The kind number has no value of its own for the video-only label, so the name of the tap
    // node's parent tells it from the video label that stands beside a price.
    const bool videoOnly = tap.node->parent() && tap.node->parent()->name() == "VideoOnly";
    set("Open", tap.kind == 0);
    set("Money", tap.kind != 0);
    set("Money/Money", tap.kind != 0 && !videoOnly);
    set("Money/Video", tap.kind != 0 && !videoOnly);
    set("Money/VideoOnly", videoOnly);
}

// Every tap volume of the element hittable, as the worst case for the other elements' taps.
void showAll(Element& e) {
    // Ancestors are switched on as well, because a volume under an inactive parent would stay
    // hidden. The climb stops below the element's node, whose own active state is left alone.
    for (const TapVolume& t : e.taps)
        for (SceneNode* p = t.node; p && p != e.node; p = p->parent())
            p->setActive(true);
}

// The customer's contact volume, moved with its node.
struct Probe {
    // Measured once and then shifted, so that the thousands of sampled positions need no scene
    // update. This holds as long as the customer is not turned: at() moves the centre and the
    // bounds but keeps the axes.
    SceneNode* root = nullptr;
    TriggerVolume* volume = nullptr;
    WorldShape atOrigin; // the customer unturned at the origin; walks only move it
    // Reading the shape with the root at the origin keeps any offset between the root and its
    // volume. A volume centred 1 unit above the root is then tested 1 unit above each path point.
    void measure() {
        root->setPosition(Vec3(0));
        atOrigin = volume->worldShape();
    }
    WorldShape at(Vec3 p) const {
        WorldShape s = atOrigin;
        s.center += p;
        s.boundsMin += p;
        s.boundsMax += p;
        return s;
    }
};

// Points every `step` along a polyline, ends included.
std::vector<Vec3> sample(const std::vector<Vec3>& path, float step = 0.05f) {
    // A segment of length 0.12 with step 0.05 gives ceil(2.4) = 3 pieces of 0.04, so neighbouring
    // points lie no further apart than about one step. A wide step could jump over a thin volume.
    // step must be greater than zero.
    std::vector<Vec3> out;
    if (path.empty())
        return out;
    out.push_back(path.front());
    for (size_t i = 1; i < path.size(); ++i) {
        const Vec3 a = path[i - 1], b = path[i];
        const float len = glm::distance(a, b);
        // At least one piece per segment: two equal points in a row would otherwise give zero
        // pieces and drop the segment's end. With one piece the point is simply repeated.
        const int n = std::max(1, int(std::ceil(len / step)));
        for (int k = 1; k <= n; ++k)
            out.push_back(a + (b - a) * (float(k) / float(n)));
    }
    return out;
}

// Made for a single run: the constructor only stores references, and violations go straight into
// the caller's list. The world, level, definition and list must all outlive it.
class BuiltChecker {
  public:
    BuiltChecker(World& world, SceneNode& level, const JsonLevelProperties& definition,
                 std::vector<Violation>& out)
        : world_(world), levelNode_(level), definition_(definition), out_(out) {}

    void run() {
        // The passes all work through the level's component and its lists, so a root without one
        // ends the run with this single violation.
        level_ = levelNode_.getComponent<LevelPC>();
        if (!level_) {
            add("level", "level", "the level root has no LevelPC");
            return;
        }
        gather();
        checkTaps();
        checkLabels();
        checkWalks();
    }

  private:
    void add(const std::string& element, const std::string& rule, const std::string& detail) {
        out_.push_back({element, rule, detail});
    }

    void gather() {
        // The level's own set-up of rows and elements: the walks are built from exactly these.
        level_->setWalkPoints();
        level_->setWaitPoint();
        level_->setToilets();
        // Child order matters here: the camera at index k is the view for area k, and the passes
        // use the index in both meanings.
        if (SceneNode* cp = levelNode_.find(LevelPrefab::cameraParentName))
            for (const auto& c : cp->children())
                cameras_.push_back(c.get());
        for (size_t i = 0; i < level_->state().waitPointPCsList.size(); ++i) {
            WaitPointPC* s = level_->state().waitPointPCsList[i].get();
            // Empty list entries are passed over, yet index keeps the list position. priceText
            // depends on that, as it compares index with the position written in the definition.
            if (!s)
                continue;
            Element e;
            e.kind = ElementKind::Spot;
            e.index = i;
            e.area = areaFromName(s->node().name());
            e.node = &s->node();
            e.label = spotName(i, s->node().name());
            e.spot = s;
            collect(s->node(), e);
            elements_.push_back(std::move(e));
        }
        for (size_t i = 0; i < level_->state().toiletPCsList.size(); ++i) {
            ToiletPC* t = level_->state().toiletPCsList[i].get();
            if (!t)
                continue;
            Element e;
            e.kind = ElementKind::Stall;
            e.index = i;
            e.area = areaFromName(t->node().name());
            e.node = &t->node();
            e.label = stallName(i, t->node().name());
            e.stall = t;
            collect(t->node(), e);
            elements_.push_back(std::move(e));
        }
        if (SceneNode* ev = levelNode_.find(LevelPrefab::exitVolumeName))
            exitVolume_ = ev->getComponent<TriggerVolume>();
        // The node is switched on so that rays can hit the finish volume. Without such a node or a
        // tagged child with a volume, finish_ stays null and the finish is not checked at all.
        if (SceneNode* na = levelNode_.find(LevelPrefab::nextAreaName)) {
            na->setActive(true);
            for (const auto& c : na->children())
                if (c->compareTag(LevelPrefab::nextAreaTag))
                    finish_ = c->getComponent<TriggerVolume>();
        }
    }

    // ---- Taps -----------------------------------------------------------------------------------

    // Where the world point shows on the screen, and whether all of it is visible there.
    bool onScreen(const Camera& cam, Vec3 p, Vec2 size, Vec2& pixel) const {
        // s.z is the depth in front of the camera, and a point nearer than the near plane fails
        // even if its x and y fall inside the screen. Points exactly on an edge count as visible.
        // pixel is written in either case.
        const Vec3 s = cam.worldToScreenPoint(p);
        pixel = Vec2(s.x, s.y);
        return s.z > cam.nearClip && s.x >= 0 && s.y >= 0 && s.x <= size.x && s.y <= size.y;
    }

    // Testing the corners is enough: a box wholly in front of the camera projects into the area
    // its corners span, and the screen is a rectangle without dents. One corner outside therefore
    // means that part of the box is cut off.
    bool boxOnScreen(const Camera& cam, const WorldShape& shape, Vec2 size) const {
        for (int c = 0; c < 8; ++c) {
            Vec3 p = shape.center;
            // Bit a of c picks the side along axis a. For c = 5, binary 101, the corner lies on
            // the plus side of axes 0 and 2 and on the minus side of axis 1.
            for (int a = 0; a < 3; ++a)
                p += shape.axes[a] * (shape.halfSize[a] * ((c >> a) & 1 ? 1.0f : -1.0f));
            Vec2 px;
            if (!onScreen(cam, p, size, px))
                return false;
        }
        return true;
    }

    // Runs through each screen shape, each camera and each tap volume of the areas opened so far.
    // The element under test shows just the label that belongs to the tap, while the others keep
    // all their volumes on and can get in the way.
    void checkTaps() {
        Camera* cam = world_.mainCamera();
        if (!cam) {
            add("camera", "camera", "the world has no main camera");
            return;
        }
        // With no camera there is no view to judge from; checkData reports that case under its own
        // rule.
        if (cameras_.empty())
            return;
        for (Element& e : elements_)
            showAll(e);
        for (Vec2 size : LayoutRules::screenShapes()) {
            const std::string shape = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
            // No insets are passed, so the bars are taken as on a screen without a notch or other
            // safe-area margin.
            const ScreenRect top = HudPrefab::topBarOnScreen(size),
                             bottom = HudPrefab::bottomBarOnScreen(size);
            for (size_t k = 0; k < cameras_.size(); ++k) {
                CameraFitter::applyScreen(*cam, size, cameras_[k]->position(), cameras_[k]->eulerAngles());
                CameraFitter::applyLens(*cam, CameraFramer::lensFor(levelNode_, int(k), size));
                const std::string where = " from camera " + std::to_string(k) + " at " + shape;
                for (Element& e : elements_) {
                    // Camera k looks at area k with the earlier ones already open, so elements of
                    // areas 0 to k must be tappable from it and later ones are left out.
                    if (e.area > int(k))
                        continue;
                    for (const TapVolume& t : e.taps) {
                        showOnly(e, t);
                        checkTap(*cam, e, t, size, top, bottom, where);
                        // Back to the worst case before the next tap; otherwise this element would
                        // no longer stand in the way of the elements tested after it.
                        showAll(e);
                    }
                }
                // The finish is judged from the last camera only, the view that is reached once
                // all areas are open.
                if (k + 1 == cameras_.size() && finish_)
                    checkFinish(*cam, size, top, bottom, where);
            }
        }
    }

    // Reports at most one violation per tap and view: visibility, then the bars, then the ray. The
    // later tests use the pixel found by the first, so they would mean little for a volume that is
    // off screen.
    void checkTap(const Camera& cam, const Element& e, const TapVolume& t, Vec2 size, const ScreenRect& top,
                  const ScreenRect& bottom, const std::string& where) {
        const WorldShape shape = t.volume->worldShape();
        Vec2 px;
        const std::string what = " (" + t.node->tag() + ")";
        // The centre lies inside the box, yet it is projected separately because this call also
        // fills px, the point where the tap is made.
        if (!onScreen(cam, shape.center, size, px) || !boxOnScreen(cam, shape, size)) {
            add(e.label, LayoutRules::tapOnScreen, "tap volume" + what + " not wholly on screen" + where);
            return;
        }
        // Only the tap point has to clear the bars. A volume may reach under one as long as its
        // centre stays outside.
        if (top.contains(px) || bottom.contains(px)) {
            add(e.label, LayoutRules::tapClearOfHud,
                "tap point" + what + " " + vec2(px) + " under a HUD bar" + where);
            return;
        }
        // The first hit that resolves to a stall or spot decides, in the order the physics world
        // returns them. Hits with other tags, such as the finish, are looked through.
        for (const RaycastHit& hit : world_.physics().raycastAll(cam.screenPointToRay(px))) {
            if (!hit.node)
                continue;
            int kind = -1;
            SceneNode* target = tapTarget(*hit.node, hit.tag, kind);
            if (!target)
                continue;
            // The kind has to match too: a tap on a price that lands on the same element's video
            // volume is a violation. The other element is named by its label, or by its node name
            // if it is not among those gathered.
            if (target != e.node || kind != t.kind) {
                std::string other = target->name();
                for (const Element& o : elements_)
                    if (o.node == target)
                        other = o.label;
                add(e.label, LayoutRules::tapReaches,
                    "tap" + what + " at " + vec2(px) + " reaches " + other + " kind " + std::to_string(kind) +
                        where);
            }
            return;
        }
        add(e.label, LayoutRules::tapReaches, "tap" + what + " at " + vec2(px) + " hits nothing" + where);
    }

    void checkFinish(const Camera& cam, Vec2 size, const ScreenRect& top, const ScreenRect& bottom,
                     const std::string& where) {
        const WorldShape shape = finish_->worldShape();
        Vec2 px;
        if (!onScreen(cam, shape.center, size, px) || !boxOnScreen(cam, shape, size)) {
            add("finish", LayoutRules::tapOnScreen, "finish volume not wholly on screen" + where);
            return;
        }
        if (top.contains(px) || bottom.contains(px)) {
            add("finish", LayoutRules::tapClearOfHud,
                "finish tap point " + vec2(px) + " under a HUD bar" + where);
            return;
        }
        // Any hit on the finish volume is enough here, even behind other volumes, unlike checkTap
        // where the first element hit decides.
        for (const RaycastHit& hit : world_.physics().raycastAll(cam.screenPointToRay(px)))
            if (hit.volume.get() == finish_)
                return;
        add("finish", LayoutRules::tapReaches, "tap at " + vec2(px) + " misses the finish" + where);
    }

    // ---- Offer labels ---------------------------------------------------------------------------

    struct LabelBox {
        // element points into elements_, which no longer grows once gather has returned. rect is
        // in screen pixels and means something only when seen is true.
        const Element* element = nullptr;
        std::string name; // "price", "video", "video-only"
        ScreenRect rect;
        bool seen = false; // some of it in front of the camera
    };

    // The price the definition gives element `e`, as its label shows it.
    std::string priceText(const Element& e) const {
        // The first matching record wins, and without one the price is "0". Going through a number
        // drops leading zeros, so "050" is measured as "50".
        const char* kind = e.kind == ElementKind::Stall ? "toilet" : "waitpoint";
        for (const auto& rec : definition_.strFirstValues)
            if (rec.size() >= 3 && rec[0] == kind && std::atoi(rec[1].c_str()) == int(e.index))
                return std::to_string(std::atoi(rec[2].c_str()));
        return "0";
    }

    // The first point replaces both corners; otherwise the rectangle's initial values would be
    // drawn into the result. Points (10, 40) and (30, 20) give min (10, 20) and max (30, 40).
    static void grow(ScreenRect& r, bool& any, Vec2 p) {
        r.min = any ? glm::min(r.min, p) : p;
        r.max = any ? glm::max(r.max, p) : p;
        any = true;
    }

    // Grows `box` by a mesh's world box on screen; false when a corner lies behind the camera.
    static bool growByMesh(const Camera& cam, LabelBox& box, bool& any, const SceneNode& node) {
        // A node without a mesh adds nothing and is no failure, so true means "go on" and not
        // "something was measured"; any tells that.
        const auto* mesh = node.getComponent<MeshRenderer>();
        if (!mesh)
            return true;
        // The world box lies along the world axes, so for a turned plate the rectangle can come
        // out larger than what is drawn, which errs on the strict side.
        const Bounds b = mesh->worldBounds();
        for (int c = 0; c < 8; ++c) {
            const Vec3 p(c & 1 ? b.max().x : b.min().x, c & 2 ? b.max().y : b.min().y,
                         c & 4 ? b.max().z : b.min().z);
            const Vec3 s = cam.worldToScreenPoint(p);
            // Projecting a point behind the camera gives a meaningless position, so measuring
            // stops before it can spoil the rectangle.
            if (s.z <= cam.nearClip)
                return false;
            grow(box.rect, any, Vec2(s));
        }
        return true;
    }

    // Grows `box` by a camera-facing text line as wide as `text` measures; false behind the camera.
    bool growByText(const Camera& cam, LabelBox& box, bool& any, const SceneNode& textNode,
                    const std::string& text) const {
        const auto* t = textNode.getComponent<WorldText>();
        if (!t)
            return true;
        // The text is measured around its node's position, which is taken as the middle of the
        // line. A node without a WorldText adds nothing.
        const Vec3 s = cam.worldToScreenPoint(textNode.position());
        if (s.z <= cam.nearClip)
            return false;
        // Pixels per world unit at the text's depth: the text faces the camera.
        const float perUnit =
            world_.viewportSize().y / (2 * s.z * std::tan(cam.fieldOfView * 0.5f * 0.017453292f));
        // The scale uses the world's viewport height, which must therefore match the screen shape
        // under test. With 1920 pixels, a 60 degree field of view and depth 10 it is 1920 / (2 *
        // 10 * 0.577), about 166 pixels per unit, so a text of size 0.5 gets a half height of
        // about 42 pixels.
        const Vec2 half(TextMetrics::current().lineWidth(text, t->size) * perUnit * 0.5f,
                        t->size * perUnit * 0.5f);
        grow(box.rect, any, Vec2(s) - half);
        grow(box.rect, any, Vec2(s) + half);
        return true;
    }

    // The label's rectangle on screen: its plate's box and its text, as wide as the text measures, and
    // on a price label its coin.
    std::optional<LabelBox> measureLabel(const Camera& cam, const Element& e, const char* path,
                                         const char* name, const std::string& text) const {
        // Two outcomes must be kept apart: an element without this label gives nullopt and is
        // skipped, while a label with a part behind the camera gives a box with seen false, which
        // labelFault reports. The text is passed in, so the width follows the definition and not
        // what the node holds at the moment.
        const SceneNode* label = e.node->find(path);
        if (!label)
            return std::nullopt;
        LabelBox box{&e, name, {}, false};
        bool any = false;
        if (const SceneNode* plate = label->find("Plate"))
            if (!growByMesh(cam, box, any, *plate))
                return box;
        if (const SceneNode* textNode = label->find("Text"))
            if (!growByText(cam, box, any, *textNode, text))
                return box;
        if (const SceneNode* coin = label->find("Coin"))
            for (const auto& piece : coin->children())
                if (!growByMesh(cam, box, any, *piece))
                    return box;
        // Reached only when no part lay behind the camera. A label node with none of the parts
        // leaves any false and so counts as unseen.
        box.seen = any;
        return box;
    }

    // The comparisons are strict, so rectangles that merely touch do not overlap: x ranges 0 to 10
    // and 10 to 20 pass.
    static bool overlap(const ScreenRect& a, const ScreenRect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }

    // Every element open at once: each stall's and spot's price and video labels, or its video-only
    // label in their place, must keep clear of the others', of the top bar and of the screen's edges.
    void checkLabels() {
        Camera* cam = world_.mainCamera();
        if (!cam || cameras_.empty())
            return;
        for (Element& e : elements_)
            showAll(e);
        for (Vec2 size : LayoutRules::screenShapes()) {
            const std::string shape = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
            const ScreenRect top = HudPrefab::topBarOnScreen(size);
            for (size_t k = 0; k < cameras_.size(); ++k) {
                CameraFitter::applyScreen(*cam, size, cameras_[k]->position(), cameras_[k]->eulerAngles());
                CameraFitter::applyLens(*cam, CameraFramer::lensFor(levelNode_, int(k), size));
                const std::string where = " from camera " + std::to_string(k) + " at " + shape;
                // All labels are measured in one go before comparing, as the camera must hold
                // still for the pixel rectangles to be comparable.
                const std::vector<LabelBox> boxes = measureLabels(*cam, int(k));
                for (size_t i = 0; i < boxes.size(); ++i) {
                    const LabelBox& a = boxes[i];
                    const std::string who = a.name + " label";
                    if (const char* fault = labelFault(a, size, top))
                        add(a.element->label, LayoutRules::labelsClear,
                            who + " " + rectText(a.rect) + " " + fault + where);
                    // Starting at i + 1 reports each pair once, under the element that comes
                    // first; the detail text names the other one.
                    for (size_t j = i + 1; j < boxes.size(); ++j) {
                        const LabelBox& b = boxes[j];
                        // One element shows its price and video labels together, or its video-only one.
                        if (a.element == b.element && (a.name == "video-only") != (b.name == "video-only"))
                            continue;
                        if (a.seen && b.seen && overlap(a.rect, b.rect))
                            add(a.element->label, LayoutRules::labelsClear,
                                who + " " + rectText(a.rect) + " overlaps " + b.element->label + " " +
                                    b.name + " label " + rectText(b.rect) + where);
                    }
                }
                // Comes last for this camera, because it moves the camera away from the area's
                // fixed view. The next round sets position and lens anew. Area 0 has no move
                // leading to it.
                if (k > 0)
                    checkLabelsOnTheWay(*cam, int(k) - 1, int(k), size, top, shape);
            }
        }
    }

    // Each stall's and spot's price, video and video-only labels up to area `area`, as `cam` shows them.
    std::vector<LabelBox> measureLabels(const Camera& cam, int area) const {
        std::vector<LabelBox> boxes;
        for (const Element& e : elements_) {
            if (e.area > area)
                continue;
            // All three labels are measured although an element shows either the pair or the
            // video-only one; checkLabels leaves out the combinations that cannot appear together.
            // The video labels are measured with the text "AD".
            for (auto [path, name] : {std::pair{"Money/Money", "price"}, std::pair{"Money/Video", "video"},
                                      std::pair{"Money/VideoOnly", "video-only"}}) {
                const std::string text = std::string(name) == "price" ? priceText(e) : "AD";
                if (auto b = measureLabel(cam, e, path, name, text))
                    boxes.push_back(std::move(*b));
            }
        }
        return boxes;
    }

    // Null means no fault. The unseen case is settled first, so an invalid rectangle is not
    // compared with the bar. Touching the screen's edge exactly is allowed.
    static const char* labelFault(const LabelBox& a, Vec2 size, const ScreenRect& top) {
        if (!a.seen || a.rect.min.x < 0 || a.rect.min.y < 0 || a.rect.max.x > size.x || a.rect.max.y > size.y)
            return "cut by the screen's edge";
        if (overlap(a.rect, top))
            return "under the top bar";
        return nullptr;
    }

    // The camera's move from area `from` to `to`, frame by frame as the level's tweens make it, with the
    // lens the framer gives on the way: the unlock pass offers the new area's elements as the camera
    // sets out and the old offers stay, so every label of both must stay on screen all along. Each label
    // is reported once, at the first moment it fails.
    void checkLabelsOnTheWay(Camera& cam, int from, int to, Vec2 size, const ScreenRect& top,
                             const std::string& shape) {
        // The content the lens has to hold is fetched once, as it depends on the two areas and not
        // on the moment. from and to must be valid camera indices; the caller passes k - 1 and k
        // with k above 0.
        const std::vector<Vec3> content = CameraFramer::moveContent(levelNode_, from, to);
        const Vec3 p0 = cameras_[size_t(from)]->position(), p1 = cameras_[size_t(to)]->position();
        const Quat q0 = cameras_[size_t(from)]->rotation(), q1 = cameras_[size_t(to)]->rotation();
        std::vector<std::string> reported;
        constexpr float frame = 1.0f / 60.0f;
        // The loop ends before the full duration, so the arrival itself is not sampled;
        // checkLabels has already judged that view as the fixed camera of area `to`.
        for (float t = 0; t < LevelPC::cameraMoveSeconds; t += frame) {
            const float move = Tween::ease(t / LevelPC::cameraMoveSeconds);
            // Moving and turning have their own durations. The ratio is held at 1, so if the turn
            // ends first the camera keeps its final rotation for the rest of the move.
            const float turn = Tween::ease(std::min(t / LevelPC::cameraTurnSeconds, 1.0f));
            cam.node().setPosition(p0 + (p1 - p0) * move);
            cam.node().setRotation(glm::slerp(q0, q1, turn));
            // The lens is worked out from the camera's position and angles, so both must be set
            // for this moment before the call.
            CameraFitter::applyLens(cam, CameraFramer::lensOnTheWay(content, size, cam.node().position(),
                                                                    cam.node().eulerAngles()));
            for (const LabelBox& a : measureLabels(cam, to)) {
                const char* fault = labelFault(a, size, top);
                // Element and label name together form the key, so a price and a video label of
                // one stall are reported separately, each with the time of its first failure.
                const std::string key = a.element->label + " " + a.name;
                if (!fault || std::find(reported.begin(), reported.end(), key) != reported.end())
                    continue;
                reported.push_back(key);
                add(a.element->label, LayoutRules::labelsClear,
                    a.name + " label " + rectText(a.rect) + " " + fault + " on the way from camera " +
                        std::to_string(from) + " to " + std::to_string(to) + " at " + shape + ", " + num(t) +
                        " s in");
            }
        }
    }

    static std::string rectText(const ScreenRect& r) { return "[" + vec2(r.min) + " - " + vec2(r.max) + "]"; }

    // ---- Walks ----------------------------------------------------------------------------------

    struct PathResult {
        // crossedSeat means that the seat was entered from outside; a walk that begins on the seat
        // does not set it just by standing there.
        bool crossedDoor = false, crossedSeat = false, reachedExit = false;
        std::string other; // the first other element's volume met, if any
    };

    // Walks `path` with the customer's volume. `own` volumes are allowed; `stopAtSeat` ends the walk
    // at the first touch of `seat` (sitting down ends any walk); the exit volume ends it too (the
    // customer is removed there) when `stopAtExit`.
    PathResult walk(const std::vector<Vec3>& path, const std::vector<TriggerVolume*>& own,
                    TriggerVolume* door, TriggerVolume* seat, bool stopAtSeat, bool stopAtExit,
                    bool startsInSeat = false) {
        // Follows the path point by point and tests in a fixed order: exit, door, seat, then the
        // other elements. A walk that ends at the exit or the seat therefore ignores whatever else
        // is touched at that same point. An empty path leaves every result false.
        PathResult r;
        bool inSeat = startsInSeat;
        // The shapes are read once, since the level stands still. A missing door or seat gets an
        // empty shape that is not used, because each test asks for the pointer first.
        const WorldShape doorShape = door ? door->worldShape() : WorldShape();
        const WorldShape seatShape = seat ? seat->worldShape() : WorldShape();
        for (Vec3 p : sample(path)) {
            const WorldShape body = probe_.at(p);
            if (exitVolume_ && body.overlaps(exitShape_)) {
                r.reachedExit = true;
                if (stopAtExit)
                    return r;
            }
            if (door && body.overlaps(doorShape))
                r.crossedDoor = true;
            if (seat) {
                const bool now = body.overlaps(seatShape);
                // Only the step from outside to inside counts as entering. With startsInSeat the
                // body must leave the seat and come back before this is true, which is then noted
                // as a collision with its own seat.
                if (now && !inSeat) {
                    r.crossedSeat = true;
                    if (stopAtSeat)
                        return r;
                    if (startsInSeat && r.other.empty())
                        r.other = "its own seat again";
                }
                inSeat = now;
            }
            // Once something foreign has been met the search is skipped for later points, but the
            // walk goes on, because door, seat and exit still have to be recorded.
            if (!r.other.empty())
                continue;
            for (const Element& e : elements_)
                for (size_t i = 0; i < e.volumes.size(); ++i) {
                    const auto& [type, v] = e.volumes[i];
                    // The door and seat of this walk and the volumes in own belong to the route,
                    // so touching them is expected. A null door or seat matches no entry here.
                    if (v == door || v == seat || std::find(own.begin(), own.end(), v) != own.end())
                        continue;
                    if (body.overlaps(e.shapes[i])) {
                        r.other = e.label + " " +
                                  std::string(type == EnumCatchType::Toilet            ? "seat"
                                              : type == EnumCatchType::ToiletOpenClose ? "door"
                                                                                       : "arrival") +
                                  " volume at " + vec(p);
                        break;
                    }
                }
        }
        return r;
    }

    // Returns the first volume with that role, or null. walk accepts null for door and seat and
    // leaves the crossing flag false, so a missing volume is reported like a missed one.
    static TriggerVolume* volumeOf(const Element& e, EnumCatchType type) {
        for (const auto& [t, v] : e.volumes)
            if (t == type)
                return v;
        return nullptr;
    }

    // Takes the shapes of all contact volumes, sets up the probe, then tries spots, seats and
    // finally each spot with each stall. The shapes must be filled before the first walk, which
    // reads them by index.
    void checkWalks() {
        for (Element& e : elements_) {
            e.shapes.clear();
            for (const auto& entry : e.volumes)
                e.shapes.push_back(entry.second->worldShape());
        }
        if (exitVolume_)
            exitShape_ = exitVolume_->worldShape();
        SceneNode& person = world_.instantiate(customerPrefab());
        // Only the direct children of the customer are searched for the Person volume. The
        // instance stays in the world after the check.
        for (const auto& c : person.children())
            if (auto* k = c->getComponent<KVCatch>(); k && k->catchType == EnumCatchType::Person) {
                probe_.root = &person;
                probe_.volume = c->getComponent<TriggerVolume>();
            }
        if (!probe_.volume) {
            add("customer", "customer", "the customer template has no contact volume");
            return;
        }
        // Has to run before the first use of at(), which would otherwise shift an empty shape.
        probe_.measure();
        // Without an exit volume nearly every walk below would fail for the same reason, so one
        // violation stands for them all.
        if (!exitVolume_) {
            add("level", LayoutRules::exitVolume, "no exit volume");
            return;
        }
        // The level-end walks keep x and y and run straight to this z; a level without an exit
        // parent uses 0.
        const float exitZ =
            level_->state().parentExitPoint ? level_->state().parentExitPoint->position().z : 0;
        for (const Element& w : elements_) {
            if (w.kind != ElementKind::Spot || !w.spot->pointPerson)
                continue;
            TriggerVolume* arrival = volumeOf(w, EnumCatchType::WaitPointPerson);
            const Vec3 pp = w.spot->pointPerson->position();
            // Sent to the spot: shown 10 units in front, walks onto the standing point.
            const PathResult in = walk({pp - Vec3(0, 0, 10), pp}, {}, nullptr, arrival, true, false);
            // The arrival volume is passed to walk in the seat's place, so crossedSeat here says
            // that the customer reached the arrival, and the walk ended there.
            if (!arrival || !in.crossedSeat)
                add(w.label, LayoutRules::spotArrival,
                    "the walk from " + vec(pp - Vec3(0, 0, 10)) + " misses it");
            else if (!in.other.empty())
                add(w.label, LayoutRules::spotArrival, "the walk onto the spot meets " + in.other);
            // Tested on its own, because the give-up walk starts at this point and would count as
            // reaching the exit with its very first sample.
            if (probe_.at(pp).overlaps(exitShape_))
                add(w.label, LayoutRules::giveUpExit, "the standing point lies inside the exit volume");
            // Gives up: 10 units back.
            const PathResult up = walk({pp, pp - Vec3(0, 0, 10)}, {arrival}, nullptr, nullptr, false, true);
            if (!up.reachedExit)
                add(w.label, LayoutRules::giveUpExit,
                    "the walk to " + vec(pp - Vec3(0, 0, 10)) + " misses it");
            else if (!up.other.empty())
                add(w.label, LayoutRules::giveUpExit, "the walk meets " + up.other);
            // Level end: straight to the exit line.
            if (!walk({pp, Vec3(pp.x, pp.y, exitZ)}, {}, nullptr, nullptr, false, true).reachedExit)
                add(w.label, LayoutRules::levelEndExit, "the walk from " + vec(pp) + " misses it");
        }
        for (const Element& t : elements_) {
            if (t.kind != ElementKind::Stall)
                continue;
            TriggerVolume* door = volumeOf(t, EnumCatchType::ToiletOpenClose);
            TriggerVolume* seat = volumeOf(t, EnumCatchType::Toilet);
            // A stall without a sitting point skips the level-end walk but still has its routes
            // checked below. The level-end walk asks only whether the exit is reached, not what is
            // met on the way.
            if (t.stall->pointPersonSit) {
                const Vec3 s = t.stall->pointPersonSit->position();
                if (!walk({s, Vec3(s.x, s.y, exitZ)}, {}, nullptr, nullptr, false, true).reachedExit)
                    add(t.label, LayoutRules::levelEndExit,
                        "the walk from the seat " + vec(s) + " misses it");
            }
            // Any spot's customer may be sent to any stall, so each combination is tried: 3 spots
            // and 4 stalls give 12 routes.
            for (const Element& w : elements_)
                if (w.kind == ElementKind::Spot && w.spot->pointPerson)
                    checkRoute(w, t, door, seat);
        }
    }

    void checkRoute(const Element& w, const Element& t, TriggerVolume* door, TriggerVolume* seat) {
        const std::string pair = t.label + " from " + w.label;
        std::vector<Vec3> vectors, vectorsExit;
        const Vec3 start = w.spot->pointPerson->position();
        // The level's own route builder is used, so the paths tested are those of the game and not
        // a copy that could drift apart from it.
        level_->buildRoutes(start, *w.spot, *t.stall, vectors, vectorsExit);
        TriggerVolume* arrival = volumeOf(w, EnumCatchType::WaitPointPerson);
        const PathResult in = walk(vectors, {arrival}, door, seat, true, false);
        // The walk stops at the seat, so a door that lies beyond it counts as missed. If both are
        // missed the text names the door.
        if (!in.crossedDoor || !in.crossedSeat)
            add(pair, LayoutRules::wayInVolumes,
                std::string("the way in misses its ") + (!in.crossedDoor ? "door" : "seat") + " volume");
        if (!in.other.empty())
            add(pair, LayoutRules::wayInClear, "the way in meets " + in.other);
        if (vectorsExit.empty() || !t.stall->pointPersonSit)
            return;
        // Served: back along the way out, reversed and one unit to the side.
        const float shift = vectorsExit.front().x > vectorsExit.back().x ? 1.0f : -1.0f;
        // The sideways shift applies to the route points but not to the seat, where the customer
        // starts. An exit list running from x = 5 to x = 2 gives a shift of +1, so its points lie
        // at x = 6 and x = 3; equal x values give -1.
        std::vector<Vec3> out{t.stall->pointPersonSit->position()};
        // Counts down with an unsigned index: the test happens before the decrement takes effect
        // in the body, so a list of 3 visits 2, 1, 0 and stops without wrapping around.
        for (size_t i = vectorsExit.size(); i-- > 0;)
            out.push_back(vectorsExit[i] + Vec3(shift, 0, 0));
        // The customer begins on the seat, hence the last argument; door and seat are passed so
        // that crossing them on the way out is not taken for a foreign volume.
        const PathResult back = walk(out, {}, door, seat, false, true, true);
        if (!back.reachedExit)
            add(pair, LayoutRules::servedExit,
                "the way out ends at " + vec(out.back()) + ", outside the exit volume");
        if (!back.other.empty())
            add(pair, LayoutRules::wayOutClear, "the way out meets " + back.other);
    }

    World& world_;
    SceneNode& levelNode_;
    const JsonLevelProperties& definition_;
    std::vector<Violation>& out_;
    LevelPC* level_ = nullptr;
    std::vector<SceneNode*> cameras_;
    // Filled by gather only. The label boxes keep pointers into this vector, so nothing may be
    // added to it afterwards.
    std::vector<Element> elements_;
    // Null when the level has none. exitShape_ holds its shape only from checkWalks on.
    TriggerVolume* exitVolume_ = nullptr;
    WorldShape exitShape_;
    TriggerVolume* finish_ = nullptr;
    Probe probe_;
};

} // namespace

// Built on first use and shared after that. The list must not be empty, as check takes its first
// entry for the viewport. Each shape added repeats the whole tap and label pass for every camera.
const std::vector<Vec2>& LayoutRules::screenShapes() {
    static const std::vector<Vec2> shapes{{1080, 1920}, {1080, 2340}, {1536, 2048}, {390, 844}, {844, 390}};
    return shapes;
}

std::vector<LayoutRules::Violation> LayoutRules::checkData(const LevelLayout& layout,
                                                           const JsonLevelProperties& definition) {
    // All rules are tried even after one has failed, so a single call lists every breach. Nothing
    // is built here, so the check needs no world.
    std::vector<Violation> out;
    auto add = [&](std::string element, const char* rule, std::string detail) {
        out.push_back({std::move(element), rule, std::move(detail)});
    };
    int needStalls = 0, needSpots = 0;
    definitionCounts(definition, needStalls, needSpots);
    // Only a shortage is a violation; a layout may hold more stalls or spots than the definition
    // uses.
    if (int(layout.stalls.size()) < needStalls)
        add("stalls", counts,
            std::to_string(layout.stalls.size()) + " stalls, the definition needs " +
                std::to_string(needStalls));
    if (int(layout.spots.size()) < needSpots)
        add("spots", counts,
            std::to_string(layout.spots.size()) + " spots, the definition needs " +
                std::to_string(needSpots));

    const int cams = int(layout.cameras.size());
    if (cams == 0)
        add("cameras", areaRange, "no camera position");
    std::vector<int> perArea(size_t(std::max(cams, 0)), 0);
    // Reports an area without a camera and counts the others. With 3 cameras the valid areas are 0
    // to 2, so area 3 is a violation and adds to no count.
    auto area = [&](const std::string& element, int a) {
        if (a >= cams)
            add(element, areaRange,
                "area " + std::to_string(a) + ", only " + std::to_string(cams) + " camera positions");
        else if (a >= 0)
            ++perArea[size_t(a)];
    };
    for (size_t i = 0; i < layout.stalls.size(); ++i)
        area("stall " + std::to_string(i), layout.stalls[i].area);
    for (size_t i = 0; i < layout.spots.size(); ++i)
        area("spot " + std::to_string(i), layout.spots[i].area);
    // A camera whose area holds no element would be a stop with nothing new to open. Elements in
    // areas 0 and 2 of 3 cameras get camera 1 reported.
    for (int k = 0; k < cams; ++k)
        if (perArea[size_t(k)] == 0)
            add("camera " + std::to_string(k), areaEmpty, "no stall or spot in area " + std::to_string(k));

    for (const auto& rec : definition.strFirstValues) {
        if (!startsShown(rec))
            continue;
        // Elements shown from the start must be in the first camera's area. Positions outside the
        // layout's lists are passed over here, since the count rule above already covers them.
        const int pos = std::atoi(rec[1].c_str());
        if (rec[0] == "toilet" && pos >= 0 && pos < int(layout.stalls.size()) &&
            layout.stalls[size_t(pos)].area != 0)
            add("stall " + std::to_string(pos), startInArea0,
                rec[6] + " at the start but in area " + std::to_string(layout.stalls[size_t(pos)].area));
        if (rec[0] == "waitpoint" && pos >= 0 && pos < int(layout.spots.size()) &&
            layout.spots[size_t(pos)].area != 0)
            add("spot " + std::to_string(pos), startInArea0,
                rec[6] + " at the start but in area " + std::to_string(layout.spots[size_t(pos)].area));
    }

    const StallFootprint& fp = stallFootprint();
    for (size_t i = 0; i < layout.stalls.size(); ++i) {
        const LevelLayout::Stall& s = layout.stalls[i];
        // The entry point is given relative to the stall, so it is turned by the stall's yaw and
        // then moved. With pointFirst (0, 0, -2), yaw 180 and a stall at z = 5 the entry lies at z
        // = 7.
        const Vec3 entry = s.position + quatFromEuler(Vec3(0, s.yaw, 0)) * fp.pointFirst;
        bool found = false;
        // One row in front is enough, judged by its first point. The comparison is strict, so a
        // row at exactly the entry's z does not count, and empty rows are passed over.
        for (const auto& row : layout.walkRows)
            found = found || (!row.empty() && row.front().z < entry.z);
        if (!found)
            add("stall " + std::to_string(i), walkRowInFront,
                "no walk row below the entry's z " + num(entry.z));
    }
    if (layout.exitPoints.empty())
        add("exits", exitPoint, "no exit point");
    return out;
}

// The world is changed by this: the camera is moved, label nodes are switched and a customer is
// added. Call it with a world that is not needed in its former state.
std::vector<LayoutRules::Violation> LayoutRules::checkBuilt(World& world, SceneNode& level,
                                                            const JsonLevelProperties& definition) {
    std::vector<Violation> out;
    BuiltChecker(world, level, definition, out).run();
    return out;
}

std::vector<LayoutRules::Violation> LayoutRules::check(const LevelLayout& layout,
                                                       const JsonLevelProperties& definition) {
    // The level is built even if the data already breaks rules, so the result can hold both kinds,
    // those from the data first.
    std::vector<Violation> out = checkData(layout, definition);
    World world;
    // Viewport and camera are set up before the level is checked, as checkTaps reports a world
    // without a main camera and goes no further.
    world.setViewportSize(screenShapes().front());
    CameraPrefab::build(world);
    SceneNode& level = world.instantiate(LevelPrefab::make(layout));
    // The world and all its nodes are gone when this function returns. The violations can outlive
    // them because their details are text and hold no node pointers.
    std::vector<Violation> built = checkBuilt(world, level, definition);
    out.insert(out.end(), built.begin(), built.end());
    return out;
}

} // namespace sk
