#pragma once
// The speech-bubble template and the HUD's picture and colour tables that the bubbles show.

#include "engine/core/Math.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Sprite.h"

#include <vector>

namespace sk {

class SceneNode;

// The bubble as a prefab: a UI node with "ControlPoint", "ControlPoint2", "Gold/Text", "Ads/Ads1",
// "Ads/Ads2", "Extra" (with "Left/TextNumber", "Right/TextNumber", "Number/TextNumber", "ToiletType"),
// "Smile/Smile" and "Smile/Dream". Nothing in it takes touches, so taps reach the play field below.
PrefabPtr bubblePrefab();

// The builder the HUD uses: makes one bubble template under `parent` (a UI node of the HUD) and returns
// it, hidden; PanelGame.sampleBubble is this node. Copies made from it rebuild through the prefab.
SceneNode& buildBubbleTemplate(SceneNode& parent);

// PanelGame.toiletTypeSprites / toiletTypeColors: one per stall type, indexed by EnumToiletType value
// (Toilet0..Toilet6). The pictures are shared, made once.
const std::vector<SpritePtr>& bubbleToiletTypeSprites();
const std::vector<Rgba>& bubbleToiletTypeColors();
// PanelGame.smilePositiveSprites / smileNegativeSprites: 160 x 160 faces; texel (128, 128) holds the
// colour the bubble's backdrop takes.
const std::vector<SpritePtr>& bubbleSmilePositiveSprites();
const std::vector<SpritePtr>& bubbleSmileNegativeSprites();

} // namespace sk
