/*
 * Prints a built level as JSON or checks a layout file, and reports broken layout rules.
 * runLayoutTool picks the mode: printLevel runs the game scene without a window, builds the
 * definition and hands the live level to levelJson, which asks taps() for screen points; checkFile
 * reads and checks a file without building a world. Both end in report(), which turns the
 * violations into the exit code. That code is 0 for success, 1 for broken rules or a failed run,
 * and 2 for a wrong command line.
 */
#include "tools/LayoutTool.h"

#include "common/JsonLevelProperties.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/World.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/scene/Camera.h"
#include "engine/services/CappedFile.h"
#include "engine/services/MemoryPrefStore.h"
#include "engine/services/PlatformServices.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/BuiltInLevels.h"
#include "flow/LevelControl.h"
#include "flow/LevelCreate.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "prefabs/CameraFramer.h"
#include "prefabs/GameScene.h"
#include "prefabs/LayoutRules.h"
#include "prefabs/LevelLayout.h"
#include "prefabs/LevelPrefab.h"
#include "presentation/CameraFitter.h"
#include "tools/TerminalText.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace sk {

namespace {

using Json = nlohmann::ordered_json;

// A layout is a few kilobytes; this only keeps a wrong file from filling memory.
constexpr size_t maxLayoutBytes = 1u << 20;
// The headless screen, which `play --headless` taps are given in.
const Vec2 screenSize(1080, 1920);

constexpr const char* usageText =
    "usage: stallkeeper level layout N                      the level built for definition N (1..6) as one\n"
    "                                                       JSON object, then its layout rules checked\n"
    "       stallkeeper level layout --check FILE [--definition N]\n"
    "                                                       check a layout file against definition N\n"
    "                                                       (default: the file's ground number)\n"
    "Tap points are pixels of the 1080 x 1920 screen from each element's area camera, origin top left\n"
    "(as `play --headless` takes them). Broken rules are listed on standard error, one a line, and\n"
    "make the exit code 1.\n";

double round3(float v) {
    // Widened to double before scaling, so that 0.1f is printed as 0.1 and not with the float's
    // extra digits.
    return std::round(double(v) * 1000.0) / 1000.0;
}
Json vec(Vec3 v) {
    return Json::array({round3(v.x), round3(v.y), round3(v.z)});
}

// Accepts exactly one digit from 1 to 6, so "06" and "7" are refused and n is left alone. It never
// yields 0, which lets the caller use 0 for "not given".
bool parseDefinitionNumber(const std::string& text, int& n) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '6')
        return false;
    n = text[0] - '0';
    return true;
}

int report(const std::vector<LayoutRules::Violation>& broken, std::ostream& err) {
    for (const auto& v : broken)
        err << "rule broken: " << v.message() << "\n";
    return broken.empty() ? 0 : 1;
}

// Null for an area out of range as well as for an empty slot, so callers may pass an area
// unchecked.
SceneNode* cameraNode(const LevelPC& level, int area) {
    if (area < 0 || size_t(area) >= level.state().cameraSetPositions.size())
        return nullptr;
    return level.state().cameraSetPositions[size_t(area)].get();
}

// The element's tap points on the reference screen, the camera posed and its lens aimed as the game
// does for `area`.
Json taps(World& world, SceneNode& element, const LevelPC& level, int area) {
    Json out = Json::array();
    Camera* cam = world.mainCamera();
    // Without a camera for the area there is nothing to project with, and the element gets an
    // empty list.
    SceneNode* camera = cameraNode(level, area);
    if (!cam || !camera)
        return out;
    // Pose and lens must both be set before any point is projected. This is the world's main
    // camera, left as set here, so every call aims it anew.
    CameraFitter::applyScreen(*cam, screenSize, camera->position(), camera->eulerAngles());
    CameraFitter::applyLens(*cam, CameraFramer::lensFor(level.node(), area, screenSize));
    std::vector<TriggerVolume*> volumes = element.getComponentsInChildren<TriggerVolume>(true);
    for (TriggerVolume* v : volumes) {
        const std::string& tag = v->node().tag();
        // rfind at position 0 tests the prefix alone: "KV1" passes, "xKV" does not.
        if (tag.rfind("KV", 0) != 0)
            continue;
        const Vec3 p = cam->worldToScreenPoint(v->worldShape().center);
        Json t;
        t["tag"] = tag;
        // Recorded and not used as a filter: a hidden volume found by the search is listed with
        // shown false.
        t["shown"] = v->node().activeInHierarchy();
        // The projected y counts up from the bottom while taps count down from the top, so 1900
        // becomes 20.
        t["point"] = Json::array({round3(p.x), round3(screenSize.y - p.y)});
        out.push_back(std::move(t));
    }
    return out;
}

