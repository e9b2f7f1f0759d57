#pragma once
// The browser's facts: its language, whether it is online, the local date and time in its regional form,
// and links opened in a new tab.

#include "engine/services/DeviceFacts.h"

namespace sk {

class WebDeviceFacts final : public DeviceFacts {
  public:
    std::string platform() const override { return "Web"; }
    // A page cannot learn the device's name; the browser stands in for it.
    std::string deviceName() const override { return "Browser"; }
    std::string deviceModel() const override;
    std::string deviceType() const override;
    std::string systemLanguage() const override;
    std::string shortDate() const override;
    std::string longTime() const override;
    bool openUrl(std::string_view url) override;

  protected:
    bool probeOnline() const override;
};

} // namespace sk
