// The game controller's ad timer, video-button colour, internet check and development keys.
#include "flow/LevelControl.h"

#include "common/EnumGenericPersonProperties.h"
#include "common/KvFunc.h"
#include "customers/PersonPC.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "presentation/PanelGame.h"
#include "presentation/PanelMain.h"
#include "services/KVAds.h"
#include "services/KVRateUs.h"
#include "services/KvPrefs.h"

namespace sk {

namespace {

// Null until both MainControl and its KvPrefs exist, so callers must handle "no settings yet". The
// pointer leads into the live record, so each call sees the current values.
const GameJsonAds* storedAds(const MainControl* mc) {
    const KvPrefs* prefs = mc ? mc->kvPrefs.get() : nullptr;
    return prefs ? &prefs->gameJsonAds : nullptr;
}

KVAds* interstitialAds(const MainControl* mc) {
    return mc ? mc->kVAds.get() : nullptr;
}

KVAds* rewardedAds(const MainControl* mc) {
    return mc ? mc->kVAdsRewarded.get() : nullptr;
}

// An unset or gone node is skipped, so callers can pass a spot's optional parts without checking
// them first.
void killTweensOn(World& world, const Ref<SceneNode>& node) {
    if (SceneNode* n = node.get())
        world.tweens().killTarget(*n);
}

} // namespace

// Arms the interstitial timer when the stored interval is positive: with 60, the first attempt
// comes after 60 seconds of fixed steps. With zero or no settings, isAds and timeAds stay as they
// were.
void LevelControl::reklamGosterilecekmiKontrolEt() {
    const GameJsonAds* ads = storedAds(mc.get());
    const int32_t n = ads ? ads->reklamKacSaniyedeBirCiksin : 0;
    if (n > 0) {
        isAds = true;
        timeAds = float(n);
    }
}

void LevelControl::fixedUpdate(float fixedDeltaTime) {
    if (!isAds)
        return;
    timeAds -= fixedDeltaTime;
    if (timeAds > 0)
        return;
    showInterstitial();
    const GameJsonAds* ads = storedAds(mc.get());
    // The interval is read again after every attempt, so a changed setting counts from the next
    // cycle. The overshoot is dropped: a timer at 0.01 with a 0.02 step reaches -0.01 and restarts
    // at the full interval.
    timeAds = float(ads ? ads->reklamKacSaniyedeBirCiksin : 0);
    // Settings that now say "no timed interstitials" stop the timer; reloading 0 would fire at every
    // step, flooding the player with ads and the server with reports.
    if (timeAds <= 0)
        isAds = false;
}

void LevelControl::showInterstitial() {
    if (KVAds* ads = interstitialAds(mc.get()))
        ads->reklamiGoster(levelNumber, "");
}

// No rewarded ad object counts as not ready, so the buttons take the not-ready colour.
bool LevelControl::rewardedReady() const {
    const KVAds* ads = rewardedAds(mc.get());
    return ads && ads->reklamHazirMi();
}

// Passes on the readiness of this moment only; nothing here polls it. It therefore has to run
// again whenever the readiness may have changed, as the load listener below does.
void LevelControl::setVideoRewardedHazirMi() {
    if (PanelMain* pm = mc ? mc->pm.get() : nullptr)
        if (PanelGame* panel = pm->panelGame.get())
            panel->setVideoMaterial(rewardedReady());
}

void LevelControl::videoReklamKontrol() {
    MainControl* m = mc.get();
    if (KVAds* ads = interstitialAds(m))
        ads->LoadAd();
    // Colours the buttons for the present state first; the listener corrects them once a load
    // succeeds.
    setVideoRewardedHazirMi();
    KVAds* rewarded = rewardedAds(m);
    if (!rewarded)
        return;
    // One load listener is enough: every copy would only colour the same buttons again.
    if (rewardedLoadListener_ == 0) {
        // The listener is kept by the ad object and may be called after this controller is gone,
        // so it holds a Ref and checks that it is alive instead of capturing this.
        const Ref<LevelControl> self(this);
        rewardedLoadListener_ = rewarded->addEvent_delegate_rewardedLoad([self](bool isReturn) {
            // A failed load leaves the colours as they are.
            if (!isReturn)
                return;
            if (LevelControl* control = self.alive() ? self.get() : nullptr)
                control->setVideoRewardedHazirMi();
        });
    }
    // Asked for after the listener is in place, so that even a load reported at once reaches it.
    rewarded->LoadAd();
}

// Acts only when the setting is exactly 1; otherwise the level's play and the connection notice
// are left alone. Past the first check m cannot be null, because storedAds finds its record
// through it.
void LevelControl::internetControlFunc() {
    MainControl* m = mc.get();
    const GameJsonAds* ads = storedAds(m);
    if (!ads || ads->isInternetOlmadanOyunAcilmasin != 1)
        return;
    LevelPC* level = liveLevel();
    if (KvFunc::isInternet(world())) {
        if (SceneNode* ui = m->internetUI.get())
            ui->setActive(false);
        // Both ad objects are set up before videoReklamKontrol asks them to load. The flag tells
        // them apart: false for the interstitial one, true for the rewarded one.
        if (KVAds* ads = interstitialAds(m))
            ads->firstSetting(*m, false);
        if (KVAds* ads = rewardedAds(m))
            ads->firstSetting(*m, true);
        videoReklamKontrol();
        if (level)
            level->setPlay(true);
    } else {
        Log::write("Error. Check internet connection!");
        if (SceneNode* ui = m->internetUI.get())
            ui->setActive(true);
        if (level)
            level->setPlay(false);
    }
}

void LevelControl::update(float deltaTime) {
    if (isRealGame)
        return;
    // Runs down before the keys are read, so autoServe below sees this frame's value.
    if (controlOtoticPerson > 0)
        controlOtoticPerson -= deltaTime;

    Input& in = world().input();
    LevelPC* level = liveLevel();
    const auto setQueueHead = [level](EnumGenericPersonProperties kind) {
        if (level)
            level->setNextPersonKind(kind);
    };
    // The keys form one chain, so a frame performs one action at most and the earlier key wins. A
    // and S act on every frame they are held: at 60 frames a second, A adds 600 in a second.
    if (in.isHeld(Key::A)) {
        addMoney(10, false, Vec3(0));
    } else if (in.isHeld(Key::S)) {
        addMoney(100, false, Vec3(0));
    } else if (in.wasPressed(Key::T)) {
        openEverything();
    } else if (in.wasPressed(Key::Q) || in.isHeld(Key::E)) {
        // E may be held because autoServe limits itself to one go per half second.
        autoServe();
    } else if (in.wasPressed(Key::R)) {
        openNextElement();
    } else if (in.wasPressed(Key::P)) {
        freezeGame();
    } else if (in.wasPressed(Key::B)) {
        if (level)
            level->bubleSizeControl();
    } else if (in.wasPressed(Key::W)) {
        if (level)
            level->startPerson();
    } else if (in.wasPressed(Key::O)) {
        if (KVRateUs* rate = mc ? mc->kVRateUs.get() : nullptr)
            rate->setRateUs();
    } else if (in.wasPressed(Key::L)) {
        if (KVAds* ads = rewardedAds(mc.get()))
            ads->reklamiGoster(12, "1");
    } else if (in.wasPressed(Key::K)) {
        if (KVAds* ads = rewardedAds(mc.get()))
            ads->LoadAd();
    } else if (in.wasPressed(Key::Num1)) {
        setQueueHead(EnumGenericPersonProperties::Number);
    } else if (in.wasPressed(Key::Num2)) {
        setQueueHead(EnumGenericPersonProperties::ToiletType);
    } else if (in.wasPressed(Key::Num3)) {
        setQueueHead(EnumGenericPersonProperties::Direction);
    } else if (in.wasPressed(Key::Left)) {
        changeLevelBy(-1);
    } else if (in.wasPressed(Key::Right)) {
        changeLevelBy(1);
    }
}

void LevelControl::openEverything() {
    LevelPC* level = liveLevel();
    if (!level)
        return;
    for (const auto& t : level->state().toiletPCsList)
        if (ToiletPC* toilet = t.get(); toilet && toilet->isOpenToilet != 2) {
            toilet->isOpenToilet = 2;
            toilet->openControlToilet();
        }
    for (const auto& w : level->state().waitPointPCsList)
        if (WaitPointPC* spot = w.get(); spot && spot->isOpened != 2) {
            spot->isOpened = 2;
            spot->openControlWaitPoint();
        }
    // The last camera position: with three of them, index 2. The check for an empty list keeps the
    // index from becoming -1.
    if (!level->state().cameraSetPositions.empty())
        level->setCameraIndexPosition(int32_t(level->state().cameraSetPositions.size()) - 1, true);
    level->openLevelFinish_NextLevel(true, true);
}

void LevelControl::autoServe() {
    if (controlOtoticPerson > 0)
        return;
    // Restarted before the level is looked up, so a go that finds nothing to do also costs the
    // half second.
    controlOtoticPerson = 0.5f;
    LevelPC* level = liveLevel();
    if (!level)
        return;
    Random& random = world().random();

    WaitPointPC* spot = nullptr;
    PersonPC* person = nullptr;
    // Draws at random with repeats, so it can miss: with one occupied spot among four, seven draws
    // all fail about 13 times in 100. The next go simply tries again.
    if (const size_t n = level->state().waitPointPCsList.size(); n > 0)
        for (int i = 0; i < 7 && !person; ++i) {
            WaitPointPC* s = level->state().waitPointPCsList[random.index(n)].get();
            if (s && s->connectedPersonPC) {
                spot = s;
                person = PersonPC::of(s->connectedPersonPC.get());
            }
        }
    ToiletPC* stall = nullptr;
    // Without a person the search is skipped. A stall qualifies when nobody is connected to it, it
    // is not full, it is open (2) and its facts satisfy this person's properties.
    if (const size_t n = level->state().toiletPCsList.size(); person && n > 0)
        for (int i = 0; i < 15 && !stall; ++i) {
            ToiletPC* t = level->state().toiletPCsList[random.index(n)].get();
            if (t && !t->connectedPerson && !t->isFull && t->isOpenToilet == 2 &&
                person->state().personProperties.isControl(t->stallFacts()))
                stall = t;
        }
    if (spot && stall) {
        // Goes through the same calls as a player's taps, in the same order: the spot selects the
        // customer, and the stall follows 0.3 seconds later.
        level->clickedWaitPoint(*spot, 0);
        // The timer belongs to the controller, which outlives a level, so both targets are held by
        // Ref and checked again when it fires.
        Ref<LevelPC> levelRef(level);
        Ref<ToiletPC> stallRef(stall);
        world().scheduler().callAfter(*this, 0.3f, [levelRef, stallRef] {
            LevelPC* l = levelRef.alive() ? levelRef.get() : nullptr;
            ToiletPC* t = stallRef.alive() ? stallRef.get() : nullptr;
            if (l && t)
                l->clickedToilet(*t, 0);
        });
    }
    // Runs whether or not a pair was found.
    level->startPerson();
}

// Opens one element per press: a stall in the camera's current area, then a spot there, then any
// stall, then any spot. A closed spot in this area thus comes before a closed stall elsewhere.
void LevelControl::openNextElement() {
    LevelPC* level = liveLevel();
    if (!level)
        return;
    const int32_t area = level->state().currentCameraPositionIndex;
    // With inArea false the area number is ignored, so the 0 passed below does not mean area 0.
    const auto firstStall = [level](bool inArea, int32_t a) -> ToiletPC* {
        for (const auto& t : level->state().toiletPCsList)
            if (ToiletPC* toilet = t.get();
                toilet && toilet->isOpenToilet != 2 && (!inArea || toilet->cameraIndex == a))
                return toilet;
        return nullptr;
    };
    const auto firstSpot = [level](bool inArea, int32_t a) -> WaitPointPC* {
        for (const auto& w : level->state().waitPointPCsList)
            if (WaitPointPC* spot = w.get();
                spot && spot->isOpened != 2 && (!inArea || spot->cameraIndex == a))
                return spot;
        return nullptr;
    };
    if (ToiletPC* toilet = firstStall(true, area)) {
        toilet->openToilet();
    } else if (WaitPointPC* spot = firstSpot(true, area)) {
        spot->openWaitPoint();
    } else if (ToiletPC* anyToilet = firstStall(false, 0)) {
        anyToilet->isOpenToilet = 2;
        anyToilet->openControlToilet();
    } else if (WaitPointPC* anySpot = firstSpot(false, 0)) {
        anySpot->openWaitPoint();
    }
    // The purchase above may have ended the level's node; the pass runs only on a live level.
    if (LevelPC* still = liveLevel())
        still->openControlProperties(EnumOpenType::Toilet, 0);
}

// Stopping the level alone is not enough here: stalls and spots have their own isPlay, and spot
// tweens, animations and patience are halted one by one.
void LevelControl::freezeGame() {
    isPlay = false;
    LevelPC* level = liveLevel();
    if (!level)
        return;
    level->setPlay(false);
    for (const auto& t : level->state().toiletPCsList)
        if (ToiletPC* toilet = t.get())
            toilet->isPlay = false;
    for (const auto& w : level->state().waitPointPCsList)
        if (WaitPointPC* spot = w.get()) {
            spot->isPlay = false;
            killTweensOn(world(), spot->percentTrf);
            killTweensOn(world(), spot->okTrf);
            killTweensOn(world(), spot->errorTrf);
            // Killing the tweens does not touch this flag, so it is cleared by hand.
            spot->isPercentAnimation = false;
        }
    for (const auto& p : level->state().allPerson)
        if (PersonPC* person = p.get()) {
            person->stopAnimation();
            person->freezePatience();
        }
}

// Presses while a change is pending add up: the pending build takes the latest target.
void LevelControl::changeLevelBy(int32_t step) {
    // Changes the record in memory only; it is not written to the store here.
    if (KvPrefs* prefs = mc ? mc->kvPrefs.get() : nullptr)
        prefs->gameJson.levelNo += step;
    levelNumber += step;
    // Two presses of Right on level 5 within the 0.4 second wait make the number 7; the second
    // call returns early and the pending build makes level 7. Index 1 skips the end panel and
    // loading screen steps of index 0.
    nextLevel(1);
}

} // namespace sk
