#include "prefabs/SoundPrefab.h"

#include "engine/core/SceneNode.h"
#include "engine/scene/AudioSource.h"
#include "prefabs/SoundClips.h"
#include "presentation/KvHaptics.h"
#include "presentation/KvSound.h"

namespace sk {

void SoundPrefab::fill(SceneNode& root, KvSound& sound) {
    sound.selectClip = SoundClips::select();
    sound.sitClip = SoundClips::sit();
    sound.doorClip = SoundClips::door();
    sound.flushClip = SoundClips::flush();
    sound.purchaseClip = SoundClips::purchase();
    sound.rewardClip = SoundClips::reward();
    sound.finishClip = SoundClips::finish();
    sound.background1 = SoundClips::music();
    for (const char* name : {"GameSound", "GameSound2"})
        if (SceneNode* n = root.find(name))
            if (auto* player = n->getComponent<AudioSource>())
                player->volume = SoundClips::effectsVolume;
    if (SceneNode* n = root.find("BackgroundSound"))
        if (auto* player = n->getComponent<AudioSource>())
            player->volume = SoundClips::musicVolume;
    if (!root.getComponent<KvHaptics>())
        root.addComponent<KvHaptics>();
}

} // namespace sk
