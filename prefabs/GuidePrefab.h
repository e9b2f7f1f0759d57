#pragma once
// The first-time guide's pieces: the pointing hand and its ring on the game screen, and the guide
// itself on the root node, next to the controllers it reads.

namespace sk {

class SceneNode;

// `root`: the game's root (where MainControl is); `hud`: the HUD built by HudPrefab.
void addFirstTimeGuide(SceneNode& root, SceneNode& hud);

} // namespace sk
