#pragma once
// The ad and remote settings; the server's settings reply has the same form and replaces a stored
// record when its settingNumber is larger.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sk {

class GameJsonAds {
  public:
    // A fresh record holds zeros (so does a reply for every member it leaves out); firstSetting()
    // gives the defaults.
    int32_t settingNumber = 0;
    int32_t reklamOyunSonuCikmaYuzdesi = 0;
    int32_t isPublishertatics = 0;
    int32_t reklamKacSaniyedeBirCiksin = 0;
    int32_t isRewardedVideo = 0;
    int32_t isInternetOlmadanOyunAcilmasin = 0;

    void firstSetting();

    // The record a settings text describes, over a fresh record; nothing (with the reason in `error`)
    // for a text that is not a record of this form.
    static std::optional<GameJsonAds> fromText(std::string_view text, std::string* error = nullptr);
    std::string toText() const;

    template <class V>
    void fields(V& v) {
        v("settingNumber", settingNumber);
        v("reklamOyunSonuCikmaYuzdesi", reklamOyunSonuCikmaYuzdesi);
        v("isPublishertatics", isPublishertatics);
        v("reklamKacSaniyedeBirCiksin", reklamKacSaniyedeBirCiksin);
        v("isRewardedVideo", isRewardedVideo);
        v("isInternetOlmadanOyunAcilmasin", isInternetOlmadanOyunAcilmasin);
    }

    bool operator==(const GameJsonAds&) const = default;
};

} // namespace sk
