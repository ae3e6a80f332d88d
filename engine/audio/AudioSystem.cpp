/*
 * Turns play requests from AudioSource components into voices: entries timed on the unscaled clock
 * that, with a device open, may also hold a mixer channel. StartVoice creates them, Update
 * re-applies gain and pan from the source and the active listener and drops finished ones, and
 * Halt releases the channel. channelOwner_ ties channel and voice by serial number, since a
 * channel can be reused while its old voice is still listed. Converted clips stay in chunks_ until
 * ForgetClip or CloseDevice. Components call Ensure to start sounds or add a listener, and Current
 * where no system means nothing to do.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
constexpr int kChannels = 32;
// Any finite clock value is below infinity, so a looping voice never ends by time, only by a stop,
// a lost source or shutdown.
constexpr double kForever = std::numeric_limits<double>::infinity();
}  // namespace

// A failed open leaves deviceOpen_ false and channelOwner_ empty, so code that indexes
// channelOwner_ must check deviceOpen_ first.
AudioSystem::AudioSystem(bool openDevice) {
    voices_.reserve(64);
    listeners_.reserve(4);
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("Audio: no sound device ({0}); sounds are tracked but silent", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning("Audio: cannot open the sound device ({0}); sounds are tracked but silent", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    channelOwner_.assign(kChannels, 0);
    // Voices mix with headroom; the limiter gives the level back and keeps the peaks in bounds.
    Mix_SetPostMix(
        [](void* self, Uint8* stream, int len) {
            // `len` is in bytes and a stereo 16-bit frame takes 4, so 4096 bytes are 1024 frames.
            static_cast<AudioSystem*>(self)->limiter_.Process(reinterpret_cast<int16_t*>(stream), size_t(len) / (2 * sizeof(int16_t)), 2);
        },
        this);
    deviceOpen_ = true;
    const char* d = SDL_GetCurrentAudioDriver();
    driver_ = d ? d : "";
    // Set last, so AnyDeviceOpen and ForgetClip see this system only once its device is fully set
    // up.
    live_ = this;
}

AudioSystem::~AudioSystem() { CloseDevice(); }

// Runs from both OnShutdown and the destructor; the deviceOpen_ check makes the second call do
// nothing. Channels are halted before their chunks are freed, and the post-mix callback is
// detached because it holds a pointer to this object.
void AudioSystem::CloseDevice() {
    if (!deviceOpen_) return;
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    for (auto& [key, chunk] : chunks_) Mix_FreeChunk(chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen_ = false;
    driver_.clear();
    if (live_ == this) live_ = nullptr;
}

// Voices are halted while the device is still open, as Halt skips the mixer otherwise. Setting
// shutDown_ turns later StartVoice and AddListener calls into no-ops.
void AudioSystem::OnShutdown() {
    for (Voice& v : voices_) Halt(v);
    voices_.clear();
    listeners_.clear();
    CloseDevice();
    shutDown_ = true;
}

AudioSystem* AudioSystem::Current() {
    App* app = App::Current();
    return app ? app->GetSubsystem<AudioSystem>() : nullptr;
}

AudioSystem* AudioSystem::Ensure() {
    App* app = App::Current();
    assert(app && "audio needs a running App");
    if (!app) return nullptr;
    if (auto* s = app->GetSubsystem<AudioSystem>()) return s;
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Decided once, when the system is first created. A headless App with SDL_AUDIODRIVER=dummy
    // opens a device; with the variable unset or empty it does not.
    bool open = !app->Config().headless || (driver && *driver);
    return app->AddSubsystem<AudioSystem>(open);
}

void AudioSystem::SetMasterVolume(float volume) {
    // NaN would pass through clamp unchanged, so non-finite input becomes 0, which is silence.
    master_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    if (AudioSystem* s = Current()) {
        // Muting must be heard at once, not at the end of the frame.
        for (Voice& v : s->voices_)
            if (auto* src = dynamic_cast<AudioSource*>(Object::Find(v.source))) s->Refresh(*src);
    }
}
float AudioSystem::MasterVolume() { return master_; }

// Only the system holding the device has converted chunks, so live_ is the one place to look. A
// clip that was never played has no entry.
void AudioSystem::ForgetClip(ObjectId clip) {
    if (!live_) return;
    auto it = live_->chunks_.find(Key(clip));
    if (it == live_->chunks_.end()) return;
    Mix_FreeChunk(it->second);
    live_->chunks_.erase(it);
}

// The key joins index and generation, so a new object reusing an old index does not get the old
// clip's sound. Failures are not cached: the next play tries again and warns again.
Mix_Chunk* AudioSystem::ChunkFor(const AudioClip& clip) {
    uint64_t key = Key(clip.Id());
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
    // Through an in-memory WAV so the mixer converts rate and channels to the device's format.
    std::vector<uint8_t> wav = clip.EncodeWav();
    // The final 1 makes the mixer close the SDL_RWops. The samples are decoded into the chunk's
    // own buffer, so `wav` need only outlive this call.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
    if (!chunk) {
        Log::Warning("Audio: clip {0} cannot be given to the mixer ({1})", clip.AssetPath().empty() ? clip.GetName() : clip.AssetPath(),
                     Mix_GetError());
        return nullptr;
    }
    chunks_[key] = chunk;
    return chunk;
}

void AudioListener::OnEnable() {
    if (AudioSystem* s = AudioSystem::Ensure()) s->AddListener(this);
}
void AudioListener::OnDisable() {
    if (AudioSystem* s = AudioSystem::Current()) s->RemoveListener(this);
}

void AudioSystem::AddListener(AudioListener* l) {
    if (shutDown_) return;
    for (auto& r : listeners_)
        if (r.Get() == l) return;
    listeners_.emplace_back(l);
}
// Also sweeps out references whose listener no longer exists.
void AudioSystem::RemoveListener(AudioListener* l) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const Ref<AudioListener>& r) { return !r || r.Get() == l; }),
                     listeners_.end());
}
// The earliest registered listener that is active wins; if it is switched off, the next one in the
// list takes over.
AudioListener* AudioSystem::ActiveListener() const {
    for (auto& r : listeners_)
        if (AudioListener* l = r.Get(); l && l->IsActiveAndEnabled()) return l;
    return nullptr;
}

// Gain and pan are computed and stored even for a voice without a channel, so VoiceGain and
// VoicePan work with no device.
void AudioSystem::Apply(Voice& v, const AudioSource& s, const glm::vec3& listenerPos, const glm::vec3& listenerRight, bool haveListener) {
    float gain = master_ * (s.Mute ? 0.0f : std::max(s.Volume, 0.0f)) * std::max(v.volumeScale, 0.0f);
    float pan = 0.0f;
    float blend = std::clamp(s.SpatialBlend, 0.0f, 1.0f);
    if (blend > 0.0f && haveListener) {
        glm::vec3 to = s.GetTransform().Position() - listenerPos;
        float d = glm::length(to);
        float minD = std::max(s.MinDistance, 0.001f);
        // Keeps maxD above minD, so the linear division below never divides by zero.
        float maxD = std::max(s.MaxDistance, minD + 0.001f);
        float att;
        if (s.RolloffMode == AudioRolloffMode::Linear)
            att = std::clamp((maxD - d) / (maxD - minD), 0.0f, 1.0f);
        else
            att = minD / std::clamp(d, minD, maxD);
        // Blends between unattenuated and fully attenuated. With MinDistance 1 and distance 4,
        // logarithmic att is 0.25; at blend 0.5 the factor is 1 - 0.75 × 0.5 = 0.625.
        gain *= 1.0f + (att - 1.0f) * blend;
        // At almost no distance the direction is undefined, so the sound stays centred.
        if (d > 1e-4f) pan = std::clamp(glm::dot(to / d, listenerRight), -1.0f, 1.0f) * blend;
    }
    gain = std::min(gain, 1.0f);
    bool panChanged = std::abs(pan - v.pan) > 1e-3f;
    v.gain = gain;
    v.pan = pan;
    // Once a channel has been handed to a newer voice the serials differ, and the older voice must
    // not change its volume or panning.
    if (!deviceOpen_ || v.channel < 0 || channelOwner_[size_t(v.channel)] != v.serial) return;
    // A gain of 1 gives 0.5 × 128 = 64; the limiter's make-up gain follows after the mix.
    Mix_Volume(v.channel, int(std::lround(gain * Limiter::kVoiceHeadroom * MIX_MAX_VOLUME)));
    if (panChanged) {
        // A balance law: the centre keeps both sides at full level.
        Mix_SetPanning(v.channel, Uint8(std::lround(255.0f * std::min(1.0f, 1.0f - pan))),
                       Uint8(std::lround(255.0f * std::min(1.0f, 1.0f + pan))));
    }
}

// Stops the channel only if this voice still owns it, so a newer sound on a reused channel plays
// on. Owner 0 means none.
void AudioSystem::Halt(Voice& v) {
    if (deviceOpen_ && v.channel >= 0 && channelOwner_[size_t(v.channel)] == v.serial) {
        Mix_HaltChannel(v.channel);
        channelOwner_[size_t(v.channel)] = 0;
    }
    v.channel = -1;
}

void AudioSystem::StartVoice(AudioSource& source, const std::shared_ptr<AudioClip>& clip, const VoiceParams& p) {
    if (shutDown_ || !clip || clip->SampleFrames() == 0) return;
    // A new main sound replaces the previous one; one-shots are left alone.
    if (!p.oneShot) StopVoices(source.Id(), false);
    double now = Time::UnscaledTime();
    Voice v;
    v.source = source.Id();
    v.clip = clip;
    v.start = now;
    v.end = p.loop ? kForever : now + double(clip->Length());
    v.volumeScale = p.volumeScale;
    v.oneShot = p.oneShot;
    v.serial = nextSerial_++;
    // On wrap-around 0 is skipped, because it marks a channel without an owner.
    if (nextSerial_ == 0) nextSerial_ = 1;

    AudioListener* l = ActiveListener();
    glm::vec3 lp(0.0f), lr(1, 0, 0);
    if (l) {
        lp = l->GetTransform().Position();
        lr = l->GetTransform().Right();
    }
    if (deviceOpen_) {
        if (Mix_Chunk* chunk = ChunkFor(*clip)) {
            int ch = -1;
            for (int i = 0; i < kChannels; ++i)
                if (!Mix_Playing(i)) { ch = i; break; }
            // The voice is still listed with channel -1, so IsPlaying reports it for the clip's
            // length although nothing is heard.
            if (ch < 0) {
                Log::Debug("Audio: all {0} channels busy; a sound is skipped", kChannels);
            } else {
                // Must precede Apply, which leaves the mixer alone unless the channel's owner
                // matches. Apply in turn precedes Mix_PlayChannel, so the sound starts at the
                // right level and side.
                channelOwner_[size_t(ch)] = v.serial;
                v.channel = ch;
                v.pan = 2.0f;  // forces the panning of the reused channel to be set
                Apply(v, source, lp, lr, l != nullptr);
                Mix_PlayChannel(ch, chunk, p.loop ? -1 : 0);
            }
        }
    }
    if (v.channel < 0) Apply(v, source, lp, lr, l != nullptr);
    voices_.push_back(std::move(v));
}

void AudioSystem::StopVoices(ObjectId source, bool oneShotsToo) {
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        if (v.source == source && (oneShotsToo || !v.oneShot)) {
            Halt(v);
            // The last voice fills the gap, so `i` stays put to examine it. This shuffles voices_,
            // which is why the newest voice is found by serial and not by position.
            voices_[i] = std::move(voices_.back());
            voices_.pop_back();
        } else {
            ++i;
        }
    }
}

// A voice past its end counts as finished even before Update removes it.
bool AudioSystem::IsPlaying(ObjectId source) const {
    double now = Time::UnscaledTime();
    for (const Voice& v : voices_)
        if (v.source == source && now < v.end) return true;
    return false;
}

void AudioSystem::Refresh(AudioSource& source) {
    AudioListener* l = ActiveListener();
    glm::vec3 lp(0.0f), lr(1, 0, 0);
    if (l) {
        lp = l->GetTransform().Position();
        lr = l->GetTransform().Right();
    }
    for (Voice& v : voices_)
        if (v.source == source.Id()) Apply(v, source, lp, lr, l != nullptr);
}

// Removes voices whose source is gone or whose time is up, halting a channel that still sounds,
// and re-applies the rest so movement and volume edits are heard.
void AudioSystem::Update() {
    double now = Time::UnscaledTime();
    AudioListener* l = ActiveListener();
    glm::vec3 lp(0.0f), lr(1, 0, 0);
    if (l) {
        lp = l->GetTransform().Position();
        lr = l->GetTransform().Right();
    }
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        auto* src = dynamic_cast<AudioSource*>(Object::Find(v.source));
        if (!src || now >= v.end) {
            Halt(v);
            voices_[i] = std::move(voices_.back());
            voices_.pop_back();
            continue;
        }
        Apply(v, *src, lp, lr, l != nullptr);
        ++i;
    }
}

float AudioSystem::VoiceGain(ObjectId source) const {
    const Voice* best = nullptr;
    for (const Voice& v : voices_)
        if (v.source == source && (!best || v.serial > best->serial)) best = &v;
    return best ? best->gain : -1.0f;
}

// Returns 0 both for a centred voice and for none; VoiceGain's -1 tells them apart.
float AudioSystem::VoicePan(ObjectId source) const {
    const Voice* best = nullptr;
    for (const Voice& v : voices_)
        if (v.source == source && (!best || v.serial > best->serial)) best = &v;
    return best ? best->pan : 0.0f;
}

int AudioSystem::DeviceChannelsPlaying() const { return deviceOpen_ ? Mix_Playing(-1) : 0; }

// ------------------------------------------------------------------------------- AudioSource

void AudioSource::Play() {
    if (!Clip) return;
    if (!IsActiveAndEnabled()) {
        Log::Debug("AudioSource on {0}: Play while disabled is ignored", GetName());
        return;
    }
    if (AudioSystem* s = AudioSystem::Ensure()) s->StartVoice(*this, Clip, {1.0f, Loop, false});
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip) {
        Log::Warning("AudioSource on {0}: PlayOneShot without a clip", GetName());
        return;
    }
    if (!IsActiveAndEnabled()) return;
    if (AudioSystem* s = AudioSystem::Ensure()) s->StartVoice(*this, clip, {volumeScale, false, true});
}

void AudioSource::Stop() {
    if (AudioSystem* s = AudioSystem::Current()) s->StopVoices(Id(), true);
}

bool AudioSource::IsPlaying() const {
    AudioSystem* s = AudioSystem::Current();
    return s && s->IsPlaying(Id());
}

void AudioSource::ApplyVolume() {
    if (AudioSystem* s = AudioSystem::Current()) s->Refresh(*this);
}

// Play checks IsActiveAndEnabled itself, so this starts nothing unless that is already true here.
// Each re-enable starts the clip from its beginning.
void AudioSource::OnEnable() {
    if (PlayOnAwake && Clip) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

// Registered during static initialisation. A new authored field in AudioSource needs its own entry
// here to be known to reflection.
static TypeBuilder<AudioSource> g_sourceType = TypeBuilder<AudioSource>("AudioSource")
                                                   .Base<Component>()
                                                   .Field("Clip", &AudioSource::Clip)
                                                   .Field("Volume", &AudioSource::Volume)
                                                   .Field("Loop", &AudioSource::Loop)
                                                   .Field("PlayOnAwake", &AudioSource::PlayOnAwake)
                                                   .Field("Mute", &AudioSource::Mute)
                                                   .Field("SpatialBlend", &AudioSource::SpatialBlend)
                                                   .Field("RolloffMode", &AudioSource::RolloffMode)
                                                   .Field("MinDistance", &AudioSource::MinDistance)
                                                   .Field("MaxDistance", &AudioSource::MaxDistance);
static TypeBuilder<AudioListener> g_listenerType = TypeBuilder<AudioListener>("AudioListener").Base<Component>();

}  // namespace engine
