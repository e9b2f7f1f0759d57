#pragma once
// What the program running the game offers it from the platform: filled once by each program and
// handed to the root scene builder, so the game reaches the store and its other services only here.

#include "engine/services/PrefStore.h"

#include <memory>
#include <string>

namespace sk {

struct PlatformServices {
    // SQLite in the data folder natively, localStorage on the web, memory in tests. Never null once a
    // program has filled the holder.
    std::unique_ptr<PrefStore> store;
    // Where the player's data lives; "" when there is none (the browser, tests).
    std::string dataFolder;
    // The development build switch (--dev): start-up then turns the development keys on.
    bool developmentBuild = false;
};

} // namespace sk
