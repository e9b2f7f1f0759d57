#include "common/GameJson.h"

#include "common/KvFunc.h"

namespace sk {

void GameJson::firstSettings(Random& random) {
    version = 1;
    firstVersion = 1;
    userLocalID = KvFunc::newUserLocalID(random);
    isOpeningGameCount = 0;
    isOpeningGameDayCount = 0;
    lastOpenDate.clear();
    gamePlayingCount = 0;
    goldChain = 0;
    isSound = true;
    isMusic = true;
    isVibration = true;
    levelNo = 1;
    bestScore = 0;
}

} // namespace sk
