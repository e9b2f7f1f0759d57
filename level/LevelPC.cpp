// Level setup: the walk rows, camera positions, stalls and spots, and the level definition laid over them.

#include "level/LevelPC.h"

#include "common/EnumGenericPersonProperties.h"
#include "common/EnumToiletType.h"
#include "common/FloatText.h"
#include "common/KvFunc.h"
#include "engine/core/Log.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/scene/WorldText.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "level/LevelHost.h"
#include "level/LevelRoot.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"
#include "services/KvPrefs.h"

namespace sk {

namespace {

// Field `field` of a node name split at "-", read as a decimal integer.
std::optional<int32_t> nameField(const std::string& name, size_t field) {
    // Splitting "Toilet-2-5" at "-" gives field 1 as 2 and field 2 as 5. A name with too few
    // fields, or a field that is not a number, gives an empty result, and the caller picks the
    // fallback.
    const auto fields = KvFunc::stringToArray(name, "-");
    if (field >= fields.size())
        return std::nullopt;
    return KvFunc::stringToInt(fields[field]);
}

} // namespace

void LevelPC::firstSetting(LevelRoot& mc_, int32_t levelNumber_, JsonLevelProperties levelProperties_) {
    isPlay = false;
    isGameEnded = false;
    levelNumber = levelNumber_;
    levelProperties = std::move(levelProperties_);
    // The remote switch and the game controller are both reached through mc, so it is set before
    // remoteRewardedVideo() and addMoney(0) below.
    mc = mc_;
    moveSpeed = 2;
    moneyTotal = 0;
    currentCameraPositionIndex = 0;
    time1 = 15;
    time2 = 30;
    isRewardedAdsOpen = remoteRewardedVideo();
    waitNextPerson_Min = 1;
    waitNextPerson2 = 1;
    allPerson.clear();
    nextPersonPCList.clear();
    nextEnumGenericPersonProperties.clear();
    // Room for as many customers as a busy level has at once, so arrivals and departures in play
    // allocate nothing; a busier level grows the lists once.
    allPerson.reserve(expectedPersons);
    nextPersonPCList.reserve(expectedPersons);
    retiredPersons_.reserve(expectedPersons);
    logLine_.reserve(96);
    waitPersonToiletTime = 1;
    waitPersonToiletFixedTime = 1;

    setWalkPoints();

    // Camera areas follow the child order of CameraParent; without that node the list stays empty.
    cameraSetPositions.clear();
    if (SceneNode* cameraParent = node().find("CameraParent"))
        for (size_t i = 0; i < cameraParent->childCount(); ++i)
            cameraSetPositions.emplace_back(cameraParent->child(i));

    // The finish stays hidden until the unlock pass has nothing left to offer.
    if (SceneNode* nextArea = node().find("NextArea"))
        nextArea->setActive(false);

    // Both lists must be filled before setLevelProperties(), whose records address stalls and
    // spots by list position.
    setWaitPoint();
    setToilets();

    addMoney(0);

    currentPersonCount_FinishedToilet = 0;
    currentPersonCount_Total = 0;
    levelTotalTime = 0;

    setLevelProperties();

    // Requirements are drawn from the stalls that are open, so customers are made only after the
    // level definition has set the stall states.
    createNextPersons();
    set_waitNextPerson();

    world().scheduler().invoke(*this, &LevelPC::bubleSizeControl, 0.1f);
}

// Rebuilds the rows from the children of parentWalkPoint and renames each node after its place.
// Children with z 0, 0, 2 give Point_0_0, Point_0_1 and Point_1_0. Only neighbours are compared,
// so z 0, 2, 0 makes three rows: points of one row must stand next to each other in the scene.
void LevelPC::setWalkPoints() {
    walkPoints.clear();
    if (!parentWalkPoint)
        return;
    // Only a starting value: the `first` flag opens row 0, so even a first point at z -1000 gets
    // its row.
    float lastZ = -1000;
    int row = -1;
    int column = 0;
    bool first = true;
    for (size_t i = 0; i < parentWalkPoint->childCount(); ++i) {
        SceneNode* point = parentWalkPoint->child(i);
        const float z = point->position().z;
        // Rows are runs of equal z in child order; the first point always opens a row.
        if (first || z != lastZ) {
            first = false;
            ++row;
            column = 0;
            lastZ = z;
            walkPoints.emplace_back();
        }
        walkPoints[size_t(row)].emplace_back(point);
        point->setName("Point_" + std::to_string(row) + "_" + std::to_string(column));
        ++column;
    }
}

void LevelPC::setWaitPoint() {
    waitPointPCsList.clear();
    if (!parentWaitPoint)
        return;
    for (size_t i = 0; i < parentWaitPoint->childCount(); ++i) {
        SceneNode* child = parentWaitPoint->child(i);
        auto* spot = child->getComponent<WaitPointPC>();
        // A skipped child takes no place in the list, so list positions equal child indices only
        // while every child carries the component.
        if (!spot) {
            Log::warn("WaitPoint yok: " + child->name());
            continue;
        }
        const auto area = nameField(child->name(), 1);
        if (!area)
            Log::warn("WaitPoint alan numarası okunamadı: " + child->name());
        // A spot whose area cannot be read is still kept, in area 0.
        spot->firstSetting(*this, int32_t(i), int32_t(i), area.value_or(0));
        waitPointPCsList.emplace_back(spot);
    }
}

void LevelPC::setToilets() {
    toiletPCsList.clear();
    if (!parentToilets)
        return;
    for (size_t i = 0; i < parentToilets->childCount(); ++i) {
        SceneNode* child = parentToilets->child(i);
        auto* stall = child->getComponent<ToiletPC>();
        if (!stall) {
            Log::warn("Toilet yok: " + child->name());
            continue;
        }
        const auto area = nameField(child->name(), 1);
        const auto number = nameField(child->name(), 2);
        if (!area || !number)
            Log::warn("Toilet adı okunamadı: " + child->name());
        // An unreadable number or area becomes 0 and the stall stays in the list. The number set
        // here is replaced when a level record names this stall.
        stall->firstSetting(*this, number.value_or(0), int32_t(i), area.value_or(0));
        toiletPCsList.emplace_back(stall);
    }
}

// Works in two passes: each record sets price and state on one element, then some elements that
// are still closed are given a video-only or money-only kind at random. The second pass depends on
// the states set by the first.
void LevelPC::setLevelProperties() {
    const int32_t rewarded = remoteRewardedVideo();
    for (const auto& record : levelProperties.strFirstValues) {
        // Fields 0 to 6 are read below. A short record is dropped alone and the rest still apply.
        if (record.size() < 7) {
            Log::warn("Eleman kaydı eksik: " + std::to_string(record.size()));
            continue;
        }
        const std::string& kind = record[0];
        const auto position = KvFunc::stringToInt(record[1]);
        const auto price = KvFunc::stringToInt(record[2]);
        const auto number = KvFunc::stringToInt(record[3]);
        const auto type = KvFunc::stringToInt(record[4]);
        // All four numbers must parse, even for a waitpoint record, which uses only position and
        // price.
        if (!position || !price || !number || !type) {
            Log::warn("Eleman kaydı okunamadı: " + kind);
            continue;
        }
        const std::string& payment = record[5];
        const std::string& firstState = record[6];

        // 1 is unlocking with money, 2 with a video only, and 3 is the "video" payment. With the
        // remote switch at 0 every record gets 1, so no stall is left waiting for a video that is
        // not offered.
        int32_t unlockKind = 1;
        if (rewarded != 0) {
            if (payment == "videoonly")
                unlockKind = 2;
            else if (payment == "video")
                unlockKind = 3;
        }
        // 0 is closed, 1 ready, 2 open. Any other text counts as closed, which also makes the
        // element a candidate for the random kinds below.
        int32_t state = 0;
        if (firstState == "ready")
            state = 1;
        else if (firstState == "open")
            state = 2;

        if (kind == "toilet") {
            // The range is tested before the list is indexed, and the reference last because the
            // stall may be gone. With five stalls, positions 0 to 4 pass.
            if (*position < 0 || size_t(*position) >= toiletPCsList.size() ||
                !toiletPCsList[size_t(*position)]) {
                Log::warn("Toilet kaydı yok: " + std::to_string(*position));
                continue;
            }
            ToiletPC& stall = *toiletPCsList[size_t(*position)];
            stall.toiletNumber = *number;
            if (stall.textToiletNumber)
                stall.textToiletNumber->text = std::to_string(*number);
            stall.openedType = unlockKind;
            stall.openedMoney = *price;
            stall.enumToiletType = EnumToiletType(*type);
            stall.isOpenToilet = state;
            // Called after the fields are written, so both work from the record's values and not
            // from those of set-up.
            stall.viewToiletTypes();
            stall.openControlToilet();
        } else if (kind == "waitpoint") {
            if (*position < 0 || size_t(*position) >= waitPointPCsList.size() ||
                !waitPointPCsList[size_t(*position)]) {
                Log::warn("WaitPoint kaydı yok: " + std::to_string(*position));
                continue;
            }
            WaitPointPC& spot = *waitPointPCsList[size_t(*position)];
            spot.openedMoney = *price;
            spot.isOpened = state;
            spot.openControlWaitPoint();
        }
    }

    setCameraIndexPosition(0, true);

    // The first two stalls and the last, and the first and last spot, keep the kinds their records give.
    std::vector<ToiletPC*> stallCandidates;
    // With six stalls this visits 2, 3 and 4; with three or fewer, none. Writing i + 1 < size()
    // avoids the wrap of size() - 1 on an empty list.
    for (size_t i = 2; i + 1 < toiletPCsList.size(); ++i)
        if (ToiletPC* stall = toiletPCsList[i].get(); stall && stall->isOpenToilet == 0)
            stallCandidates.push_back(stall);
    pickOnlyKinds(std::move(stallCandidates), levelProperties.sadeceReklamlaAcilabilecekToiletSayisi,
                  levelProperties.sadeceParaylaAcilabilecekToiletSayisi);

    std::vector<WaitPointPC*> spotCandidates;
    // With five spots this visits 1, 2 and 3; fewer than three spots give no candidates.
    for (size_t i = 1; i + 1 < waitPointPCsList.size(); ++i)
        if (WaitPointPC* spot = waitPointPCsList[i].get(); spot && spot->isOpened == 0)
            spotCandidates.push_back(spot);
    pickOnlyKinds(std::move(spotCandidates), levelProperties.sadeceReklamlaAcilabilecekWaitPointSayisi,
                  levelProperties.sadeceParaylaAcilabilecekWaitPointSayisi);
}

namespace {
// The two overloads let pickOnlyKinds serve stalls and spots with one body.
void refresh(ToiletPC& stall) {
    stall.openControlToilet();
}
void refresh(WaitPointPC& spot) {
    spot.openControlWaitPoint();
}
} // namespace

template <class T>
void LevelPC::pickOnlyKinds(std::vector<T*> candidates, int32_t videoOnly, int32_t moneyOnly) {
    // Needs a non-empty list, since it draws an index below its size. The element is erased after
    // its kind is set, so none is drawn twice; the list is a copy, and the level's own lists are
    // untouched.
    auto take = [&](int32_t kind) {
        const size_t at = world().random().index(candidates.size());
        T* element = candidates[at];
        element->openedType = kind;
        refresh(*element);
        candidates.erase(candidates.begin() + std::ptrdiff_t(at));
    };
    // Video goes first in each round. Five candidates with videoOnly 1 and moneyOnly 3 receive 2,
    // 1, 1, 1, and the fifth keeps its kind. Counts of zero or less take nothing.
    while ((videoOnly > 0 || moneyOnly > 0) && !candidates.empty()) {
        if (videoOnly > 0) {
            take(2);
            --videoOnly;
        }
        // The video draw just above may have taken the last candidate, so emptiness is tested
        // again.
        if (moneyOnly > 0 && !candidates.empty()) {
            take(1);
            --moneyOnly;
        }
    }
}

void LevelPC::startGame() {
    isPlay = true;
}

LevelHost* LevelPC::host() const {
    LevelRoot* root = mc.get();
    return root ? root->levelHost() : nullptr;
}

// The returned list is a member refilled by each call, so a caller must not hold it across another
// draw. Gone stalls are left out, so its positions can differ from those in toiletPCsList.
const std::vector<PersonProperties::StallFacts>& LevelPC::stallFacts() {
    stallFacts_.clear();
    for (const auto& ref : toiletPCsList)
        if (const ToiletPC* toilet = ref.get())
            stallFacts_.push_back(toilet->stallFacts());
    return stallFacts_;
}

WaitPointPC* LevelPC::selectedSpot() const {
    return selectedWaitPointPC.get();
}

void LevelPC::selectSpot(WaitPointPC* spot) {
    selectedWaitPointPC = spot;
}

PanelGame* LevelPC::gamePanel() const {
    // Any link of the chain may be missing, so callers must expect null.
    LevelRoot* root = mc.get();
    PanelMain* panelMain = root ? root->mainPanel() : nullptr;
    return panelMain ? panelMain->panelGame.get() : nullptr;
}

SceneNode* LevelPC::exitPoints() const {
    return parentExitPoint.get();
}

void LevelPC::payForVisit(int32_t money, Vec3 from) {
    if (LevelHost* control = host())
        control->addMoney(money, true, from);
}

// Appends without clearing `out`. A gone stall is written as 0 instead of being skipped, so each
// later state keeps its list position.
void LevelPC::snapshotStallStates(std::vector<int32_t>& out) const {
    for (const auto& toilet : toiletPCsList)
        out.push_back(toilet ? toilet->isOpenToilet : 0);
}

void LevelPC::snapshotSpotStates(std::vector<int32_t>& out) const {
    for (const auto& spot : waitPointPCsList)
        out.push_back(spot ? spot->isOpened : 0);
}

void LevelPC::setNextPersonKind(EnumGenericPersonProperties kind) {
    // Changes only the customer next in line; with nobody queued the call has no effect.
    if (!nextEnumGenericPersonProperties.empty())
        nextEnumGenericPersonProperties[0] = kind;
}

// Must follow firstSetting(), which sets these counters to zero. Stall and spot states are not
// restored here, and moneyTotal is set directly, leaving moneyEarned to restoreEarnings().
void LevelPC::restoreProgress(const JsonLevelSave& s) {
    moneyTotal = s.moneyTotal;
    currentCameraPositionIndex = s.camerePositionIndex;
    setCameraIndexPosition(s.camerePositionIndex, false);
    levelTotalTime = float(s.gameTime);
    currentPersonCount_FinishedToilet = s.currentPersonCount_FinishedToilet;
    currentPersonCount_Total = s.currentPersonCount_Total;
}

int32_t LevelPC::remoteRewardedVideo() const {
    LevelRoot* root = mc.get();
    KvPrefs* prefs = root ? root->prefs() : nullptr;
    return prefs ? prefs->gameJsonAds.isRewardedVideo : 0;
}

void LevelPC::addMoney(int32_t money) {
    // The amount goes to the game controller and not straight into moneyTotal; without a
    // controller it is dropped.
    if (LevelHost* control = host())
        control->addMoney(money, false, Vec3(0));
}

void LevelPC::saveLevel() {
    if (LevelHost* control = host())
        control->saveLevel();
}

std::string LevelPC::floatText(float value) {
    return sk::floatText(value);
}

} // namespace sk
