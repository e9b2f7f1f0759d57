#pragma once
// The live level's fields, in declaration order. LevelPC holds them privately: its own operations change
// them, and everything else reads them through LevelPC::state().

#include "common/JsonLevelProperties.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <vector>

namespace sk {

class LevelRoot;
class PersonPC;
class SceneNode;
class ToiletPC;
class WaitPointPC;
enum class EnumGenericPersonProperties : int32_t;

struct LevelPCState {
    Ref<LevelRoot> mc;
    bool isPlay = false;
    int32_t levelNumber = 0;
    Ref<SceneNode> nextAreaTrf;
    JsonLevelProperties levelProperties;
    float moveSpeed = 2;
    int32_t moneyTotal = 0;
    Ref<SceneNode> parentWaitPoint;
    Ref<SceneNode> parentToilets;
    std::vector<Ref<WaitPointPC>> waitPointPCsList;
    std::vector<Ref<ToiletPC>> toiletPCsList;
    std::vector<Ref<PersonPC>> nextPersonPCList;
    std::vector<EnumGenericPersonProperties> nextEnumGenericPersonProperties;
    float bubbleSize = 1;
    Ref<WaitPointPC> selectedWaitPointPC;
    Ref<SceneNode> parentWalkPoint;
    Ref<SceneNode> parentExitPoint;
    std::vector<std::vector<Ref<SceneNode>>> walkPoints;
    float waitPersonToiletTime = 1;
    float waitPersonToiletFixedTime = 1;
    std::vector<Ref<SceneNode>> cameraSetPositions;
    int32_t currentCameraPositionIndex = 0;
    int32_t currentPersonCount_FinishedToilet = 0;
    int32_t currentPersonCount_Total = 0;
    float levelTotalTime = 0;
    float time1 = 15;
    float time2 = 30;
    int32_t isRewardedAdsOpen = 0;
    std::vector<Ref<PersonPC>> allPerson;
    float waitNextPerson_Min = 1;
    float waitNextPerson_Max = 10;
    float waitNextPerson2 = 1;
    Ref<PersonPC> personAds;

    // Declared by the level's data; nothing reads them.
    Ref<SceneNode> cameraControlGM;
    int32_t kacDefaPersonHazirlandi = 0;
    std::vector<Ref<SceneNode>> denemeTrf;

    // Set once gameEnd has run: the level takes no more purchases, taps or finish.
    bool isGameEnded = false;

    // Money credited to the level in play (positive changes only), for the end screen. Kept beside
    // the snapshot under its own key (LevelControl::earnedKey), whose stored text stays as it was.
    int32_t moneyEarned = 0;
};

} // namespace sk
