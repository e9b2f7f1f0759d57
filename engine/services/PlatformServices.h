#pragma once
// What the program running the game offers it from the platform: filled once by each program and
// handed to the root scene builder, so the game reaches the store and its other services only here.

#include "engine/services/AdService.h"
#include "engine/services/AnalyticsKit.h"
#include "engine/services/DeviceFacts.h"
#include "engine/services/GameSettings.h"
#include "engine/services/Haptics.h"
#include "engine/services/HttpClient.h"
#include "engine/services/PrefStore.h"
#include "engine/services/StoreCondition.h"

#include <memory>
#include <string>

namespace sk {

struct PlatformServices {
    // SQLite in the data folder natively, localStorage on the web, memory in tests. Never null once a
    // program has filled the holder.
    std::unique_ptr<PrefStore> store;
    // What the player is to be told about the store: filled when it opens, updated by a write that fails
    // in play (the store holds it too), shown by the game's notice. Never null.
    std::shared_ptr<StoreCondition> storeCondition = std::make_shared<StoreCondition>();
    // Where the player's data lives; "" when there is none (the browser, tests).
    std::string dataFolder;
    // The development build switch (--dev): start-up then turns the development keys on.
    bool developmentBuild = false;
    // The advertising service; null where the program offers none (no ad is then set up).
    std::shared_ptr<AdService> ads;
    // The HTTP client the reports go through; shared with the world's HttpPump, which pumps it once per
    // frame. Null: nothing is posted (the records are still built and listed).
    std::shared_ptr<HttpClient> http;
    // The device's facts (network reachability, names, local date and time, opening links). Null in
    // tests that do not need them: the standard fields are then empty and the device counts as online.
    std::unique_ptr<DeviceFacts> device;
    // Server address, the agreed form values, ad game identifiers, app identifier.
    GameSettings settings;
    // The analytics kit; null records nothing.
    std::unique_ptr<AnalyticsKit> analytics;
    // The vibration motor; null where the device has none (the desktop, headless play).
    std::shared_ptr<Haptics> haptics;
};

} // namespace sk
