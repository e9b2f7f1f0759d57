/*
 * Turns 16-bit mono clips into OpenAL sound. The create function opens device, context and voices
 * or falls back to a silent device; play and startLoop then get a clip's buffer from
 * State::bufferFor, which uploads it on first use. Voices and loops hold shared references to
 * their clips while the buffer cache holds weak ones, so a clip in use keeps its buffer. A
 * finished voice holds its clip until play reuses it or update runs, so update must be called
 * regularly for buffers to be freed.
 */
#include "engine/backends/openal/OpenAlAudioDevice.h"

#include "engine/core/Log.h"
#include "engine/scene/SilentAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace sk {

struct OpenAlAudioDevice::State {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::array<ALuint, voiceCount> sources{};
    // Which clip each voice last played (keeps its buffer alive while the voice may use it).
    std::array<AudioClipPtr, voiceCount> voiceClips{};
    // Order the voices were started in, for taking the oldest when all are busy.
    std::array<uint64_t, voiceCount> started{};
    // Counts up with each one-shot started, so a smaller number in `started` means an older sound;
    // 0 means the voice was never used.
    uint64_t plays = 0;
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };
    // Keyed by the clip's address, which a later clip may reuse; the weak reference tells the two
    // apart without keeping the clip alive.
    std::unordered_map<const AudioClip*, Buffer> buffers;
    // The loops (music): each its own source outside the pool, so effects never take it over.
    struct Loop {
        ALuint source = 0;
        AudioClipPtr clip;
    };
    std::unordered_map<int, Loop> loops;
    // Ids count up from 1 and are not reused when a loop stops, so 0 can mean failure.
    int lastLoop = 0;
    bool muted = false;

    // Order matters: OpenAL refuses to delete a buffer still attached to a source, so sources go
    // first, then buffers, then the context, then the device. Also cleans up after a create that
    // got only part of the way.
    ~State() {
        if (context) {
            alcMakeContextCurrent(context);
            for (auto& [id, loop] : loops) {
                alSourceStop(loop.source);
                alSourcei(loop.source, AL_BUFFER, 0);
                alDeleteSources(1, &loop.source);
            }
            alSourceStopv(ALsizei(sources.size()), sources.data());
            for (ALuint s : sources)
                alSourcei(s, AL_BUFFER, 0);
            alDeleteSources(ALsizei(sources.size()), sources.data());
            for (auto& [key, b] : buffers)
                alDeleteBuffers(1, &b.buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device)
            alcCloseDevice(device);
    }

    // If the query fails, `state` keeps AL_STOPPED and the voice counts as free.
    bool playing(int voice) const {
        ALint state = AL_STOPPED;
        alGetSourcei(sources[size_t(voice)], AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    ALuint bufferFor(const AudioClipPtr& clip) {
        Buffer& b = buffers[clip.get()];
        if (b.buffer && b.clip.lock() == clip)
            return b.buffer;
        if (b.buffer) {
            // The address belongs to a newer clip now; the old buffer's voices were freed with it.
            alDeleteBuffers(1, &b.buffer);
            b.buffer = 0;
        }
        // Clears any earlier error, so the check below sees only this upload.
        alGetError();
        alGenBuffers(1, &b.buffer);
        // The size is in bytes: 22050 samples make 44100.
        alBufferData(b.buffer, AL_FORMAT_MONO16, clip->samples.data(),
                     ALsizei(clip->samples.size() * sizeof(int16_t)), ALsizei(clip->sampleRate));
        b.clip = clip;
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b.buffer);
            // Drops the entry, so the next play of this clip tries the upload again; `b` dangles
            // from here on.
            buffers.erase(clip.get());
            return 0;
        }
        return b.buffer;
    }
};

std::shared_ptr<AudioDevice> OpenAlAudioDevice::create() {
    auto state = std::make_unique<State>();
    state->device = alcOpenDevice(nullptr);
    if (state->device)
        state->context = alcCreateContext(state->device, nullptr);
    if (!state->context || !alcMakeContextCurrent(state->context)) {
        Log::warn("sound: no audio device, playing silently");
        return std::make_shared<SilentAudioDevice>();
    }
    alGetError();
    alGenSources(ALsizei(state->sources.size()), state->sources.data());
    if (alGetError() != AL_NO_ERROR) {
        state->sources.fill(0);
        Log::warn("sound: no audio voices, playing silently");
        return std::make_shared<SilentAudioDevice>();
    }
    for (ALuint s : state->sources)
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE); // one-shots sound the same wherever the listener is
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<AudioDevice>(new OpenAlAudioDevice(std::move(state)));
}

