#include "flow/LevelControl.h"

#include "common/KvFunc.h"
#include "customers/PersonPC.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/ParticleEffect.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIText.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelCreate.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "presentation/GameFeedback.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"
#include "services/KVInternetSend.h"
#include "services/KVRateUs.h"
#include "services/KvPrefs.h"
#include "services/KvStatics.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

PanelGame* panelGameOf(const MainControl* mc) {
    const PanelMain* pm = mc ? mc->pm.get() : nullptr;
    return pm ? pm->panelGame.get() : nullptr;
}

// Whole seconds as the reports print them: rounded, and 0 for a clock that is not a number.
std::string wholeNumber(float value) {
    if (!std::isfinite(value) || std::fabs(value) > 1e15f)
        return "0";
    return std::to_string(std::llround(value));
}

} // namespace

LevelPC* LevelControl::liveLevel() const {
    return currentLevel.alive() ? currentLevel.get() : nullptr;
}

PersonPC* LevelControl::customerTemplate() const {
    return samplerPerson.get();
}

void LevelControl::tapStall(KV_CatchReceiver& stall, int32_t index) {
    // A tap goes to the live level only; without one (a level that could not be built) it is lost.
    LevelPC* level = currentLevel.get();
    auto* toilet = dynamic_cast<ToiletPC*>(&stall);
    if (level && !level->isDestroyed() && toilet)
        level->clickedToilet(*toilet, index);
}

void LevelControl::tapSpot(KV_CatchReceiver& spot, int32_t index) {
    LevelPC* level = currentLevel.get();
    auto* waitPoint = dynamic_cast<WaitPointPC*>(&spot);
    if (level && !level->isDestroyed() && waitPoint)
        level->clickedWaitPoint(*waitPoint, index);
}

Ref<Component> LevelControl::payingLevel() const {
    return currentLevel;
}

PrefStore* LevelControl::prefStore() const {
    const MainControl* m = mc.get();
    const KvPrefs* prefs = m ? m->kvPrefs.get() : nullptr;
    return prefs ? prefs->prefStore() : nullptr;
}

std::string_view LevelControl::phaseName() const {
    if (tearingDown_)
        return "tearingDown";
    if (!liveLevel())
        return "starting";
    if (finishStored_)
        return "endPanel";
    if (gameEnded_)
        return "finishing";
    return levelStarted_ ? "playing" : "built";
}

void LevelControl::firstSetting() {
    mc = node().getComponent<MainControl>();
    if (PersonPC* person = samplerPerson.get())
        person->node().setActive(false);
    setVideoRewardedHazirMi();
    world().scheduler().invoke(*this, &LevelControl::videoReklamKontrol, 1.2f);
    reklamGosterilecekmiKontrolEt();
}

void LevelControl::newGame(int32_t index) {
    int32_t state = index;
    for (;;) {
        switch (state) {
        case 0: {
            globalSpeed = 1;
            if (SceneNode* pooling = gamePooling.get())
                pooling->setActive(false);
            if (SceneNode* ground = gameGround.get())
                ground->setActive(true);
            levelNumber = 1;
            gameTime = 0;
            PrefStore* store = prefStore();
            bool resume = false;
            if (store && JsonLevelSave::isSaveLevel(*store)) {
                jsonLevelSave = JsonLevelSave::getJson(*store);
                if (jsonLevelSave.levelNumber >= 1) {
                    resume = true;
                } else {
                    // A snapshot without a level number cannot say which level it belongs to.
                    Log::warn("Kayıtlı level numarasız, level baştan başlıyor: " +
                              std::to_string(jsonLevelSave.levelNumber));
                }
            }
            if (resume) {
                isSaveLevelCereateElements = true;
                levelNumber = jsonLevelSave.levelNumber;
            } else {
                const MainControl* m = mc.get();
                const KvPrefs* prefs = m ? m->kvPrefs.get() : nullptr;
                levelNumber = prefs ? prefs->gameJson.levelNo : 1;
                jsonLevelSave = JsonLevelSave{};
                isSaveLevelCereateElements = false;
            }
            state = 1;
            break;
        }
        case 1:
            state = 2;
            break;
        case 2:
            state = 3;
            break;
        case 3:
            gameEnded_ = false;
            finishStored_ = false;
            levelStarted_ = false;
            tearingDown_ = false;
            if (LevelCreate* create = mc ? mc->levelCreate.get() : nullptr)
                create->levelCerate1_Level();
            state = 5;
            break;
        case 5:
            world().scheduler().invoke(*this, &LevelControl::gameStart, 0.2f);
            return;
        default:
            return;
        }
    }
}

