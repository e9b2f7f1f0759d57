#include "presentation/KvSound.h"

#include "engine/core/SceneNode.h"
#include "engine/scene/AudioSource.h"
#include "presentation/PresentationRoot.h"

namespace sk {

namespace {

AudioSource* player(SceneNode& owner, const char* name) {
    SceneNode* n = owner.find(name);
    return n ? n->getComponent<AudioSource>() : nullptr;
}

} // namespace

void KvSound::firstSetting() {
    isSound = true;
    mc = node().getComponent<PresentationRoot>();
    sourceBackground = player(node(), "BackgroundSound");
    sourceBackground2 = player(node(), "BackgroundSound2");
    sourceGame = player(node(), "GameSound");
    sourceGame2 = player(node(), "GameSound2");
    if (AudioSource* s = sourceBackground.get())
        s->clip = background1;
    if (AudioSource* s = sourceBackground2.get())
        s->clip = background2;
}

void KvSound::setSound(bool on) {
    isSound = on;
}

void KvSound::play(SoundType type) {
    if (!isSound)
        return;
    AudioClipPtr clip;
    switch (type) {
    case SoundType::Buttonclick:
        clip = buttonClickClip;
        break;
    case SoundType::GoldInscrease:
        clip = goldAdd;
        break;
    case SoundType::GoldNo:
        clip = goldNo;
        break;
    case SoundType::BallPassed:
        clip = ballPassed;
        break;
    case SoundType::BallDestroy:
        clip = ballDestroy;
        break;
    case SoundType::Fireworks:
        clip = fireworks;
        break;
    default:
        break;
    }
    if (clip)
        if (AudioSource* s = sourceGame2.get())
            s->playOneShot(clip);
    if (type == SoundType::BallBomb && ballBomb)
        if (AudioSource* s = sourceGame.get())
            s->playOneShot(ballBomb);
}

void KvSound::setMusic(bool) {}
void KvSound::backgroundMainWait(bool) {}
void KvSound::backgroundGameGround(bool) {}
void KvSound::playBackGround() {}

} // namespace sk
