#pragma once
// The parts of the platform services every program wires the same way around its world: the HTTP pump,
// the network check the game asks, the ad service's clock, and letting go of them before the world goes.

namespace sk {

class World;
struct PlatformServices;

// After the world is made (and before its first frame): pumps the HTTP client once per frame and gives
// the world the device facts, which the game's network check follows (and the driver's "net on|off").
void attachServices(World& world, PlatformServices& services);
// The program's clock, once per frame before World::frame: the ad service's countdowns and callbacks.
void tickServices(PlatformServices& services, float realSeconds);
// Before the world goes: drops the requests in flight (no reply reaches a game that is going).
void detachServices(PlatformServices& services);

} // namespace sk
