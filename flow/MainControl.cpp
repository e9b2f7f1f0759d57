/*
 * Runs the game's start-up sequence once and then serves as the hub through which other classes
 * reach the controllers. onCreate schedules firstSetting, which looks up components, sets them up
 * in a fixed order and ends by starting a game and the internet check. Optional components are
 * tested for null, so a scene without one skips its step. The ad settings are requested during
 * start-up, but the reply comes through a handler, and applyRemoteSettings adopts it only when its
 * number is higher than the stored one.
 */
#include "flow/MainControl.h"

#include "common/GameJsonAds.h"
#include "engine/core/EscapedText.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/services/PlatformServices.h"
#include "flow/LevelControl.h"
#include "flow/LevelCreate.h"
#include "presentation/GameFeedback.h"
#include "presentation/KVCamera.h"
#include "presentation/MotionControl.h"
#include "presentation/PanelAdmin.h"
#include "presentation/PanelMain.h"
#include "services/KVAds.h"
#include "services/KVInternetSend.h"
#include "services/KVRateUs.h"
#include "services/KvPrefs.h"
#include "services/KvStatics.h"

namespace sk {

namespace {

// The settings record is six integers; anything much longer is not a reply of ours, and is neither
// parsed nor written to the log whole.
constexpr size_t maxSettingsReplyBytes = 16 * 1024;
// The start of a reply that goes to the log: enough to tell a settings record from an error page.
constexpr size_t loggedReplyBytes = 200;

// The reply as one log line: escaped (a line break or a terminal command in it must not make lines of
// its own) and cut after its first bytes, with its length when cut.
std::string replyExcerpt(const std::string& text) {
    // The cut is made on the raw text before escaping, so no escape sequence is split and the
    // length given is that of the reply itself: a 5000-byte reply ends in "... (5000 bytes)".
    const size_t cut = EscapedText::cutBetweenCharacters(text, loggedReplyBytes);
    std::string out = EscapedText::escaped(std::string_view(text).substr(0, cut));
    if (cut < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// The three values are printed in one order for both records, so the numbered log lines can be
// compared: a record of 3, 50 and 1 ends in "3 , 50 , 1".
std::string adsLine(const char* head, const GameJsonAds& ads) {
    return std::string(head) + std::to_string(ads.settingNumber) + " , " +
           std::to_string(ads.reklamOyunSonuCikmaYuzdesi) + " , " + std::to_string(ads.isPublishertatics);
}

} // namespace

void MainControl::onCreate() {
    // Start-up is put off by 0.1 s and does not run inside onCreate, so started() can still be
    // false after creation.
    world().scheduler().invoke(*this, &MainControl::firstSetting, 0.1f);
    world().screen().setSleepTimeout(Screen::neverSleep);
}

void MainControl::firstSetting() {
    if (started_)
        return;
    // Set before the work begins, so a call made from within the sequence also returns at once.
    started_ = true;

    // 1. The build's switches; only the development build turns the development keys on.
    isAdsControl = true;
    isVideoRecord = false;
    isRateUs = true;
    isGameTEST = false;
    isInternetSend = true;
    isPrefs_NotDelete = true;
    // Without platform services the build counts as a real game, which leaves the development keys
    // off.
    isRealGame = !(services && services->developmentBuild);

    // 2.
    showLoading(true);

    // 3.
    kvPrefs = node().getComponent<KvPrefs>();
    // These are looked up on this node. The panels, senders and ad components are not looked up
    // here, so their references must be set beforehand or their steps do nothing.
    levelControl = node().getComponent<LevelControl>();
    levelCreate = node().getComponent<LevelCreate>();
    motionControl = node().getComponent<MotionControl>();
    kvStatics = node().getComponent<KvStatics>();

    // 4.
    if (SceneNode* ui = internetUI.get())
        ui->setActive(false);

    // 5.
    if (KvPrefs* prefs = kvPrefs.get()) {
        // The preferences take isPrefs_NotDelete and isRealGame, so the switches in step 1 must be
        // assigned before this call.
        if (services && services->store)
            prefs->firstSetting(*services->store, version, isPrefs_NotDelete, isRealGame);
        else
            Log::warn("MainControl: no store, settings are not kept");
    }
    GameFeedback::setUp(*this);

    // 6.
    if (Camera* camera = world().mainCamera())
        kVCamera = camera->node().getComponent<KVCamera>();

    // 7. - 11.
    if (PanelMain* panel = pm.get())
        panel->firstSetting(*this);
    if (KVCamera* rig = kVCamera.get())
        rig->firstSetting();
    if (LevelControl* control = levelControl.get())
        control->firstSetting();
    if (LevelCreate* create = levelCreate.get())
        create->firstSetting();
    if (MotionControl* motion = motionControl.get())
        motion->firstSetting();

    // 12. - 18.
    setUpSenders();
    setUpAnalytics();
    setUpRatePrompt();
    if (PanelAdmin* admin = panelAdmin.get())
        admin->mc = *this;
    // Has to follow setUpAnalytics, which sets up the same KvStatics that gameStart is called on.
    raiseGameStarted();
    setUpAdPlacements();
    // Sends through kVInternetSendFirstSetting, so setUpSenders must have run first.
    requestRemoteSettings();

    // 19. - 21.
    if (PanelMain* panel = pm.get())
        panel->setCustomize();
    // The game starts only after the level controller and the level builder have had their
    // firstSetting; the builder finds its MainControl there and builds nothing without it.
    if (LevelControl* control = levelControl.get())
        control->newGame(0);
    runInternetCheck();
}

void MainControl::setUpSenders() {
    if (KVInternetSend* sender = kVInternetSend.get())
        sender->firstSetting(*this);
    if (KVInternetSend* sender = kVInternetSendFirstSetting.get())
        sender->firstSetting(*this);
}

void MainControl::setUpAnalytics() {
    if (KvStatics* statics = kvStatics.get())
        statics->firstSetting();
}

void MainControl::setUpRatePrompt() {
    if (KVRateUs* rate = kVRateUs.get())
        rate->firstSetting();
}

void MainControl::raiseGameStarted() {
    if (KvStatics* statics = kvStatics.get())
        statics->gameStart();
}

void MainControl::setUpAdPlacements() {
    // The flag tells the two placements apart: false here, true for the one that rewardedAds()
    // hands out.
    if (KVAds* ads = kVAds.get())
        ads->firstSetting(*this, false);
    if (KVAds* ads = kVAdsRewarded.get())
        ads->firstSetting(*this, true);
}

void MainControl::requestRemoteSettings() {
    internetttenIlkAyarlariCek();
}

void MainControl::runInternetCheck() {
    if (LevelControl* control = levelControl.get())
        control->internetControlFunc();
}

void MainControl::internetttenIlkAyarlariCek() {
    KVInternetSend* sender = kVInternetSendFirstSetting.get();
    if (!sender)
        return;
    sender->newSendSetting(Enum_TableName::pellinor_app_opening);
    // The handler is added once, before the first send. Adding it on each request would apply a
    // single reply several times.
    if (!replyHandlerAdded_) {
        replyHandlerAdded_ = true;
        // The handler holds a Ref and tests it, so a reply that arrives after this controller is
        // gone is dropped.
        Ref<MainControl> self(*this);
        sender->addEvent_delegate_getToServerData([self](const std::string& text) {
            if (MainControl* m = self.get())
                m->applyRemoteSettings(text);
        });
    }
    sender->sendToServer();
}

void MainControl::applyRemoteSettings(const std::string& text) {
    // Tested before logging and parsing, so an oversized reply costs neither; one of exactly 16384
    // bytes still passes.
    if (text.size() > maxSettingsReplyBytes) {
        Log::warn("işte sonuç (" + std::to_string(text.size()) + " bytes, too long: ignored)");
        return;
    }
    Log::write("işte sonuç " + replyExcerpt(text));
    // An empty reply ends here with no warning, unlike text that cannot be read as a settings
    // record.
    if (text.empty())
        return;
    std::string error;
    const auto reply = GameJsonAds::fromText(text, &error);
    if (!reply) {
        Log::warn("Ayar Numarısı : cevap okunamadı: " + error);
        return;
    }
    KvPrefs* prefs = kvPrefs.get();
    if (!prefs)
        return;
    Log::write(adsLine("Ayar Numarısı 1: ", *reply));
    Log::write(adsLine("Ayar Numarısı 2: ", prefs->gameJsonAds));
    // Only a strictly higher number wins: with 4 stored, a reply numbered 4 changes nothing and
    // one numbered 5 replaces the whole record, after which setGameJson is called.
    if (prefs->gameJsonAds.settingNumber < reply->settingNumber) {
        Log::write("Ayar Numarısı : Ayar numarası büyük, değiştirilecek");
        prefs->gameJsonAds = *reply;
        prefs->setGameJson();
    }
    Log::write(adsLine("Ayar Numarısı 3: ", prefs->gameJsonAds));
}

void MainControl::showLoading(bool isLoading) {
    if (isLoading) {
        if (PanelMain* panel = pm.get(); panel && panel->loadingUI)
            panel->loadingUI->setActive(true);
        return;
    }
    world().scheduler().invoke(*this, &MainControl::closeLoading, 0.1f);
}

void MainControl::closeLoading() {
    if (PanelMain* panel = pm.get(); panel && panel->loadingUI)
        panel->loadingUI->setActive(false);
}

void MainControl::oyna() {
    if (LevelControl* control = levelControl.get())
        control->newGame(5);
}

void MainControl::ranndomLevel() {}

KvPrefs* MainControl::prefs() const {
    return kvPrefs.get();
}

KVInternetSend* MainControl::reportSender() const {
    // The general sender; the one used for the settings request is separate and is not handed out
    // here.
    return kVInternetSend.get();
}

KVAds* MainControl::rewardedAds() const {
    return kVAdsRewarded.get();
}

PanelMain* MainControl::mainPanel() const {
    return pm.get();
}

HudGame* MainControl::hudGame() const {
    // A game controller marked for destruction (the game closing) takes no more taps or coins.
    return levelControl.alive() ? levelControl.get() : nullptr;
}

LevelHost* MainControl::levelHost() const {
    // Makes no alive() test, so unlike hudGame it still returns a controller that is marked for
    // destruction.
    return levelControl.get();
}

} // namespace sk
