#pragma once
// Holds back what is written to standard error while it lives, then passes on the lines its filter
// keeps: audio drivers print several lines of their own when a machine has no sound card, where the
// game's one line says all a player needs.

#include <functional>
#include <string_view>

namespace sk {

class StderrFilter {
  public:
    // True for a line to pass on (without its line break).
    using Keep = std::function<bool(std::string_view line)>;

    explicit StderrFilter(Keep keep);
    ~StderrFilter();
    StderrFilter(const StderrFilter&) = delete;
    StderrFilter& operator=(const StderrFilter&) = delete;

    // Drops the lines the sound libraries print about missing devices ("ALSA lib ...", "AL lib: ...").
    static bool notAudioDriverNoise(std::string_view line);

  private:
    Keep keep_;
    int savedStderr_ = -1;
    int held_ = -1; // a temporary file: a pipe could fill up and block the writer
};

} // namespace sk
