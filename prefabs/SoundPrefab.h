#pragma once
// The game's sound set on the root controller's node: KvSound's clips for every moment, the music, the
// players' loudness in the mix, and the vibrations beside them.

namespace sk {

class SceneNode;
class KvSound;

class SoundPrefab {
  public:
    // Gives `sound` (on `root`) the clips and the players their volumes, and adds KvHaptics to `root`.
    // The clips have samples only when the installed device can be heard (AudioDevice::audible).
    static void fill(SceneNode& root, KvSound& sound);
};

} // namespace sk
