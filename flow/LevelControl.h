#pragma once
// The game controller: builds the level at start-up and between levels, starts and ends each game,
// keeps the level's money and its display, writes the snapshot and reports game events; also the
// interstitial timer, the video-button colours, the internet check and the development keys.

#include "common/JsonLevelSave.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "level/LevelHost.h"
#include "presentation/HudGame.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class SceneNode;
class PrefStore;
class MainControl;
class LevelPC;
class ToiletPC;
class PersonPC;

// The live level reaches it as its LevelHost and the HUD as its HudGame.
class LevelControl : public Component, public LevelHost, public HudGame {
  public:
    Ref<MainControl> mc;
    bool isPlay = false;
    Ref<SceneNode> gameGround;
    Ref<SceneNode> gamePooling;
    // The level templates by ground number (ground 1 first); a level is built from its template only
    // when it is played, so no other level is kept in memory.
    std::vector<PrefabPtr> sampleLevels;
    // Nothing in the game reads it.
    Ref<ToiletPC> sampleToilet;
    Ref<PersonPC> samplerPerson;
    Ref<LevelPC> currentLevel;
    // Nothing in the game reads it.
    float globalSpeed = 1;
    int32_t levelNumber = 1;
    float gameTime = 0;
    JsonLevelSave jsonLevelSave;
    Ref<SceneNode> gameEndAnimation1;
    Ref<SceneNode> gameEndAnimation2;
    bool isSaveLevelCereateElements = false;
    float controlOtoticPerson = 0.5f;
    bool isAds = false;
    float timeAds = 0;
    bool isRealGame = true;
    int32_t isInternetOlmadanOyunAcilmasin = 0;
    // Nothing in the game reads it.
    float timeInternetControl = 0;

    void firstSetting();
    // The level-choice state machine: 0 first game, 1 next level, 5 game start only.
    void newGame(int32_t index);
    void gameStart();
    // 0: finish when the level's money reaches its target; 1: finish regardless. Once a level has
    // ended, further calls do nothing.
    void gameEnd(int32_t index) override;
    // 0: from the end panel; 1: tear the level down; 2: build the next one. While a build is pending,
    // 0 and 1 do nothing.
    void nextLevel(int32_t index) override;
    void addMoney(int32_t money, bool animation_, Vec3 trfVector) override;
    void saveLevel() override;
    void sendToServer(int32_t levelStatus_, int32_t value1, int32_t value2, std::string info) override;
    void reklamGosterilecekmiKontrolEt();
    void videoReklamKontrol() override;
    void setVideoRewardedHazirMi();
    void internetControlFunc();
    // Nothing in the game calls it.
    void firstOpenSetting();

    // The development keys.
    void update(float deltaTime) override;
    // The interstitial timer.
    void fixedUpdate(float fixedDeltaTime) override;

    // Where the game stands between levels: "starting", "built", "playing", "finishing", "endPanel" or
    // "tearingDown" (the play driver and tools show it).
    std::string_view phaseName() const;
    // The live level has been finished (gameEnd went through) and not yet replaced.
    bool isGameEnded() const { return gameEnded_; }
    // The live level; null when none was built or it is being destroyed.
    LevelPC* liveLevel() const;
    // Where the live level's earnings are kept beside its snapshot, written with it, so the end screen
    // of a resumed level counts what was earned before the level was closed.
    static constexpr std::string_view earnedKey = "levelEarned";
    // The store the snapshot and the player record live in; null before set-up.
    PrefStore* prefStore() const;

    // LevelHost and HudGame.
    PersonPC* customerTemplate() const override;
    int32_t hudLevelNumber() const override { return levelNumber; }
    void tapStall(KV_CatchReceiver& stall, int32_t index) override;
    void tapSpot(KV_CatchReceiver& spot, int32_t index) override;
    Ref<Component> payingLevel() const override;
    std::optional<LevelResult> levelResult() const override;

  private:
    // The 4-second level-end timer: end panel, next level number stored, snapshot deleted.
    void finishLevel(int32_t finishedLevelNumber);
    void playEndEffect(const Ref<SceneNode>& effect);
    // The interstitial attempt and the rewarded placement's readiness; the ad service plugs in here.
    void showInterstitial();
    bool rewardedReady() const;
    // Development keys.
    void openEverything();
    void autoServe();
    void openNextElement();
    void freezeGame();
    void changeLevelBy(int32_t step);

    // Between levels: the rating prompt, when there is one.
    void rateUsBetweenLevels();

    bool gameEnded_ = false;
    // The live level's game has started.
    bool levelStarted_ = false;
    // From tearing the level down until the next one is built.
    bool tearingDown_ = false;
    // The finish has stored the next level number and deleted the snapshot.
    bool finishStored_ = false;
    // The earnings last written under earnedKey, so a purchase writes nothing more.
    int32_t earnedStored_ = -1;
    // The rewarded placement's load listener, added once (0: none yet).
    int32_t rewardedLoadListener_ = 0;
};

} // namespace sk
