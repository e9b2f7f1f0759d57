#pragma once
// The first-time guide's pieces: the pointing hand and its ring on the game screen, and the guide
// itself on the root node, next to the controllers it reads.

namespace sk {

class SceneNode;
class ScreenLabelPlacement;

// `root`: the game's root (where MainControl is); `hud`: the HUD built by HudPrefab; `labels`: the
// world's label placement pass, whose labels the hand keeps off (none: only the bars).
void addFirstTimeGuide(SceneNode& root, SceneNode& hud, const ScreenLabelPlacement* labels = nullptr);

} // namespace sk
