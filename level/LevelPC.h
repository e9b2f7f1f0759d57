#pragma once
// The live level: its stalls, waiting spots, walk rows and camera positions, the customers it spawns,
// the player's taps and purchases, and the unlock pass that opens the level area by area.
// It sees the root controller as a LevelRoot (given at set-up) and the game controller as its LevelHost;
// its stalls, spots and customers see it as a FixtureLevel or CustomerLevel, the snapshot as a source.

#include "common/EnumOpenType.h"
#include "common/JsonLevelProperties.h"
#include "common/JsonLevelSave.h"
#include "common/PersonProperties.h"
#include "customers/CustomerLevel.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "level/LevelPCState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sk {

class LevelHost;
class LevelRoot;
class FixtureCustomer;
class SceneNode;
class WaitPointPC;
class ToiletPC;
class PersonPC;
enum class EnumGenericPersonProperties : int32_t;

class LevelPC : public CustomerLevel, public LevelSnapshotSource, private LevelPCState {
  public:
    // Waiting customers made but not yet sent to a spot are capped: an idle player with every spot
    // full would otherwise grow the list (and its hidden bubbles) without end.
    static constexpr size_t maxWaitingPersons = 24;
    // Room the customer lists start with: the busiest level has about 44 customers at once.
    static constexpr size_t expectedPersons = 64;

    // What the level holds, for the probe, tools and tests; only the level's own operations change it.
    const LevelPCState& state() const { return *this; }
    // The fields as the builders set them: the prefab wiring a level template, and test fixtures that
    // arrange a level by hand. Play changes the level only through the level's own operations.
    LevelPCState& setUpState() { return *this; }

    // ---- Setup ------------------------------------------------------------------------------------
    void firstSetting(LevelRoot& mc_, int32_t levelNumber_, JsonLevelProperties levelProperties_);
    void setWaitPoint();
    void setToilets();
    void setLevelProperties();
    // Nothing in the game calls it.
    void startGame();

    // The game controller's changes to the level: play on or off, the money, the next customer's kind
    // (a development key), and a snapshot's counters laid over a new level (camera area included).
    void setPlay(bool playing) { isPlay = playing; }
    void addToMoneyTotal(int32_t money) {
        moneyTotal += money;
        if (money > 0)
            moneyEarned += money;
    }
    void setNextPersonKind(EnumGenericPersonProperties kind);
    void restoreProgress(const JsonLevelSave& s);
    // The money a resumed level had earned before it was closed (kept beside the snapshot).
    void restoreEarnings(int32_t earned) { moneyEarned = earned > 0 ? earned : 0; }

    // ---- Spawning, dispatch, routes, exit, level end ----------------------------------------------
    // The play clock.
    void update(float dt) override;
    void set_waitNextPerson();
    void startPerson();
    void createNextPersons();
    void createNextPerson(EnumGenericPersonProperties enumGenericPersonProperties_);
    void walkingPersonToToilet(WaitPointPC& waitPoint, ToiletPC& toilet) override;
    void onCatchEnter(KVCatch& kvCatch, TriggerVolume& other, EnumCatchType catchType,
                      EnumCatchType catchTypeOther) override;
    void gameEnd();

    // ---- Taps and purchases -----------------------------------------------------------------------
    void clickedWaitPoint(WaitPointPC& waitPoint_, int32_t index);
    void clickedToilet(ToiletPC& toilet_, int32_t index);
    void unSelectWaitPoint() override;
    void clickedPersonAds(int32_t index, PersonPC* person);
    void clickedPersonAds(int32_t index, FixtureCustomer* person) override;
    void rewardedVideo(int32_t type, int32_t index);
    // The reward handler: the outcome of the video asked for by rewardedVideo.
    void rewardedVideoResult(int32_t type, int32_t index, bool watched);

    // ---- Unlock pass, camera, finish, bubbles -----------------------------------------------------
    void setCameraIndexPosition(int32_t camIndex, bool isAnimation);
    // How long the camera's animated move to an area takes, and its turn (tools measure the way).
    static constexpr float cameraMoveSeconds = 1.1f;
    static constexpr float cameraTurnSeconds = 1.0f;
    void openControlProperties(JsonLevelProperties::EnumOpenType openType, int32_t index) override;
    void openLevelFinish_NextLevel(bool isOpened, bool isControl);
    void bubleSizeControl();
    // Nothing in the game calls it.
    void openControlProperties2(JsonLevelProperties::EnumOpenType openType, int32_t index);

