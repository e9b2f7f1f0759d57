/*
 * Looks into the running game for the play driver: it describes the state and the sent records as
 * JSON, and turns a stall, a spot or the finish into a point on the screen. Each question starts
 * from a controller that cached() finds in the world and remembers: the level is reached through
 * LevelControl, the HUD through PanelMain, the services through MainControl. Any of them may be
 * absent, so the state line keeps its keys and puts null, zero or an empty list in place of what
 * is not there.
 */
#include "app/headless/GameProbe.h"

#include "customers/PersonPC.h"
#include "engine/core/World.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/WorldText.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIText.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"
#include "services/Enum_TableName.h"
#include "services/KVInternetSend.h"
#include "services/KVRateUs.h"

#include <cmath>

namespace sk {

namespace {

using Json = nlohmann::ordered_json;

// The words are those of the tap commands, so a message names the target as it was typed.
std::string_view objectName(TapObject object) {
    switch (object) {
    case TapObject::Stall:
        return "stall";
    case TapObject::Spot:
        return "spot";
    case TapObject::Finish:
        return "finish";
    }
    return "target";
}

// The controller found last time while it lives, else found again: a search walks every component of
// the world, and the driver asks for the state often (the autoplay bot twice a simulated second).
template <class T>
T* cached(const World& world, Ref<T>& last);

// Passes over a component that is destroyed or whose node is; null when no other is left.
template <class T>
T* firstLive(const World& world) {
    for (T* t : world.componentsOfType<T>())
        if (!t->isDestroyed() && !t->node().isDestroyed())
            return t;
    return nullptr;
}

template <class T>
T* cached(const World& world, Ref<T>& last) {
    // A remembered controller is tested again on each call, because it can be destroyed between
    // two questions, and its node as well.
    if (T* t = last.get(); t && !t->isDestroyed() && !t->node().isDestroyed())
        return t;
    // Null is stored too when nothing is found, so the next call searches again.
    last = firstLive<T>(world);
    return last.get();
}

Json vec3(Vec3 v) {
    return Json::array({v.x, v.y, v.z});
}

// Whether the node is shown; null when there is no such node.
Json shown(const Ref<SceneNode>& node) {
    const SceneNode* n = node.get();
    if (!n || n->isDestroyed())
        return nullptr;
    // Asks about the whole chain of parents: a node that is switched on under a hidden parent
    // counts as not shown.
    return n->activeInHierarchy();
}

// Null stands for a missing parent, node or UIText; an empty string means that the text exists and
// is empty.
Json uiText(const SceneNode* parent, std::string_view path) {
    const SceneNode* n = parent ? parent->find(path) : nullptr;
    const UIText* text = n ? n->getComponent<UIText>() : nullptr;
    if (!text)
        return nullptr;
    return text->text;
}

// The first node in the subtree (the root included) with this tag and a volume, taking only shown ones
// when `shownOnly`.
const TriggerVolume* findTaggedVolume(const SceneNode& root, std::string_view tag, bool shownOnly) {
    if (root.isDestroyed())
        return nullptr;
    // A node with the right tag but no usable volume does not end the search; its children are
    // still looked at. The walk goes depth first in child order, so the first match on that path
    // wins.
    if (root.compareTag(tag))
        if (const auto* v = root.getComponent<TriggerVolume>(); v && (!shownOnly || v->isActiveAndEnabled()))
            return v;
    for (size_t i = 0; i < root.childCount(); ++i)
        if (const SceneNode* c = root.child(i))
            if (const TriggerVolume* v = findTaggedVolume(*c, tag, shownOnly))
                return v;
    return nullptr;
}

// The volume a tap with this tag would hit: an element can carry several with one tag (the video label
// of a money-or-video offer and the video-only one), of which at most one is shown. A hidden one stands
// in when none is shown, so the answer can say "hidden".
const TriggerVolume* taggedVolume(const SceneNode& root, std::string_view tag) {
    // Two passes, because a hidden volume may come earlier in the tree than the shown one; a
    // single pass would return the hidden one and the tap would be refused.
    if (const TriggerVolume* shown = findTaggedVolume(root, tag, true))
        return shown;
    return findTaggedVolume(root, tag, false);
}

// The list position of `target` in `list`, or null.
template <class T>
Json indexIn(const std::vector<Ref<T>>& list, const T* target) {
    // Without this test a null target would match the first list entry whose object is gone, since
    // that entry reads as null too.
    if (!target)
        return nullptr;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == target)
            return int(i);
    return nullptr;
}

// `index` is the place in the level's list, which is what the tap commands take. Dead entries are
// left out but keep their number: with entry 1 gone the array holds the indexes 0 and 2, so its
// own positions must not be used as indexes.
Json stallsOf(const LevelPC& level) {
    Json out = Json::array();
    for (size_t i = 0; i < level.toiletPCsList.size(); ++i) {
        const ToiletPC* t = level.toiletPCsList[i].get();
        if (!t || t->isDestroyed())
            continue;
        out.push_back(Json{{"index", int(i)},
                           {"name", t->node().name()},
                           {"area", t->cameraIndex},
                           {"state", t->isOpenToilet},
                           {"kind", t->openedType},
                           {"price", t->openedMoney},
                           {"number", t->toiletNumber},
                           {"type", int32_t(t->enumToiletType)},
                           {"direction", int32_t(t->direction)},
                           {"full", t->isFull}});
    }
    return out;
}

Json spotsOf(const LevelPC& level) {
    Json out = Json::array();
    // Read once before the loop; null when no spot is selected, and then no entry is marked.
    const WaitPointPC* selected = level.selectedWaitPointPC.get();
    for (size_t i = 0; i < level.waitPointPCsList.size(); ++i) {
        const WaitPointPC* w = level.waitPointPCsList[i].get();
        if (!w || w->isDestroyed())
            continue;
        // `bar` is the local z scale of this node, or null when the spot has none.
        const SceneNode* bar = w->percentTrf.get();
        out.push_back(Json{{"index", int(i)},
                           {"name", w->node().name()},
                           {"area", w->cameraIndex},
                           {"state", w->isOpened},
                           {"kind", w->openedType},
                           {"price", w->openedMoney},
                           {"full", w->isFull},
                           {"ready", w->isReadyClick},
                           {"selected", selected != nullptr && selected == w},
                           {"bar", bar ? Json(bar->localScale().z) : Json(nullptr)}});
    }
    return out;
}

Json customersOf(const World& world, const LevelPC& level) {
    Json out = Json::array();
    // Needed to turn the bubble's height on the screen, counted from the bottom, into one counted
    // from the top.
    const float screenHeight = world.viewportSize().y;
    for (const Ref<PersonPC>& ref : level.allPerson) {
        const PersonPC* p = ref.get();
        if (!p || p->isDestroyed())
            continue;
        const PersonProperties& props = p->personProperties;
        // What is reported when the customer has no bubble or it is destroyed; the lines below
        // replace both values otherwise.
        Json bubble = Json{{"visible", false}, {"screen", nullptr}};
        if (const SceneNode* b = p->bubble.get(); b && !b->isDestroyed()) {
            bubble["visible"] = b->activeInHierarchy();
            // Under the canvas a world position is a screen pixel; shown with the origin top left, as taps.
            const Vec3 s = b->position();
            // With a screen 1280 pixels high, a bubble at y = 1000 from the bottom is given as
            // 280. A hidden bubble gets a position as well, so `visible` has to be read along with
            // it.
            bubble["screen"] = Json::array({s.x, screenHeight - s.y});
        }
        // `spot` and `stall` are list positions, the same numbers as `index` in the lists of spots
        // and stalls. They are null when the customer is connected to none, or to one that the
        // level's list does not hold.
        out.push_back(Json{{"id", p->id()},
                           {"mode", int32_t(p->personMode)},
                           {"kind", int32_t(props.enumGenericPersonProperties)},
                           {"number", props.toiletNumber},
                           {"direction", int32_t(props.direction)},
                           {"type", int32_t(props.toiletType)},
                           {"money", props.money},
                           {"spot", indexIn(level.waitPointPCsList, p->connectedWaitPointPC.get())},
                           {"stall", indexIn(level.toiletPCsList, p->connectedToilet.get())},
                           {"position", vec3(p->node().position())},
                           {"bubble", bubble}});
    }
    return out;
}

// The finish plate: shown, the alpha its texts carry, and whether "Back2" is on.
Json finishOf(const LevelPC& level) {
    const SceneNode* finish = level.nextAreaTrf.get();
    if (!finish || finish->isDestroyed())
        return Json{{"active", nullptr}, {"alpha", nullptr}, {"back2", nullptr}};
    // Stays null when the plate has no "Text" node or that node has no WorldText; the alpha is
    // read from this one node.
    Json alpha = nullptr;
    if (const SceneNode* text = finish->find("Text"))
        if (const WorldText* t = text->getComponent<WorldText>())
            alpha = t->color.a;
    const SceneNode* back2 = finish->find("Back2");
    // `back2` is the node's own switch, so it can be true while the plate as a whole is hidden;
    // `active` takes the parents into account.
    return Json{{"active", finish->activeInHierarchy()},
                {"alpha", alpha},
                {"back2", back2 ? Json(back2->activeSelf()) : Json(nullptr)}};
}

} // namespace