void LevelControl::gameStart() {
    LevelPC* level = liveLevel();
    MainControl* m = mc.get();
    if (!level || !m)
        return; // no level was built: nothing to start

    int32_t status = 0;
    std::string prefix = "Level Başladı: Level Number: ";
    bool restored = false;
    if (isSaveLevelCereateElements) {
        LevelCreate* create = m->levelCreate.get();
        restored = create && create->createLevel2_saveLevelSetting();
        isSaveLevelCereateElements = false;
    }
    if (restored) {
        status = 2;
        Log::write("oğlum kayıtlı level varmış ya la");
        prefix = "Yarım Kalmış Level Başladı: Level Number: ";
    } else {
        Log::write("oğlum kayıtlı level yokmuşşşş ya la");
    }
    const std::string info = prefix + std::to_string(levelNumber) + ", Level Number Ground : " +
                             std::to_string(level->state().levelProperties.levelGameGroundNumber) +
                             ", Level String: " + std::to_string(level->state().levelProperties.levelNumber);
    sendToServer(status, levelNumber, level->state().levelProperties.levelNumber, info);
    level->setPlay(true);
    levelStarted_ = true;
    isRealGame = m->isRealGame;
    saveLevel();
    if (PanelGame* panel = panelGameOf(m))
        panel->gameStart();
    m->showLoading(false);
}

void LevelControl::gameEnd(int32_t index) {
    LevelPC* level = liveLevel();
    // One finish per level: a second tap, or a purchase that shows the finish again, must not report
    // again, start more timers or raise the level number twice.
    if (!level || gameEnded_ || level->state().isGameEnded)
        return;
    if (index == 0) {
        if (level->state().moneyTotal < level->state().levelProperties.nextLevelValue)
            return;
    } else if (index != 1) {
        return;
    }
    gameEnded_ = true;
    const int32_t finished = levelNumber;

    const std::string info =
        "Level Bitti: Level Number: " + std::to_string(levelNumber) +
        ", Level Number Ground : " + std::to_string(level->state().levelProperties.levelGameGroundNumber) +
        ", Level String: " + std::to_string(level->state().levelProperties.levelNumber);
    sendToServer(1, levelNumber, level->state().levelProperties.levelNumber, info);
    level->gameEnd();
    GameFeedback::moment(mc.get(), GameFeedback::Moment::Fireworks);

    // The timers belong to the root node: they outlive the level and still store the next level.
    Tweens::sequence(node())->appendInterval(0.01f).appendCallback(
        [this] { playEndEffect(gameEndAnimation2); });
    Tweens::sequence(node())->appendInterval(0.3f).appendCallback(
        [this] { playEndEffect(gameEndAnimation1); });
    Tweens::sequence(node())->appendInterval(4.0f).appendCallback(
        [this, finished, finishedLevel = Ref<LevelPC>(level)] {
            finishLevel(finished);
            // A level built meanwhile (the development arrows) keeps its own snapshot writes.
            if (!(currentLevel == finishedLevel))
                finishStored_ = false;
        });
}

std::optional<HudGame::LevelResult> LevelControl::levelResult() const {
    const LevelPC* level = liveLevel();
    if (!level)
        return std::nullopt;
    const LevelPCState& s = level->state();
    LevelResult r;
    r.earned = s.moneyEarned;
    r.served = s.currentPersonCount_FinishedToilet;
    r.lost = std::max(0, s.currentPersonCount_Total - s.currentPersonCount_FinishedToilet);
    r.seconds = s.levelTotalTime;
    return r;
}

void LevelControl::playEndEffect(const Ref<SceneNode>& effect) {
    SceneNode* n = effect.get();
    if (!n)
        return;
    n->setActive(true);
    if (ParticleEffect* particles = n->getComponent<ParticleEffect>())
        particles->play(true);
    else if (ParticleEffect* inChild = n->getComponentInChildren<ParticleEffect>())
        inChild->play(true);
}

