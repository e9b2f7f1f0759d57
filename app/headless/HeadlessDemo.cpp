#include "app/headless/HeadlessDemo.h"

#include "engine/core/World.h"

#include <cstdio>

namespace sk {

int runHeadlessDemo(int, char**) {
    World world;
    world.advance(1.0);
    std::printf("frames %llu, fixed steps %llu\n", (unsigned long long)world.time().frameCount,
                (unsigned long long)world.time().fixedStepCount);
    return 0;
}

} // namespace sk
