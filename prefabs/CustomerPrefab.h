#pragma once
// The customer template: a prefab root with PersonPC, five look variants, the look target, the timer
// nodes, the bubble anchor and the customer's contact volume.

#include "engine/core/Prefab.h"

namespace sk {

class SceneNode;
class World;

// The prefab; each instantiate builds an independent customer whose references point into the copy.
PrefabPtr customerPrefab();

// A copy of the template under `parent`, hidden, as the template the level copies customers from
// (LevelControl.samplerPerson is the PersonPC on the returned node).
SceneNode& buildCustomerTemplate(World& world, SceneNode* parent);

} // namespace sk
