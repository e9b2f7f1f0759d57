#include "common/GameJsonAds.h"

#include "engine/records/JsonRecord.h"

namespace sk {

void GameJsonAds::firstSetting() {
    settingNumber = 10;
    reklamOyunSonuCikmaYuzdesi = 100;
    isPublishertatics = 1;
    reklamKacSaniyedeBirCiksin = 0;
    isRewardedVideo = 0;
    isInternetOlmadanOyunAcilmasin = 0;
}

std::optional<GameJsonAds> GameJsonAds::fromText(std::string_view text, std::string* error) {
    return JsonRecord::parse<GameJsonAds>(text, error);
}

std::string GameJsonAds::toText() const {
    return JsonRecord::toText(*this);
}

} // namespace sk
