#pragma once
// One customer's fields, in declaration order. PersonPC holds them privately: its own operations change
// them, and everything else reads them through PersonPC::state().

#include "common/EnumPersonMode.h"
#include "common/PersonProperties.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenSequence.h"

#include <cstdint>
#include <vector>

namespace sk {

class Animator;
class CustomerLevel;
class MeshRenderer;
class PersonTypePC;
class SceneNode;
class ToiletPC;
class WaitPointPC;

struct PersonPCState {
    Ref<CustomerLevel> level;
    Ref<Animator> animator;
    // Nothing in the game reads it.
    std::vector<Ref<SceneNode>> trfs;
    // Nothing in the game reads it.
    std::vector<Vec3> wayPoints;
    Ref<SceneNode> avatar;
    Ref<SceneNode> oncuObje;
    Ref<WaitPointPC> connectedWaitPointPC;
    Ref<SceneNode> emptyNode;
    Ref<SceneNode> bubblePoint;
    Ref<SceneNode> bubble;
    bool isBubble = false;
    PersonProperties personProperties;
    EnumPersonMode personMode = EnumPersonMode::Blank;
    Ref<SceneNode> emptyObject;
    std::vector<Ref<PersonTypePC>> personTypePCs;
    Ref<PersonTypePC> currentPersonTypePC;
    int32_t personTypeIndex = 0;
    Ref<MeshRenderer> skinnedMeshRenderer;
    Ref<ToiletPC> connectedToilet;
    float waiting_waitPoint = 0;
    float waiting_Toilet = 0;
    float waiting_waitPoint1 = 0;
    float waiting_waitPoint2 = 0;
    bool isAdsOpen = false;
    bool isStop = false;
    bool isLook = false;
    bool isPlay = false;
    bool isWaitingAnimation = false;
    std::vector<Vec3> vectorsExit;
    TweenSequencePtr kvSequence1;
    TweenSequencePtr kvSequence2;
    TweenSequencePtr kvSequence_wait;
    Vec2 bubblefark{0, 0};
};

} // namespace sk
