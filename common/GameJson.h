#pragma once
// The player record: install version, local user id, start-up counters, the next level and switches.

#include "engine/core/Random.h"

#include <cstdint>
#include <string>

namespace sk {

class GameJson {
  public:
    // A fresh record holds zeros, empty text and false; firstSettings() gives the first-run values.
    int32_t version = 0;
    int32_t firstVersion = 0;
    std::string userLocalID;
    int32_t isOpeningGameCount = 0;
    int32_t isOpeningGameDayCount = 0;
    std::string lastOpenDate;
    // Nothing in the game reads it.
    int32_t gamePlayingCount = 0;
    // Nothing in the game reads it.
    int32_t goldChain = 0;
    bool isSound = false;
    bool isMusic = false;
    // Nothing in the game reads it.
    bool isVibration = false;
    int32_t levelNo = 0;
    // Nothing in the game reads it.
    int32_t bestScore = 0;

    // First-run values with version and firstVersion 1 (the caller stamps the game's version) and a
    // new local user id drawn from `random` (the world's source).
    void firstSettings(Random& random);

    // The members of the stored text, in this order.
    template <class V>
    void fields(V& v) {
        v("version", version);
        v("firstVersion", firstVersion);
        v("userLocalID", userLocalID);
        v("isOpeningGameCount", isOpeningGameCount);
        v("isOpeningGameDayCount", isOpeningGameDayCount);
        v("lastOpenDate", lastOpenDate);
        v("gamePlayingCount", gamePlayingCount);
        v("goldChain", goldChain);
        v("isSound", isSound);
        v("isMusic", isMusic);
        v("isVibration", isVibration);
        v("levelNo", levelNo);
        v("bestScore", bestScore);
    }

    bool operator==(const GameJson&) const = default;
};

} // namespace sk
