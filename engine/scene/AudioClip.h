#pragma once
// A sound: mono 16-bit PCM samples, made in code.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sk {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;
    float seconds() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace sk