OpenAlAudioDevice::OpenAlAudioDevice(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defined here because unique_ptr needs the complete State to delete it.
OpenAlAudioDevice::~OpenAlAudioDevice() = default;

void OpenAlAudioDevice::play(const AudioClipPtr& clip, float volume) {
    State& s = *state_;
    // While muted, one-shots are dropped, not kept for later. Writing the test as !(volume > 0)
    // also turns away NaN.
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0 || s.muted || !(volume > 0))
        return;
    alcMakeContextCurrent(s.context);
    // A free voice, else the one that started longest ago.
    int voice = -1;
    for (int i = 0; i < voiceCount && voice < 0; ++i)
        if (!s.playing(i))
            voice = i;
    // With twelve long clips on voices 0 to 11 (started 1 to 12), the thirteenth takes voice 0 and
    // marks it 13; the next takes voice 1.
    if (voice < 0)
        voice = int(std::min_element(s.started.begin(), s.started.end()) - s.started.begin());
    const ALuint source = s.sources[size_t(voice)];
    // OpenAL does not allow changing the buffer of a playing source, so stop comes first.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    const ALuint buffer = s.bufferFor(clip);
    if (!buffer)
        return;
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcef(source, AL_GAIN, std::min(volume, 4.0f));
    alSourcePlay(source);
    s.voiceClips[size_t(voice)] = clip;
    s.started[size_t(voice)] = ++s.plays;
}

int OpenAlAudioDevice::startLoop(const AudioClipPtr& clip, float volume) {
    State& s = *state_;
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0)
        return 0;
    alcMakeContextCurrent(s.context);
    const ALuint buffer = s.bufferFor(clip);
    if (!buffer)
        return 0;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcei(source, AL_LOOPING, AL_TRUE);
    alSourcef(source, AL_GAIN, std::clamp(volume, 0.0f, 4.0f));
    // A loop started while muted still gets its id; setMuted(false) sets it playing.
    if (!s.muted)
        alSourcePlay(source);
    const int id = ++s.lastLoop;
    s.loops[id] = State::Loop{source, clip};
    return id;
}

// An unknown or already stopped id does nothing. The clip's buffer stays cached until update finds
// the clip unheld.
void OpenAlAudioDevice::stopLoop(int loop) {
    State& s = *state_;
    auto it = s.loops.find(loop);
    if (it == s.loops.end())
        return;
    alcMakeContextCurrent(s.context);
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, 0);
    alDeleteSources(1, &it->second.source);
    s.loops.erase(it);
}

void OpenAlAudioDevice::setMuted(bool muted) {
    State& s = *state_;
    s.muted = muted;
    alcMakeContextCurrent(s.context);
    alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
    if (muted) {
        alSourceStopv(ALsizei(s.sources.size()), s.sources.data());
        for (auto& [id, loop] : s.loops)
            alSourceStop(loop.source);
    } else {
        // A stopped source plays from its beginning, so music restarts rather than resuming where
        // it was muted.
        for (auto& [id, loop] : s.loops)
            alSourcePlay(loop.source);
    }
}

bool OpenAlAudioDevice::muted() const {
    return state_->muted;
}

void OpenAlAudioDevice::update() {
    State& s = *state_;
    alcMakeContextCurrent(s.context);
    for (int i = 0; i < voiceCount; ++i) {
        // Voices come before buffers: dropping the last reference here lets the loop below delete
        // that clip's buffer in the same call.
        if (s.voiceClips[size_t(i)] && !s.playing(i)) {
            alSourcei(s.sources[size_t(i)], AL_BUFFER, 0);
            s.voiceClips[size_t(i)].reset();
        }
    }
    // A clip nobody holds cannot play again: its buffer goes (no voice uses it any more).
    for (auto it = s.buffers.begin(); it != s.buffers.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = s.buffers.erase(it);
        } else {
            ++it;
        }
    }
}

int OpenAlAudioDevice::playingCount() const {
    int n = 0;
    for (int i = 0; i < voiceCount; ++i)
        n += state_->playing(i) ? 1 : 0;
    return n;
}

// Asks each source for its state, since muted loops stay in the map.
int OpenAlAudioDevice::loopsPlaying() const {
    int n = 0;
    for (const auto& [id, loop] : state_->loops) {
        ALint state = AL_STOPPED;
        alGetSourcei(loop.source, AL_SOURCE_STATE, &state);
        n += state == AL_PLAYING ? 1 : 0;
    }
    return n;
}

// Still includes clips already released until the next update.
int OpenAlAudioDevice::cachedClipCount() const {
    return int(state_->buffers.size());
}

} // namespace sk
