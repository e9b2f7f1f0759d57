/*
 * Hands a sound component its clips, then finds the audio players by node name under the root to
 * set their gains, and ensures the root has haptics.
 */
#include "prefabs/SoundPrefab.h"

#include "engine/core/SceneNode.h"
#include "engine/scene/AudioDevice.h"
#include "engine/scene/AudioSource.h"
#include "prefabs/SoundClips.h"
#include "presentation/KvHaptics.h"
#include "presentation/KvSound.h"

namespace sk {

void SoundPrefab::fill(SceneNode& root, KvSound& sound) {
    // Read once, before any clip is made: a device installed later does not change clips already
    // assigned.
    const bool heard = AudioDevice::current().audible();
    sound.selectClip = SoundClips::select(heard);
    sound.sitClip = SoundClips::sit(heard);
    sound.doorClip = SoundClips::door(heard);
    sound.flushClip = SoundClips::flush(heard);
    sound.purchaseClip = SoundClips::purchase(heard);
    sound.rewardClip = SoundClips::reward(heard);
    sound.finishClip = SoundClips::finish(heard);
    sound.background1 = SoundClips::music(heard);
    // A missing node or player is skipped silently, leaving its volume untouched.
    for (const char* name : {"GameSound", "GameSound2"})
        if (SceneNode* n = root.find(name))
            if (auto* player = n->getComponent<AudioSource>())
                player->volume = SoundClips::effectsVolume;
    if (SceneNode* n = root.find("BackgroundSound"))
        if (auto* player = n->getComponent<AudioSource>())
            player->volume = SoundClips::musicVolume;
    // The check keeps a repeated fill from adding a second component.
    if (!root.getComponent<KvHaptics>())
        root.addComponent<KvHaptics>();
}

} // namespace sk
