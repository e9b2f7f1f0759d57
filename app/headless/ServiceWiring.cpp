/*
 * Ties the HTTP client, device facts and simulated ad service to a world's lifetime: attach before
 * the first frame, tick on each one, detach before the world goes.
 */
#include "app/headless/ServiceWiring.h"

#include "engine/core/World.h"
#include "engine/services/HttpPump.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdService.h"

namespace sk {

void attachServices(World& world, PlatformServices& services) {
    if (services.http)
        world.addSubsystem(std::make_unique<HttpPump>(services.http));
    world.setDeviceFacts(services.device.get());
}

void tickServices(PlatformServices& services, float realSeconds) {
    // With an ad service of another type the cast gives null and nothing is ticked.
    if (auto* simulated = dynamic_cast<SimulatedAdService*>(services.ads.get()))
        simulated->tick(realSeconds);
}

void detachServices(PlatformServices& services) {
    if (services.http)
        services.http->cancelAll();
    if (auto* simulated = dynamic_cast<SimulatedAdService*>(services.ads.get()))
        simulated->detach();
}

} // namespace sk