void LevelControl::finishLevel(int32_t finishedLevelNumber) {
    MainControl* m = mc.get();
    if (PanelGame* panel = panelGameOf(m))
        panel->gameEnd(0);
    KvPrefs* prefs = m ? m->kvPrefs.get() : nullptr;
    // The next level follows from the finished one, not from the stored number: a finished level
    // resumed after a kill between the two writes below must not skip a level.
    const int32_t next = finishedLevelNumber + 1;
    bool stored = false;
    if (prefs) {
        prefs->gameJson.levelNo = next;
        stored = prefs->setGameJson();
    }
    levelNumber = next;
    finishStored_ = true;
    if (PrefStore* store = prefStore()) {
        if (stored) {
            JsonLevelSave::clearJSON(*store);
            store->deleteKey(earnedKey);
            earnedStored_ = -1;
        } else
            // Without the new level number on disk the snapshot is what keeps the finish: the next
            // launch resumes the finished level instead of losing it.
            Log::warn("Level numarası kaydedilemedi, kayıtlı level silinmedi: " + std::to_string(next));
    }
    jsonLevelSave = JsonLevelSave{};
}

void LevelControl::nextLevel(int32_t index) {
    // One build per change: the one pending reads the level number when it runs, so a change asked
    // for meanwhile (a second arrow key) moves its target instead of building a second level.
    if (tearingDown_ && index != 2)
        return;
    MainControl* m = mc.get();
    switch (index) {
    case 0:
        if (SceneNode* n = gameEndAnimation2.get())
            n->setActive(false);
        if (SceneNode* n = gameEndAnimation1.get())
            n->setActive(false);
        if (PanelGame* panel = panelGameOf(m))
            panel->gameEnd(11);
        if (m)
            m->showLoading(true);
        [[fallthrough]];
    case 1: {
        if (LevelPC* level = liveLevel()) {
            for (const auto& person : level->state().allPerson)
                if (PersonPC* p = person.get())
                    KvFunc::kvDestroyObject(p->state().bubble.get());
        }
        KvFunc::kvDestroyAllChiledObjects(gameGround.get());
        // The old level is gone for every later call, even before the frame ends.
        currentLevel.reset();
        tearingDown_ = true;
        // Behind the loading screen: the store's log goes back into its file here, off the play.
        if (PrefStore* store = prefStore())
            store->checkpoint();
        rateUsBetweenLevels();
        world().scheduler().callAfter(*this, 0.4f, [this] { nextLevel(2); });
        break;
    }
    case 2:
        newGame(1);
        break;
    default:
        break;
    }
}

void LevelControl::rateUsBetweenLevels() {
    if (MainControl* m = mc.get())
        if (KVRateUs* rate = m->kVRateUs.get())
            rate->setRateUs();
}

void LevelControl::addMoney(int32_t money, bool animation_, Vec3 trfVector) {
    LevelPC* level = liveLevel();
    if (!level)
        return;
    PanelGame* panel = panelGameOf(mc.get());
    if (animation_) {
        // The coin credits the money when it lands.
        if (panel)
            panel->createSampleMoney(money, trfVector);
    } else {
        level->addToMoneyTotal(money);
        if (panel && panel->monetTotalText)
            panel->monetTotalText->text = std::to_string(level->state().moneyTotal);
    }
    if (money != 0) {
        level->openLevelFinish_NextLevel(false, true);
        saveLevel();
    }
}

void LevelControl::saveLevel() {
    LevelPC* level = liveLevel();
    PrefStore* store = prefStore();
    // After the finish has stored the next level number, a late write would bring the finished
    // level back under the new number.
    if (!level || !store || finishStored_)
        return;
    jsonLevelSave.saveLevel(*store, levelNumber, *level);
    if (level->state().moneyEarned != earnedStored_ && store->setInt(earnedKey, level->state().moneyEarned))
        earnedStored_ = level->state().moneyEarned;
}

void LevelControl::sendToServer(int32_t levelStatus_, int32_t value1, int32_t value2, std::string info) {
    info += ", GameTime: " + wholeNumber(gameTime);
    MainControl* m = mc.get();
    KVInternetSend* sender = m ? m->kVInternetSend.get() : nullptr;
    KvStatics* statics = m ? m->kvStatics.get() : nullptr;
    const bool completed = levelStatus_ == 0 || levelStatus_ == 1 || levelStatus_ == 2;
    if (sender)
        sender->newSendSetting(completed ? Enum_TableName::pellinor_game_completed
                                         : Enum_TableName::pellinor_game_playing);
    if (statics && (levelStatus_ == 0 || levelStatus_ == 2))
        statics->levelStart(levelNumber);
    else if (statics && levelStatus_ == 1)
        statics->levelFinished(levelNumber, true, 0);
    if (!sender)
        return;
    sender->addValue("extra_type", levelStatus_);
    sender->addValue("extra_value", value1);
    sender->addValue("extra_value2", value2);
    sender->addValue("extra_info", info);
    sender->sendToServer();
}

void LevelControl::firstOpenSetting() {}

} // namespace sk