Json GameProbe::stateJson(uint64_t seed) const {
    // Each pointer depends on the one before it, so the tests below need to look at the last one
    // alone: a level implies a control, and a game panel implies a main panel.
    const LevelControl* control = cached(world_, levelControl_);
    const LevelPC* level = control ? control->liveLevel() : nullptr;
    const PanelMain* main = cached(world_, panelMain_);
    const PanelGame* game = main ? main->panelGame.get() : nullptr;

    Json j;
    j["time"] = world_.time().time;
    j["seed"] = seed;
    j["phase"] = control ? Json(std::string(control->phaseName())) : Json(nullptr);
    // Read from the controller, while `definition` is the number in the live level's own
    // properties. Between levels the first can be known while the second is null.
    j["levelNumber"] = control ? Json(control->levelNumber) : Json(nullptr);
    j["definition"] = level ? Json(level->levelProperties.levelNumber) : Json(nullptr);
    j["money"] = level ? Json(level->moneyTotal) : Json(nullptr);
    j["nextLevelValue"] = level ? Json(level->levelProperties.nextLevelValue) : Json(nullptr);

    // The text the HUD shows, kept apart from `money`, which is the level's own total.
    Json counter = nullptr;
    if (game)
        if (const UIText* t = game->monetTotalText.get())
            counter = t->text;
    j["hud"] = Json{{"caption", main ? uiText(main->gameUI.get(), "TextPersonCount") : Json(nullptr)},
                    {"counter", counter},
                    {"loading", main ? shown(main->loadingUI) : Json(nullptr)},
                    {"game", main ? shown(main->gameUI) : Json(nullptr)},
                    {"end", main ? shown(main->endUI) : Json(nullptr)}};

    // The area belongs to the level but the position to the world's main camera, so the position
    // can be known while the area is null.
    Json camera = Json{{"area", level ? Json(level->currentCameraPositionIndex) : Json(nullptr)},
                       {"position", nullptr},
                       {"euler", nullptr}};
    if (const Camera* cam = world_.mainCamera()) {
        camera["position"] = vec3(cam->node().position());
        camera["euler"] = vec3(cam->node().eulerAngles());
    }
    j["camera"] = camera;
    j["finish"] =
        level ? finishOf(*level) : Json{{"active", nullptr}, {"alpha", nullptr}, {"back2", nullptr}};
    // From here on a missing level gives null for single values and an empty array for lists, so a
    // reader can loop over the lists without a test.
    j["isRewardedAdsOpen"] = level ? Json(level->isRewardedAdsOpen) : Json(nullptr);
    j["selectedSpot"] =
        level ? indexIn(level->waitPointPCsList, level->selectedWaitPointPC.get()) : Json(nullptr);
    j["stalls"] = level ? stallsOf(*level) : Json::array();
    j["spots"] = level ? spotsOf(*level) : Json::array();

    // The customers and the spawner.
    j["customers"] = level ? customersOf(world_, *level) : Json::array();
    int hidden = 0;
    Json queue = Json::array();
    // The two lists are reported differently: of nextPersonPCList just the number of living
    // entries, of the kinds each one as a number, in list order.
    if (level) {
        for (const Ref<PersonPC>& p : level->nextPersonPCList)
            if (p.alive())
                ++hidden;
        for (EnumGenericPersonProperties kind : level->nextEnumGenericPersonProperties)
            queue.push_back(int32_t(kind));
    }
    j["hiddenWaiting"] = hidden;
    j["queue"] = queue;
    j["spawn"] = level ? Json{{"next", level->waitNextPerson2},
                              {"min", level->waitNextPerson_Min},
                              {"max", level->waitNextPerson_Max}}
                       : Json{{"next", nullptr}, {"min", nullptr}, {"max", nullptr}};
    j["playTime"] = level ? Json(level->levelTotalTime) : Json(nullptr);
    j["served"] = level ? Json(level->currentPersonCount_FinishedToilet) : Json(nullptr);
    j["arrived"] = level ? Json(level->currentPersonCount_Total) : Json(nullptr);
    // Zero without a game panel, not null, so zero does not prove that there is a panel.
    j["coinsInFlight"] = game ? game->coinsInFlight() : 0;

    // The outside world: the ad service, the rating prompt, the no-internet screen and the network.
    const MainControl* mc = cached(world_, mainControl_);
    const PlatformServices* services = mc ? mc->services : nullptr;
    // The cast gives null for any other kind of ad service and for none at all. `initialised` is
    // then null and both counts are 0.
    const auto* ads = services ? dynamic_cast<const SimulatedAdService*>(services->ads.get()) : nullptr;
    // Null both when no ad is on screen and when there is no simulated service; `initialised`
    // tells the two cases apart.
    Json showing = nullptr;
    if (ads && ads->showing() != AdKind::None)
        showing = std::string(adKindName(ads->showing()));
    j["ads"] = Json{{"initialised", ads ? Json(ads->initialised()) : Json(nullptr)},
                    {"showing", showing},
                    {"shown", Json{{"interstitial", ads ? ads->shownCount(AdKind::Interstitial) : 0},
                                   {"rewarded", ads ? ads->shownCount(AdKind::Rewarded) : 0}}}};
    const KVRateUs* rate = mc ? mc->kVRateUs.get() : nullptr;
    j["rate"] =
        rate ? Json{{"open", rate->isOpen()},
                    {"stars", rate->starCount},
                    {"laterShown", rate->laterShown()},
                    {"neverShown", rate->neverShown()}}
             : Json{{"open", nullptr}, {"stars", nullptr}, {"laterShown", nullptr}, {"neverShown", nullptr}};
    // This screen hangs on MainControl, not on the level, so it is reported without a level too.
    const SceneNode* internet = mc ? mc->internetUI.get() : nullptr;
    j["internetScreen"] = internet ? Json(internet->activeInHierarchy()) : Json(nullptr);
    // Null means that there is no device service to ask, which is different from false, offline.
    j["online"] = services && services->device ? Json(services->device->isOnline()) : Json(nullptr);
    return j;
}

