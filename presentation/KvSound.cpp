/*
 * Plays one-shot effects and the background music through audio sources found on child nodes, and
 * keeps the names of recent effects. firstSetting has to run first, as it finds the sources and
 * hooks button clicks to play. Effects and music have separate switches, so turning one off leaves
 * the other alone.
 */
#include "presentation/KvSound.h"

#include "engine/core/SceneNode.h"
#include "engine/core/World.h"
#include "engine/scene/AudioSource.h"
#include "engine/ui/UIEventSystem.h"
#include "presentation/PresentationRoot.h"

namespace sk {

namespace {

// Null when the child or its AudioSource is absent; the callers then skip that sound.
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
    if (AudioSource* s = sourceBackground.get()) {
        // The clip is handed over here, so background1 has to be assigned before set-up.
        s->clip = background1;
        s->loop = true;
    }
    if (AudioSource* s = sourceBackground2.get())
        s->clip = background2;
    // The handler is kept by the UI system, so it holds a weak handle and does nothing once this
    // component is gone.
    Ref<KvSound> self(*this);
    world().ui().onButtonClick = [self] {
        if (KvSound* sound = self.get())
            sound->play(SoundType::Buttonclick);
    };
}

void KvSound::setSound(bool on) {
    // Only gates later calls to play; an effect already sounding is not stopped.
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
    case SoundType::Select:
        clip = selectClip;
        break;
    case SoundType::Sit:
        clip = sitClip;
        break;
    case SoundType::Door:
        clip = doorClip;
        break;
    case SoundType::Flush:
        clip = flushClip;
        break;
    case SoundType::Purchase:
        clip = purchaseClip;
        break;
    case SoundType::Reward:
        clip = rewardClip;
        break;
    case SoundType::FinishReady:
        clip = finishClip;
        break;
    default:
        // Types without a case here leave the clip null and play nothing from this source;
        // BallBomb is handled below on its own source.
        break;
    }
    if (clip)
        if (AudioSource* s = sourceGame2.get()) {
            s->playOneShot(clip);
            // Recorded only when both a clip and a source exist, so the count leaves out requests
            // that made no sound.
            remember(*clip);
        }
    if (type == SoundType::BallBomb && ballBomb)
        if (AudioSource* s = sourceGame.get()) {
            s->playOneShot(ballBomb);
            remember(*ballBomb);
        }
}

void KvSound::remember(const AudioClip& clip) {
    // The kept strings keep their room: a name as short as these is copied without allocating.
    names_[played_ % keptNames].assign(clip.name);
    ++played_;
}

void KvSound::setMusic(bool on) {
    isMusic = on;
    // Before set-up there is no source, so only the flag is kept and playBackGround has to be
    // called later.
    if (on) {
        playBackGround();
    } else if (AudioSource* s = sourceBackground.get()) {
        s->stop();
    }
}

void KvSound::playBackGround() {
    AudioSource* s = sourceBackground.get();
    // The isPlaying check keeps a repeated call from restarting the music.
    if (isMusic && s && !s->isPlaying())
        s->play();
}

bool KvSound::musicPlaying() const {
    const AudioSource* s = sourceBackground.get();
    return s && s->isPlaying();
}

void KvSound::backgroundMainWait(bool) {}
void KvSound::backgroundGameGround(bool) {}

} // namespace sk
