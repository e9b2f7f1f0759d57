#include "services/KvPrefs.h"

#include "common/JsonLevelSave.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/records/StoredRecord.h"

#include <cstdio>
#include <ctime>
#include <limits>

namespace sk {

namespace {

// Counters of a long-lived (or edited) record stop at the top instead of wrapping to negative.
void countUp(int32_t& counter) {
    if (counter < std::numeric_limits<int32_t>::max())
        ++counter;
}

GameJsonAds defaultAds() {
    GameJsonAds ads;
    ads.firstSetting();
    return ads;
}

} // namespace

std::string KvPrefs::shortDate(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
    return text;
}

std::string KvPrefs::localDateToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return "";
    return shortDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

GameJson KvPrefs::allGameJsonFirst() const {
    GameJson record;
    record.firstSettings(world().random());
    record.version = version_;
    record.firstVersion = version_;
    return record;
}

GameJson KvPrefs::newVersionSetting(const GameJson& old) const {
    GameJson record = allGameJsonFirst();
    record.version = version_;
    record.firstVersion = old.firstVersion;
    record.userLocalID = old.userLocalID;
    record.isOpeningGameCount = old.isOpeningGameCount;
    return record;
}

void KvPrefs::startPlayerRecord() {
    gameJson = allGameJsonFirst();
    StoredRecord::save(*store_, gameStrKey, gameJson);
    store_->setInt(isMyPrefsKey, 1);
}

void KvPrefs::firstSetting(PrefStore& store, int32_t version, bool isPrefs_NotDelete, bool isRealGame) {
    store_ = &store;
    version_ = version;
    isRealGame_ = isRealGame;
    if (!isPrefs_NotDelete)
        store.deleteAll();

    // Only a flag that was never written makes a first run: one that cannot be read still says the
    // records were made, and a first run would overwrite them.
    std::string why;
    const auto flag = store.status(isMyPrefsKey, &why);
    if (flag == PrefStore::ReadStatus::String || flag == PrefStore::ReadStatus::Unreadable) {
        const std::string reason = flag == PrefStore::ReadStatus::String ? "holds a string, not an integer"
                                   : why.empty()                         ? "cannot be read"
                                                                         : "cannot be read: " + why;
        Log::warn("Prefs: \"isMyPrefs\" " + reason + "; keeping the stored records");
        StoredRecord::setAside(store, isMyPrefsKey, reason);
        store.setInt(isMyPrefsKey, 1);
    }
    if (flag != PrefStore::ReadStatus::Missing) {
        // A missing or damaged player record starts again as on a first run, a missing or damaged ad
        // record takes the defaults; a damaged text is kept under a backup key (logged there).
        GameJson player;
        const auto status = StoredRecord::load(store, gameStrKey, player);
        if (status == StoredRecord::Status::Loaded) {
            gameJson = player;
        } else {
            if (status == StoredRecord::Status::Missing)
                Log::write("Prefs: no player record under \"gameStr\"; starting a new one");
            startPlayerRecord();
        }
        GameJsonAds ads;
        gameJsonAds = StoredRecord::load(store, gameStrAdsKey, ads) == StoredRecord::Status::Loaded
                          ? ads
                          : defaultAds();
    } else {
        // A player record without the flag (a first run cut short, or a flag lost on its own) is kept
        // under a backup key rather than overwritten.
        if (store.hasKey(gameStrKey))
            StoredRecord::setAside(store, gameStrKey, "found by a first run, without \"isMyPrefs\"");
        startPlayerRecord();
        gameJsonAds = defaultAds();
    }

    // The record just made or read is what "gameStr" holds, so it serves as the old record here.
    if (gameJson.version < version_) {
        gameJson = newVersionSetting(gameJson);
        StoredRecord::save(store, gameStrKey, gameJson);
        store.setInt(isMyPrefsKey, 1);
        // The stored ad settings are dropped; the next remote reply above the defaults brings them back.
        gameJsonAds = defaultAds();
    }

    countUp(gameJson.isOpeningGameCount);
    const std::string today = dateSource_ ? dateSource_() : localDateToday();
    Log::write("dt:" + today);
    if (today != gameJson.lastOpenDate) {
        gameJson.lastOpenDate = today;
        countUp(gameJson.isOpeningGameDayCount);
    }
    setGameJson();
}

bool KvPrefs::setGameJson() {
    if (!store_) {
        Log::warn("Prefs: setGameJson before firstSetting; nothing written");
        return false;
    }
    const bool player = StoredRecord::save(*store_, gameStrKey, gameJson);
    const bool ads = StoredRecord::save(*store_, gameStrAdsKey, gameJsonAds);
    return player && ads;
}

void KvPrefs::update(float) {
    if (!store_ || isRealGame_ || !world().input().wasPressed(Key::P))
        return;
    store_->deleteAll();
    JsonLevelSave::clearJSON(*store_);
    Log::write("Prefs: every stored key deleted (reset key)");
}

} // namespace sk
