#pragma once
// The platforms the game is built for; the server reports carry the running one's name.

namespace sk {

// Which platform this program was compiled for.
enum class EnumPlatform {
    LinuxDesktop,
    Web,
    Android,
    IOS,
};

} // namespace sk