// Reads the level's live state, not the layout it came from. Empty slots are skipped, so an
// element is identified by its "index" value, not by its place in the array.
Json levelJson(World& world, LevelPC& level) {
    Json j;
    Json stalls = Json::array();
    for (size_t i = 0; i < level.state().toiletPCsList.size(); ++i) {
        ToiletPC* t = level.state().toiletPCsList[i].get();
        if (!t)
            continue;
        Json s;
        s["name"] = t->node().name();
        s["index"] = t->toiletIndex;
        s["area"] = t->cameraIndex;
        s["number"] = t->toiletNumber;
        s["type"] = int32_t(t->enumToiletType);
        s["direction"] = int32_t(t->direction);
        s["state"] = t->isOpenToilet;
        s["kind"] = t->openedType;
        s["price"] = t->openedMoney;
        s["position"] = vec(t->node().position());
        s["taps"] = taps(world, t->node(), level, t->cameraIndex);
        stalls.push_back(std::move(s));
    }
    Json spots = Json::array();
    for (size_t i = 0; i < level.state().waitPointPCsList.size(); ++i) {
        WaitPointPC* w = level.state().waitPointPCsList[i].get();
        if (!w)
            continue;
        Json s;
        s["name"] = w->node().name();
        s["index"] = w->index;
        s["area"] = w->cameraIndex;
        s["number"] = w->number;
        // Spots have no type or direction of their own; the zeros give them the same keys as
        // stalls.
        s["type"] = 0;
        s["direction"] = 0;
        s["state"] = w->isOpened;
        s["kind"] = w->openedType;
        s["price"] = w->openedMoney;
        s["position"] = vec(w->node().position());
        s["taps"] = taps(world, w->node(), level, w->cameraIndex);
        spots.push_back(std::move(s));
    }
    Json cameras = Json::array();
    // Areas number these slots. As empty ones are dropped, an entry's place equals its area only
    // while no earlier slot is empty.
    for (const auto& c : level.state().cameraSetPositions) {
        if (!c)
            continue;
        Json o;
        o["position"] = vec(c->position());
        o["euler"] = vec(c->eulerAngles());
        cameras.push_back(std::move(o));
    }
    Json rows = Json::array();
    // Missing points are left out but the row itself stays, even empty, so row numbers hold.
    for (const auto& row : level.state().walkPoints) {
        Json r = Json::array();
        for (const auto& p : row)
            if (p)
                r.push_back(Json{{"name", p->name()}, {"position", vec(p->position())}});
        rows.push_back(std::move(r));
    }
    Json exits = Json::array();
    if (SceneNode* parent = level.state().parentExitPoint.get())
        for (const auto& c : parent->children())
            exits.push_back(vec(c->position()));
    // Stays null in the output when the level has no finish area.
    Json finish;
    if (SceneNode* area = level.state().nextAreaTrf.get()) {
        finish["position"] = vec(area->position());
        // Written before the area is switched on below, so it tells the level's real state.
        finish["active"] = area->activeSelf();
        finish["value"] = level.state().levelProperties.nextLevelValue;
        const bool wasActive = area->activeSelf();
        area->setActive(true); // the finish is tapped once shown; measure it so
        // The finish is seen from the last camera: with 3 cameras that is area 2. With none it is
        // -1, for which cameraNode gives null and the list is empty.
        finish["taps"] = taps(world, *area, level, int(level.state().cameraSetPositions.size()) - 1);
        area->setActive(wasActive);
    }
    // ordered_json keeps insertion order, so these lines set the order of the keys in the output.
    j["stalls"] = std::move(stalls);
    j["spots"] = std::move(spots);
    j["cameras"] = std::move(cameras);
    j["walkRows"] = std::move(rows);
    j["exitPoints"] = std::move(exits);
    j["finish"] = std::move(finish);
    return j;
}