// Lists the start-up sender's records and then the game's, each sender's in its own order, not
// merged by time.
Json GameProbe::sentJson() const {
    Json records = Json::array();
    const MainControl* mc = cached(world_, mainControl_);
    // Answers with an empty list, so a caller finds "sent" to be an array in either case.
    if (!mc)
        return Json{{"sent", records}};
    // The start-up sender's one record comes before any of the game's.
    for (const KVInternetSend* sender : {mc->kVInternetSendFirstSetting.get(), mc->kVInternetSend.get()}) {
        if (!sender)
            continue;
        for (const auto& record : sender->sentRecords()) {
            // Pairs of name and value in an array keep the order and also a name that occurs
            // twice, which an object would hold once.
            Json fields = Json::array();
            for (const auto& [name, value] : record.fields)
                fields.push_back(Json::array({name, value}));
            records.push_back(Json{{"table", std::string(enumName(record.table))}, {"fields", fields}});
        }
    }
    return Json{{"sent", records}};
}

// Goes from the level to the element, from there to the volume with the fitting tag, and leaves
// the projection to aimAt(). `point` is meaningful just when `status` is Aimed; the other outcomes
// explain themselves in `why`.
TapAim GameProbe::tapTarget(TapObject object, int index, TapPart part) const {
    TapAim aim;
    const LevelControl* control = cached(world_, levelControl_);
    const LevelPC* level = control ? control->liveLevel() : nullptr;
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on " " + std::string.
    std::string what(objectName(object));
    if (object != TapObject::Finish) {
        what += ' ';
        what += std::to_string(index);
    }
    if (!level) {
        // The finish takes no index that could be wrong, so without a level it counts as hidden,
        // while a stall or spot counts as an index that names nothing.
        aim.status = object == TapObject::Finish ? TapAim::Status::Hidden : TapAim::Status::NoSuchIndex;
        aim.why = "there is no " + what + " (no level)";
        return aim;
    }
    if (object == TapObject::Finish) {
        // A level without a finish plate passes null on, and aimAt() answers "the finish is
        // hidden".
        const SceneNode* finish = level->nextAreaTrf.get();
        return aimAt(finish ? taggedVolume(*finish, "KVNextArea") : nullptr, "the finish");
    }
    const SceneNode* element = nullptr;
    if (object == TapObject::Stall) {
        // For index 7 in a level of five stalls the message is "there is no stall 7 (the level has
        // 5)".
        if (index < 0 || size_t(index) >= level->toiletPCsList.size()) {
            aim.status = TapAim::Status::NoSuchIndex;
            aim.why = "there is no " + what + " (the level has " +
                      std::to_string(level->toiletPCsList.size()) + ")";
            return aim;
        }
        // A valid index whose stall is gone leaves `element` null, which ends as "hidden" below
        // and not as a wrong index.
        if (const ToiletPC* t = level->toiletPCsList[size_t(index)].get())
            element = &t->node();
    } else {
        if (index < 0 || size_t(index) >= level->waitPointPCsList.size()) {
            aim.status = TapAim::Status::NoSuchIndex;
            aim.why = "there is no " + what + " (the level has " +
                      std::to_string(level->waitPointPCsList.size()) + ")";
            return aim;
        }
        if (const WaitPointPC* w = level->waitPointPCsList[size_t(index)].get())
            element = &w->node();
    }
    const std::string base = object == TapObject::Stall ? "KVToilet" : "KVWaitPoint";
    // The tag is the element's base and a suffix for the part: a stall's price is "KVToiletMoney",
    // a spot's video "KVWaitPointVideo", and the element itself has the bare base. The tags in the
    // scene must match these strings exactly, or the target is reported as hidden.
    const std::string tag = base + (part == TapPart::Price ? "Money" : part == TapPart::Video ? "Video" : "");
    const std::string label = what + (part == TapPart::Price   ? "'s price"
                                      : part == TapPart::Video ? "'s video"
                                                               : "");
    return aimAt(element ? taggedVolume(*element, tag) : nullptr, label);
}

