#pragma once
// The persistent settings: the player record and the ad settings, loaded (or made) at start-up,
// migrated to a newer game version, counted per start-up and per day, and written back.

#include "common/GameJson.h"
#include "common/GameJsonAds.h"
#include "engine/core/Component.h"
#include "engine/services/PrefStore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sk {

class KvPrefs : public Component {
  public:
    static constexpr std::string_view isMyPrefsKey = "isMyPrefs";
    static constexpr std::string_view gameStrKey = "gameStr";
    static constexpr std::string_view gameStrAdsKey = "gameStrAds";

    // Today's local date as text; one text per day.
    using DateSource = std::function<std::string()>;

    GameJson gameJson;
    GameJsonAds gameJsonAds;

    // Start-up: loads both records (making them on the first run, or when a stored one is damaged),
    // migrates the player record to `version`, counts the opening and the day, and writes both back.
    // `isPrefs_NotDelete` false erases the whole store first; `isRealGame` false enables the reset key.
    // `store` must outlive this component.
    void firstSetting(PrefStore& store, int32_t version, bool isPrefs_NotDelete, bool isRealGame);
    // Writes "gameStr" then "gameStrAds". False when the store could not write one of them.
    bool setGameJson();

    // Replaces the device's clock for the day counter (tests); set before firstSetting.
    void setDateSource(DateSource source) { dateSource_ = std::move(source); }
    PrefStore* prefStore() const { return store_; }

    // The fixed short date form used for lastOpenDate: "dd.MM.yyyy".
    static std::string shortDate(int year, int month, int day);
    // Today in the device's local time zone, in that form.
    static std::string localDateToday();

    // The reset key: P erases every stored key and the level snapshot, while isRealGame is false.
    void update(float deltaTime) override;

  private:
    GameJson allGameJsonFirst() const;
    GameJson newVersionSetting(const GameJson& old) const;
    // Stores a new first-run player record and "isMyPrefs".
    void startPlayerRecord();

    PrefStore* store_ = nullptr;
    int32_t version_ = 0;
    bool isRealGame_ = true;
    DateSource dateSource_;
};

} // namespace sk
