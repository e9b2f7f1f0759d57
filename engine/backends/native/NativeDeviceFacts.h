#pragma once
// This machine's facts: its name and model from the system, the language from the locale, the network
// from its interfaces, and links opened through the desktop's opener.

#include "engine/services/DeviceFacts.h"

#include <vector>

#include <sys/types.h>

namespace sk {

class NativeDeviceFacts final : public DeviceFacts {
  public:
    // `canOpenUrls` false (a run without a window): openUrl only logs the link.
    explicit NativeDeviceFacts(bool canOpenUrls = true);
    ~NativeDeviceFacts() override;

    std::string platform() const override;
    std::string deviceName() const override;
    std::string deviceModel() const override;
    std::string deviceType() const override { return "Desktop"; }
    std::string systemLanguage() const override;
    std::string shortDate() const override;
    std::string longTime() const override;
    bool openUrl(std::string_view url) override;

    // The locale name that names the language: LC_ALL, then LC_MESSAGES, then LANG (the first set).
    static std::string localeFromEnvironment();

  protected:
    bool probeOnline() const override;

  private:
    // Collects openers that have exited, so none stays a zombie for long.
    void reapOpeners();

    bool canOpenUrls_;
    std::vector<pid_t> openers_;
};

} // namespace sk
