/*
 * Turns the player's level number into a live level and lays a resumed snapshot over it.
 * levelCerate1_Level parses the built-in definition, checks it against a fresh instance of the
 * template it names, and only then publishes that instance as the controller's currentLevel.
 * Failures in that path go through failCreation, which leaves currentLevel empty and the loading
 * screen up. createLevel2_saveLevelSetting works on currentLevel, so it has to run afterwards, and
 * it checks the whole snapshot before it changes anything.
 */
#include "flow/LevelCreate.h"

#include "common/JsonLevelProperties.h"
#include "common/JsonLevelSave.h"
#include "common/KvFunc.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/services/PrefStore.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/BuiltInLevels.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "presentation/PanelMain.h"

namespace sk {

namespace {

// A missing parent node counts as zero children, so a template without it refuses each index of
// that kind instead of crashing the check.
size_t childCountOf(const Ref<SceneNode>& node) {
    const SceneNode* n = node.get();
    return n ? n->childCount() : 0;
}

size_t cameraCountOf(const LevelPC& level) {
    const SceneNode* parent = level.node().find("CameraParent");
    return parent ? parent->childCount() : 0;
}

// Whether (kind, index) names an element or camera position the level has; "" when it does.
std::string elementProblem(EnumOpenType kind, int32_t index, size_t toilets, size_t spots, size_t cameras,
                           const std::string& what) {
    // Positions count from zero: with 4 stalls, index 3 passes, while 4 gives "unlock record 0
    // asks for stall 4, the layout has 4".
    const auto outside = [&](size_t count, const char* name) {
        return index < 0 || size_t(index) >= count
                   ? what + " asks for " + name + " " + std::to_string(index) + ", the layout has " +
                         std::to_string(count)
                   : std::string();
    };
    switch (kind) {
    case EnumOpenType::Toilet:
        return outside(toilets, "stall");
    case EnumOpenType::WaitPoint:
        return outside(spots, "waiting spot");
    case EnumOpenType::Camera:
        return outside(cameras, "camera position");
    // The level finish is not picked from a list, so its index is not checked.
    case EnumOpenType::LevelFinish:
        return "";
    }
    return "";
}

} // namespace

void LevelCreate::firstSetting() {
    // MainControl has to sit on the same node; while mc is empty, the creation methods return
    // without doing anything.
    mc = node().getComponent<MainControl>();
}

std::string LevelCreate::templateProblem(const JsonLevelProperties& definition, const LevelPC& level) {
    // This check runs before level->firstSetting, so it counts the children of the template's
    // parent nodes and does not read the lists that snapshotProblem uses.
    const size_t toilets = childCountOf(level.state().parentToilets);
    const size_t spots = childCountOf(level.state().parentWaitPoint);
    const size_t cameras = cameraCountOf(level);
    if (cameras == 0)
        return "the layout has no camera position";
    for (size_t r = 0; r < definition.strFirstValues.size(); ++r) {
        const auto& values = definition.strFirstValues[r];
        if (values.empty())
            continue;
        const std::string what = "element record " + std::to_string(r);
        const bool toilet = values[0] == "toilet";
        if (!toilet && values[0] != "waitpoint")
            continue; // the level skips other kinds
        // A record that is only "toilet", or whose second value does not read as a number, ends up
        // without a position and is refused just below.
        const auto position = values.size() > 1 ? KvFunc::stringToInt(values[1]) : std::nullopt;
        if (!position)
            return what + " has no list position";
        if (auto p = elementProblem(toilet ? EnumOpenType::Toilet : EnumOpenType::WaitPoint, *position,
                                    toilets, spots, cameras, what);
            !p.empty())
            return p;
    }
    // An unlock record holds two targets, (type, index) and (type2, index2), and both must exist
    // in the layout. The first one that does not decides the message.
    for (size_t r = 0; r < definition.openControlValues.size(); ++r) {
        const auto& v = definition.openControlValues[r];
        const std::string what = "unlock record " + std::to_string(r);
        if (auto p = elementProblem(v.type, v.index, toilets, spots, cameras, what); !p.empty())
            return p;
        if (auto p = elementProblem(v.type2, v.index2, toilets, spots, cameras, what); !p.empty())
            return p;
    }
    return "";
}

std::string LevelCreate::snapshotProblem(const JsonLevelSave& snapshot, const LevelPC& level) {
    if (snapshot.levelNumber < 1)
        return "no level number (" + std::to_string(snapshot.levelNumber) + ")";
    // Fewer states than stalls is accepted: 3 states for 5 stalls restore stalls 0 to 2 and leave
    // the other two as the definition set them. More states would make the loops below index past
    // the list.
    if (snapshot.toiletOpenType.size() > level.state().toiletPCsList.size())
        return std::to_string(snapshot.toiletOpenType.size()) + " stall states for " +
               std::to_string(level.state().toiletPCsList.size()) + " stalls";
    if (snapshot.waitPointOpenType.size() > level.state().waitPointPCsList.size())
        return std::to_string(snapshot.waitPointOpenType.size()) + " waiting-spot states for " +
               std::to_string(level.state().waitPointPCsList.size()) + " waiting spots";
    // States run from 0 to 2; createLevel2_saveLevelSetting counts 0 as closed.
    const auto badState = [](int32_t s) { return s < 0 || s > 2; };
    // An empty list entry is refused as well, because the restore dereferences these entries
    // without a test of its own.
    for (size_t i = 0; i < snapshot.toiletOpenType.size(); ++i)
        if (badState(snapshot.toiletOpenType[i]) || !level.state().toiletPCsList[i])
            return "stall " + std::to_string(i) + " cannot take state " +
                   std::to_string(snapshot.toiletOpenType[i]);
    for (size_t i = 0; i < snapshot.waitPointOpenType.size(); ++i)
        if (badState(snapshot.waitPointOpenType[i]) || !level.state().waitPointPCsList[i])
            return "waiting spot " + std::to_string(i) + " cannot take state " +
                   std::to_string(snapshot.waitPointOpenType[i]);
    // The area is a zero-based position, so with 3 camera positions 2 is the last one accepted.
    const int32_t area = snapshot.camerePositionIndex;
    if (area < 0 || size_t(area) >= level.state().cameraSetPositions.size())
        return "area " + std::to_string(area) + " past the " +
               std::to_string(level.state().cameraSetPositions.size()) + " camera positions";
    return "";
}

void LevelCreate::failCreation(const std::string& reason) {
    Log::warn("Level kurulamadı: " + reason);
    MainControl* m = mc.get();
    if (!m)
        return;
    // Also needed when the failure comes late: callers must not find a level here after a refusal.
    if (LevelControl* control = m->levelControl.get())
        control->currentLevel.reset();
    m->showLoading(true);
    if (PanelMain* panel = m->pm.get())
        panel->showLoadingMessage("This level cannot be loaded.");
}

void LevelCreate::levelCerate1_Level() {
    MainControl* m = mc.get();
    LevelControl* control = m ? m->levelControl.get() : nullptr;
    if (!control)
        return;
    // Cleared before anything can fail, so no later return leaves the previous level published as
    // the current one.
    control->currentLevel.reset();

    const int32_t n = control->levelNumber;
    JsonLevelProperties record;
    std::string error;
    if (!record.setStringToParse(BuiltInLevels::definitionForLevel(n), &error)) {
        failCreation("level " + std::to_string(n) + ": " + error);
        return;
    }
    // Grounds count from 1 and sampleLevels from 0: ground 3 takes entry 2. The range tests come
    // first in the condition because the last test indexes the list.
    const int32_t ground = record.levelGameGroundNumber;
    if (ground < 1 || size_t(ground) > control->sampleLevels.size() ||
        !control->sampleLevels[size_t(ground) - 1]) {
        failCreation("level " + std::to_string(n) + " asks for template " + std::to_string(ground) +
                     ", there are " + std::to_string(control->sampleLevels.size()));
        return;
    }

    // The instance stays without a parent until the checks have passed, so a refused one is
    // destroyed without ever having been under the game ground.
    SceneNode& copy = world().instantiate(control->sampleLevels[size_t(ground) - 1], nullptr);
    LevelPC* level = copy.getComponent<LevelPC>();
    if (!level) {
        world().destroy(copy);
        failCreation("template " + std::to_string(ground) + " carries no level");
        return;
    }
    if (auto problem = templateProblem(record, *level); !problem.empty()) {
        world().destroy(copy);
        failCreation("level " + std::to_string(n) + " on template " + std::to_string(ground) + ": " +
                     problem);
        return;
    }
    copy.setParent(control->gameGround.get(), true);
    // Puts the level at the game ground's own origin, whatever local position the change of parent
    // left it with.
    copy.setLocalPosition(Vec3(0));
    copy.setActive(true);
    // Published before firstSetting, so code that runs during the level's set-up already finds it
    // through the controller. The record is moved into that call and must not be read after it.
    control->currentLevel = level;
    // Every live level reports itself as level 1; the player's number stays with the controller.
    level->firstSetting(*m, 1, std::move(record));
}

void LevelCreate::levelCreate() {
    levelCerate1_Level();
}

bool LevelCreate::createLevel2_saveLevelSetting() {
    MainControl* m = mc.get();
    LevelControl* control = m ? m->levelControl.get() : nullptr;
    LevelPC* level = control ? control->currentLevel.get() : nullptr;
    // Without a live level there is nothing to restore, and this returns false without a log line.
    if (!level)
        return false;
    const JsonLevelSave& s = control->jsonLevelSave;
    // Everything is checked before the first write, which keeps a refused snapshot from leaving
    // the level half restored and lets the loops below dereference list entries directly.
    if (auto problem = snapshotProblem(s, *level); !problem.empty()) {
        Log::warn("Kayıtlı level yüklenemedi, level baştan başlıyor: " + problem);
        return false;
    }

    // Counts the restored stalls and waiting spots that end in state 0; the total decides below
    // whether the level finish opens.
    int closed = 0;
    for (size_t i = 0; i < s.toiletOpenType.size(); ++i) {
        ToiletPC& toilet = *level->state().toiletPCsList[i];
        toilet.isOpenToilet = s.toiletOpenType[i];
        // The state is written first because openControlToilet takes no argument; the count then
        // reads the state as it stands after that call.
        toilet.openControlToilet();
        if (toilet.isOpenToilet == 0)
            ++closed;
    }
    for (size_t i = 0; i < s.waitPointOpenType.size(); ++i) {
        WaitPointPC& spot = *level->state().waitPointPCsList[i];
        spot.isOpened = s.waitPointOpenType[i];
        spot.openControlWaitPoint();
        if (spot.isOpened == 0)
            ++closed;
    }
    level->restoreProgress(s);
    // Earnings come from the preference store, not from the snapshot, and a missing key gives 0.
    // Without a store this step is skipped.
    if (const PrefStore* store = control->prefStore())
        level->restoreEarnings(store->getInt(LevelControl::earnedKey, 0));
    control->addMoney(0, false, Vec3(0));
    // One restored element in state 0 keeps the finish from being opened here: states 1, 2 and 1
    // open it, states 1, 0 and 1 do not.
    if (closed == 0)
        level->openLevelFinish_NextLevel(true, true);
    return true;
}

} // namespace sk