    // ---- Helpers used by the level's own parts and by tests ---------------------------------------
    // Rows and columns of the walk points (the route builder reads them).
    void setWalkPoints();
    // The way in and the way out for a customer on `waitPoint` sent to `toilet`, from `start`.
    void buildRoutes(const Vec3& start, WaitPointPC& waitPoint, ToiletPC& toilet, std::vector<Vec3>& vectors,
                     std::vector<Vec3>& vectorsExit) const;
    // A requirement of `kind` drawn from the level's open stalls (in list order, gone ones skipped) with
    // the level's random source; a kind the open stalls cannot satisfy is lowered to Normal.
    PersonProperties drawPersonProperties(EnumGenericPersonProperties kind) {
        return PersonProperties(kind, stallFacts(), world().random());
    }
    // The rate of special requirements for f finished customers and openAll open elements.
    static float specialRate(int32_t finished, int32_t openAll);

    // FixtureLevel and CustomerLevel.
    float walkSpeed() const override { return moveSpeed; }
    int32_t rewardedOffers() const override { return isRewardedAdsOpen; }
    WaitPointPC* selectedSpot() const override;
    void selectSpot(WaitPointPC* spot) override;
    PanelGame* gamePanel() const override;
    size_t walkRowCount() const override { return walkPoints.size(); }
    SceneNode* exitPoints() const override;
    float useTimeBase() const override { return waitPersonToiletTime; }
    float useTimeFixed() const override { return waitPersonToiletFixedTime; }
    float bubbleScale() const override { return bubbleSize; }
    void countArrival() override { currentPersonCount_Total += 1; }
    void countServed() override { currentPersonCount_FinishedToilet += 1; }
    void payForVisit(int32_t money, Vec3 from) override;
    void reachedExit(PersonPC& person) override;

    // LevelSnapshotSource.
    float snapshotPlayTime() const override { return levelTotalTime; }
    int32_t snapshotMoney() const override { return moneyTotal; }
    int32_t snapshotCameraIndex() const override { return currentCameraPositionIndex; }
    int32_t snapshotServedCount() const override { return currentPersonCount_FinishedToilet; }
    int32_t snapshotTotalCount() const override { return currentPersonCount_Total; }
    void snapshotStallStates(std::vector<int32_t>& out) const override;
    void snapshotSpotStates(std::vector<int32_t>& out) const override;

  private:
    // The game controller, or null when the level runs without one (tests, a level being torn down).
    LevelHost* host() const;
    // The facts of the level's stalls in list order, for drawing a requirement; kept between draws.
    const std::vector<PersonProperties::StallFacts>& stallFacts();
    std::vector<PersonProperties::StallFacts> stallFacts_;
    // The remote switch for rewarded videos (0 when the settings are not there).
    int32_t remoteRewardedVideo() const;
    // The main camera to `target`: over 1.1 s when animated, else at once; then the bubble scale.
    void moveCamera(SceneNode& target, bool animated);
    // 0.5 s after gameEnd: stalls stop again and close their doors.
    void closeToiletDoors_GameEnd();
    // Spots that can take a customer now (open and not full), in list order, into a list kept between
    // calls.
    const std::vector<WaitPointPC*>& freeWaitPoints();
    std::vector<WaitPointPC*> freeSpots_;
    // Kept between spawns so that a spawn allocates nothing once the level runs.
    std::vector<EnumGenericPersonProperties> requirementChoices_;
    std::string logLine_;
    // Drops the customers that no longer exist from the level's lists.
    void dropDeadPersons();
    // A customer who left through the exit, taken back for reuse; null when none waits.
    PersonPC* takeRetiredPerson();
    // Customers who left, hidden under the level, reused instead of copying the template again.
    std::vector<Ref<PersonPC>> retiredPersons_;
    // Writes the snapshot through the game controller.
    void saveLevel();
    // LevelControl.addMoney without a coin flight.
    void addMoney(int32_t money);
    // A purchase or ad report through the game controller: `head` followed by the level's tail.
    void sendReport(int32_t code, const std::string& head);
    // Whether a rewarded video can be shown, and showing one. The ad placement comes with the ad
    // services; until it is there no video is ever ready, so the not-ready path runs.
    bool rewardedVideoReady() const;
    void showRewardedVideo(int32_t type, int32_t index);
    // The reload of the ad placements and the colour of the video buttons.
    void videoReklamKontrol();
    // Sets the unlock kind of up to `videoOnly` then `moneyOnly` random candidates, alternating.
    template <class T>
    void pickOnlyKinds(std::vector<T*> candidates, int32_t videoOnly, int32_t moneyOnly);
    // Decimal text of a float, shortest form that reads back the same.
    static std::string floatText(float value);
};

} // namespace sk
