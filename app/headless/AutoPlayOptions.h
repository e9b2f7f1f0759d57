#pragma once
// What an autoplay run was asked to do, read from the command line after "autoplay".

#include "app/headless/AutoPlayRules.h"
#include "app/headless/CommandLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sk {

struct AutoPlayOptions {
    // Levels to play from the stored one on.
    int levels = 12;
    // Without one every run draws a fresh seed (each row shows the seed used).
    std::optional<uint64_t> seed;
    // Empty: a fresh folder for this run only, removed at its end, so no player's progress is touched.
    std::string dataDir;
    AutoPlayRules::Videos videos = AutoPlayRules::Videos::Watch;
    bool json = false;
    bool help = false;

    static constexpr int maxLevels = 1000;

    // Nothing, with `error` set, for an unknown option or a malformed value.
    static std::optional<AutoPlayOptions> parse(CommandLine line, std::string& error);
    static std::string_view usage();
    static std::string_view videosName(AutoPlayRules::Videos videos);
};

} // namespace sk
