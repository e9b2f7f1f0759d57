#pragma once
// What the game may know about the device: platform, name, model, type, language, local date and time,
// network reachability, and opening a link outside the game.

#include <optional>
#include <string>
#include <string_view>

namespace sk {

class DeviceFacts {
  public:
    DeviceFacts() = default;
    DeviceFacts(const DeviceFacts&) = delete;
    DeviceFacts& operator=(const DeviceFacts&) = delete;
    virtual ~DeviceFacts() = default;

    // The platform's name ("Linux", "Windows", "macOS", "Web").
    virtual std::string platform() const = 0;
    virtual std::string deviceName() const = 0;
    virtual std::string deviceModel() const = 0;
    // "Handheld", "Desktop" or "Unknown".
    virtual std::string deviceType() const = 0;
    // The system language's English name ("English", "Turkish"), "Unknown" when it cannot be told.
    virtual std::string systemLanguage() const = 0;
    // Today's local date in the short form of the device's regional settings; the same text all day.
    virtual std::string shortDate() const = 0;
    // The local time in the long form of the device's regional settings (with seconds).
    virtual std::string longTime() const = 0;

    // True when the device has a network it could reach the internet through, unless overridden.
    bool isOnline() const { return onlineOverride_ ? *onlineOverride_ : probeOnline(); }
    // Forces isOnline() (the driver's "net on|off"); nullopt gives the device's own answer back.
    void setOnlineOverride(std::optional<bool> online) { onlineOverride_ = online; }
    std::optional<bool> onlineOverride() const { return onlineOverride_; }

    // Opens an https link or a store link ("market://...") outside the game; anything else is refused
    // and logged. True when the link was handed on (or logged, where nothing can open it).
    virtual bool openUrl(std::string_view url) = 0;

    // The links openUrl accepts: "https://" or "market://" followed by printable ASCII without spaces,
    // at most 2048 bytes. Checked before anything is started with the text.
    static bool isOpenableUrl(std::string_view url);

  protected:
    virtual bool probeOnline() const = 0;

  private:
    std::optional<bool> onlineOverride_;
};

} // namespace sk
