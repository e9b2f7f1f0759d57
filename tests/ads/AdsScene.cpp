/*
 * Builds the game scene over an in-memory store and a simulated ad service, then steps it and
 * reads its state for the ad tests. The constructor's order matters: services and failure flags
 * first, then the stored records, then the scene that starts from them. Afterwards step() moves
 * the ad service and the world together, while the finders look into the live level and the
 * sender's records.
 */
#include "AdsScene.h"

#include "common/GameJson.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/records/StoredRecord.h"
#include "engine/services/MemoryPrefStore.h"
#include "fixtures/ToiletPC.h"
#include "fixtures/WaitPointPC.h"
#include "flow/LevelControl.h"
#include "flow/MainControl.h"
#include "level/LevelPC.h"
#include "prefabs/GameScene.h"
#include "services/KVAds.h"
#include "services/KvPrefs.h"

namespace sk::test {

GameJsonAds AdsOptions::defaultAds() {
    GameJsonAds ads;
    ads.firstSetting();
    // Set after firstSetting, so rewarded videos are on whatever default it gives.
    ads.isRewardedVideo = 1;
    return ads;
}

namespace {

PlatformServices makeServices(const AdsOptions& o) {
    PlatformServices s;
    s.store = std::make_unique<MemoryPrefStore>();
    s.developmentBuild = o.developmentBuild;
    s.settings.androidGameId = "1000001";
    s.settings.iosGameId = "1000002";
    auto device = std::make_unique<FixedDeviceFacts>();
    device->platformName = o.platform;
    device->online = o.online;
    s.device = std::move(device);
    return s;
}

} // namespace

// services is declared before world, so the world is destroyed first, while the services it was
// built with still exist.
AdsScene::AdsScene(AdsOptions options) : services(makeServices(options)) {
    Log::setConsole(false);
    // A non-owning view for the tests. The cast holds because makeServices puts a FixedDeviceFacts
    // there.
    device = static_cast<FixedDeviceFacts*>(services.device.get());
    sim = std::make_shared<SimulatedAdService>(device);
    sim->failInitialise = options.failInitialise;
    sim->failLoad = options.failLoad;
    sim->failShow = options.failShow;
    services.ads = sim;

    // An earlier run left a player record and these ad settings.
    Random random;
    GameJson player;
    player.firstSettings(random);
    StoredRecord::save(*services.store, KvPrefs::gameStrKey, player);
    StoredRecord::save(*services.store, KvPrefs::gameStrAdsKey, options.ads);
    // With this flag KvPrefs::firstSetting reads the two records above. Without it, start-up would
    // count as a first run and replace options.ads with the defaults.
    services.store->setInt(KvPrefs::isMyPrefsKey, 1);

    world.setViewportSize(Vec2(1080, 1920));
    SceneNode& root = buildGameScene(world, services);
    mc = root.getComponent<MainControl>();
    control = root.getComponent<LevelControl>();
    sender = mc->kVInternetSend;
}

AdsScene::~AdsScene() = default;

void AdsScene::step(double seconds) {
    const float dt = 1.0f / 60.0f;
    // Rounds to the nearest frame: 2.5 s gives 150 frames and 1.0 / 60 gives 1, even if the
    // product lands just under a whole number. Less than half a frame runs nothing.
    const long frames = long(seconds * 60.0 + 0.5);
    for (long i = 0; i < frames; ++i) {
        sim->tick(dt);
        world.frame(dt);
    }
}

LevelPC* AdsScene::level() const {
    return control ? control->liveLevel() : nullptr;
}

KVAds& AdsScene::interstitial() const {
    return *mc->kVAds;
}

KVAds& AdsScene::rewarded() const {
    return *mc->kVAdsRewarded;
}

// skip counts ready stalls alone, since the state is tested before it is decremented: skip 1
// returns the second ready stall.
ToiletPC* AdsScene::readyStall(int skip) const {
    if (LevelPC* l = level())
        for (const auto& t : l->state().toiletPCsList)
            if (t && t->isOpenToilet == 1 && skip-- == 0)
                return t.get();
    return nullptr;
}

WaitPointPC* AdsScene::readySpot(int skip) const {
    if (LevelPC* l = level())
        for (const auto& w : l->state().waitPointPCsList)
            if (w && w->isOpened == 1 && skip-- == 0)
                return w.get();
    return nullptr;
}

std::vector<KVInternetSend::SentRecord> AdsScene::sentTo(Enum_TableName table) const {
    std::vector<KVInternetSend::SentRecord> out;
    for (const auto& r : sender->sentRecords())
        if (r.table == table)
            out.push_back(r);
    return out;
}

std::vector<std::string> AdsScene::playingCodes() const {
    std::vector<std::string> out;
    for (const auto& r : sentTo(Enum_TableName::pellinor_game_playing))
        out.push_back(field(r, "extra_type"));
    return out;
}

std::string AdsScene::field(const KVInternetSend::SentRecord& record, const std::string& name) {
    for (const auto& [n, v] : record.fields)
        if (n == name)
            return v;
    return "";
}

} // namespace sk::test

namespace sk::test {

int countLines(const std::vector<std::string>& lines, std::string_view line) {
    int n = 0;
    for (const auto& l : lines)
        n += l == line ? 1 : 0;
    return n;
}

int countStarting(const std::vector<std::string>& lines, std::string_view head) {
    int n = 0;
    // rfind from position 0 can match only at the start of the line, so this is a prefix test. An
    // empty head counts every line.
    for (const auto& l : lines)
        n += l.rfind(head, 0) == 0 ? 1 : 0;
    return n;
}

} // namespace sk::test
