#pragma once
// Device facts with set values, for tests and runs that must not depend on the machine (the links it is
// asked to open are kept instead of opened).

#include "engine/services/DeviceFacts.h"

#include <vector>

namespace sk {

class FixedDeviceFacts final : public DeviceFacts {
  public:
    std::string platformName = "Linux";
    std::string name = "test-device";
    std::string model = "Test Model";
    std::string type = "Desktop";
    std::string language = "English";
    std::string date = "12/24/2026";
    std::string time = "10:00:00 AM";
    bool online = true;
    // Every link openUrl accepted, in order.
    std::vector<std::string> openedUrls;

    std::string platform() const override { return platformName; }
    std::string deviceName() const override { return name; }
    std::string deviceModel() const override { return model; }
    std::string deviceType() const override { return type; }
    std::string systemLanguage() const override { return language; }
    std::string shortDate() const override { return date; }
    std::string longTime() const override { return time; }
    bool openUrl(std::string_view url) override {
        if (!isOpenableUrl(url))
            return false;
        openedUrls.emplace_back(url);
        return true;
    }

  protected:
    bool probeOnline() const override { return online; }
};

} // namespace sk
