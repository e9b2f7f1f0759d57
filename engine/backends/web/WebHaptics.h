#pragma once
// The phone's vibration in the browser: the page's navigator.vibrate, each pulse also kept in the page's
// record (app/web/audio.js).

#include "engine/services/Haptics.h"

namespace sk {

class WebHaptics : public Haptics {
  public:
    void pulse(std::string_view what, int milliseconds) override;
};

} // namespace sk