// The game as it starts, with definition `n` built in place of the first level.
int printLevel(int n, std::ostream& out, std::ostream& err) {
    // Read first, so a layout that cannot be loaded ends the run before a world is built. It is
    // used again only for the rule check at the end.
    LevelLayout layout;
    std::string why;
    if (!builtInLevelLayout(n, layout, why)) {
        err << "error: " << why << "\n";
        return 1;
    }
    // The game's own log lines would bury the output; they are not what a designer asked for.
    ScopedLogCapture quiet;
    // Declared after the log capture and so destroyed before it, which keeps the capture in place
    // during the world's teardown.
    World world;
    world.setViewportSize(screenSize);
    PlatformServices services;
    services.store = std::make_unique<MemoryPrefStore>();
    SceneNode& root = buildGameScene(world, services);
    // For definition 1 the level present after this half second is the one printed; nothing is
    // rebuilt.
    world.advance(0.5);
    auto* control = root.getComponent<LevelControl>();
    auto* create = root.getComponent<LevelCreate>();
    if (!control || !create) {
        err << "error: the game scene has no level controller\n";
        return 1;
    }
    // The level already there is destroyed and its pointer cleared, and the world advances one
    // 60th of a second before the next is built.
    if (n != 1) {
        if (LevelPC* current = control->currentLevel.get())
            world.destroy(current->node());
        control->currentLevel = nullptr;
        world.advance(1.0 / 60.0);
        // Has to be set before the call below, which takes no argument to say which level is
        // wanted.
        control->levelNumber = n;
        create->levelCerate1_Level();
        world.advance(0.5);
    }
    // Fetched again here, since the branch above replaces the level; null means that nothing was
    // built.
    LevelPC* level = control->currentLevel.get();
    if (!level) {
        err << "error: definition " << n << " built no level\n";
        return 1;
    }
    // Written before the rules are checked, so a level that breaks some is still printed in full,
    // with exit code 1.
    out << levelJson(world, *level).dump() << "\n";
    const JsonLevelProperties::ParseResult def = JsonLevelProperties::parse(BuiltInLevels::definition(n));
    return report(LayoutRules::check(layout, def.value), err);
}

int checkFile(const std::string& path, int definition, std::ostream& out, std::ostream& err) {
    // Capped, and never waiting on a pipe or a device named by mistake.
    std::string text, why;
    if (!CappedFile::read(path, maxLayoutBytes, text, why)) {
        err << "error: " << TerminalText::escaped(path) << ": cannot read the file (" << why << ")\n";
        return 1;
    }
    LevelLayout layout;
    if (!readLevelLayout(text, layout, why)) {
        err << "error: " << path << ": " << why << "\n";
        return 1;
    }
    // 0 means that no --definition was given. A given one is already within 1..6, so the range
    // error below can only come from the file's own ground number, for example 0 or 7.
    if (definition == 0)
        definition = layout.ground;
    if (definition < 1 || definition > 6) {
        err << "error: " << path << ": ground " << layout.ground
            << " has no definition; give --definition 1..6\n";
        return 1;
    }
    const JsonLevelProperties::ParseResult def =
        JsonLevelProperties::parse(BuiltInLevels::definition(definition));
    const auto broken = LayoutRules::check(layout, def.value);
    // The good news goes to out and violations go to err, so out stays empty when a rule is
    // broken.
    if (broken.empty())
        out << path << ": layout passes every rule for definition " << definition << "\n";
    return report(broken, err);
}

} // namespace

int runLayoutTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << usageText;
        return 0;
    }
    int n = 0;
    // An argument that does not parse falls through to the checks below and ends in the usage
    // text.
    if (args.size() == 1 && parseDefinitionNumber(args[0], n))
        return printLevel(n, out, err);
    // Three arguments, such as --definition without its number, match neither form and get the
    // usage text.
    if ((args.size() == 2 || args.size() == 4) && args[0] == "--check") {
        int definition = 0;
        // The option's name is tested before its number is parsed. With two arguments definition
        // stays 0, and checkFile takes the file's ground.
        if (args.size() == 4 && (args[2] != "--definition" || !parseDefinitionNumber(args[3], definition))) {
            err << "error: --definition takes a number from 1 to 6\n" << usageText;
            return 2;
        }
        return checkFile(args[1], definition, out, err);
    }
    // A lone argument that fits no form, such as 7 or a bare --check, is named before the usage
    // text.
    if (args.size() == 1)
        err << "error: " << args[0] << ": not a definition number (1..6)\n";
    err << usageText;
    return 2;
}

} // namespace sk