SceneNode* GameProbe::hudRoot() const {
    // The game's HUD root carries its PanelMain.
    if (PanelMain* panel = cached(world_, panelMain_))
        return &panel->node();
    // Without the game (the preview scene), the first overlay below the root stands in.
    SceneNode* root = root_.get();
    // Null tells the caller that there is no HUD to look for buttons in.
    if (!root || root->isDestroyed())
        return nullptr;
    Canvas* canvas = root->getComponentInChildren<Canvas>(true);
    return canvas ? &canvas->node() : nullptr;
}

// The tests go from the volume to the camera to the screen, and the first that fails sets the
// status. `what` is put at the start or end of the message, so it has to read as a name, such as
// "stall 3's price".
TapAim GameProbe::aimAt(const TriggerVolume* volume, std::string_view what) const {
    TapAim aim;
    // Null arrives here for a missing element, plate or tag, so those cases share the answer for a
    // volume that is switched off.
    if (!volume || volume->isDestroyed() || !volume->isActiveAndEnabled()) {
        aim.status = TapAim::Status::Hidden;
        aim.why = std::string(what) + " is hidden";
        return aim;
    }
    const Camera* camera = world_.mainCamera();
    if (!camera) {
        aim.status = TapAim::Status::OffScreen;
        aim.why = "there is no camera to see " + std::string(what);
        return aim;
    }
    // Aims at the centre of the volume: one whose centre lies outside the screen is refused even
    // if a part of it can be seen.
    const Vec3 p = camera->worldToScreenPoint(volume->worldShape().center);
    const Vec2 screen = world_.viewportSize();
    // A point behind the camera can still project to x and y within the screen, so z must be
    // positive as well. The comparisons are written to be negated as a whole, so that a NaN also
    // ends up off the screen.
    if (!(p.z > 0) || !(p.x >= 0 && p.x <= screen.x && p.y >= 0 && p.y <= screen.y)) {
        aim.status = TapAim::Status::OffScreen;
        aim.why = std::string(what) + " is off the screen";
        return aim;
    }
    aim.status = TapAim::Status::Aimed;
    aim.point = Vec2(p.x, p.y);
    return aim;
}

} // namespace sk
