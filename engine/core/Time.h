#pragma once
// The engine's one clock: simulated time, advanced only by the frame loop.

#include <cstdint>

namespace sk {

struct Time {
    // Seconds of play since the world began (stops while paused).
    double time = 0;
    // The current frame's duration; during a fixed step it reads the fixed step.
    float deltaTime = 0;
    double fixedTime = 0;
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    bool inFixedStep = false;

    static constexpr float fixedDeltaTime = 0.02f;
    // A frame longer than this (a stall, a debugger stop) counts as this long.
    static constexpr float maxDeltaTime = 1.0f / 3.0f;
    static constexpr int maxStepsPerFrame = 17;
    static constexpr float headlessFrameRate = 60.0f;
};

} // namespace sk
