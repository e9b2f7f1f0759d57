// The handler of the server's settings reply: the root controller with its settings component on a
// memory store, given each input as the reply's text.

#include "FuzzCheck.h"

#include "common/GameJsonAds.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/services/MemoryPrefStore.h"
#include "flow/MainControl.h"
#include "services/KvPrefs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace sk;
using fuzz::require;

namespace {

// Only the two components the handler reaches; the start-up sequence never runs (no frame passes).
struct Fixture {
    MemoryPrefStore store;
    World world;
    Ref<MainControl> main;
    Ref<KvPrefs> prefs;

    Fixture() {
        SceneNode& root = world.createNode("MainControl");
        KvPrefs& p = root.addComponent<KvPrefs>();
        MainControl& m = root.addComponent<MainControl>();
        p.setDateSource([] { return std::string("24.12.2026"); });
        p.firstSetting(store, 1, true, true);
        m.kvPrefs = Ref<KvPrefs>(p);
        main = Ref<MainControl>(m);
        prefs = Ref<KvPrefs>(p);
    }
};

Fixture& fixture() {
    static auto* f = new Fixture();
    return *f;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::setConsole(false);
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Fixture& f = fixture();
    KvPrefs& prefs = *f.prefs.get();

    // Every reply meets the shipped defaults, as on a fresh install.
    GameJsonAds before;
    before.firstSetting();
    prefs.gameJsonAds = before;
    require(prefs.setGameJson(), "the memory store writes");
    const std::string storedBefore = f.store.getString(KvPrefs::gameStrAdsKey);

    f.main.get()->applyRemoteSettings(text);

    // Only a readable reply with a larger setting number is adopted, and then stored at once.
    const auto reply = GameJsonAds::fromText(text);
    if (reply && reply->settingNumber > before.settingNumber) {
        require(prefs.gameJsonAds == *reply, "a newer reply is adopted whole");
        require(f.store.getString(KvPrefs::gameStrAdsKey) == reply->toText(), "a newer reply is stored");
    } else {
        require(prefs.gameJsonAds == before, "any other reply changes nothing");
        require(f.store.getString(KvPrefs::gameStrAdsKey) == storedBefore, "any other reply stores nothing");
    }
    return 0;
}
