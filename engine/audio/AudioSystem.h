// The game's sound output: opens the sound device through SDL_mixer (the dummy driver in tests),
// keeps the voices that sources start, follows their volume and position each frame, and holds
// the volume of the whole output, which the settings switch between 1 and 0 to mute the game.
//
// Whether a voice is still playing is decided from the clip's length and the frame clock, not
// from the device, so gameplay that waits for a sound to end behaves the same with a real device,
// the dummy driver, or no device at all (headless runs never open one).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/Limiter.h"
#include "engine/core/Object.h"
#include "engine/core/Subsystem.h"

struct Mix_Chunk;

namespace engine {

class AudioClip;
class AudioSource;
class AudioListener;

class AudioSystem : public Subsystem {
public:
    // openDevice false: bookkeeping only, nothing reaches a device.
    explicit AudioSystem(bool openDevice = true);
    ~AudioSystem() override;
    const char* Name() const override { return "Audio"; }
    void Update() override;
    void OnShutdown() override;

    // The current App's audio, added on first use. It opens a device unless the App is headless
    // and no SDL_AUDIODRIVER is named (tests name the dummy driver).
    static AudioSystem* Ensure();
    static AudioSystem* Current();  // null when the current App has none

    // Volume of the whole output, 0..1; kept across Apps (the settings apply it at start-up).
    static void SetMasterVolume(float volume);
    static float MasterVolume();

    bool DeviceOpen() const { return deviceOpen_; }
    // Whether any audio system of the process has the sound device.
    static bool AnyDeviceOpen() { return live_ != nullptr; }
    // "dummy", "pulseaudio", ...; empty without a device.
    const std::string& DriverName() const { return driver_; }

    // ---- used by AudioSource ----
    struct VoiceParams {
        float volumeScale = 1.0f;
        bool loop = false;
        bool oneShot = false;  // PlayOneShot voices survive a later Play()
    };
    void StartVoice(AudioSource& source, const std::shared_ptr<AudioClip>& clip, const VoiceParams& params);
    // Stops the source's voices: the main one only, or every one.
    void StopVoices(ObjectId source, bool oneShotsToo);
    bool IsPlaying(ObjectId source) const;
    // Recomputes the gains of a source's voices now (after a volume change mid-frame).
    void Refresh(AudioSource& source);

    void AddListener(AudioListener* l);
    void RemoveListener(AudioListener* l);
    AudioListener* ActiveListener() const;

    // ---- inspection (tests, the developer console) ----
    size_t VoiceCount() const { return voices_.size(); }
    // Gain and pan (-1 left .. 1 right) last applied to the source's newest voice; gain -1 when none.
    float VoiceGain(ObjectId source) const;
    float VoicePan(ObjectId source) const;
    // Mixer channels actually playing on the device.
    int DeviceChannelsPlaying() const;

    // Called by a clip that is going away, so its converted copy is released.
    static void ForgetClip(ObjectId clip);

private:
    struct Voice {
        ObjectId source;
        std::shared_ptr<AudioClip> clip;
        double start = 0.0;
        double end = 0.0;  // unscaled time; infinity while looping
        float volumeScale = 1.0f;
        bool oneShot = false;
        int channel = -1;
        uint32_t serial = 0;
        float gain = 0.0f;
        float pan = 0.0f;
    };
    static uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    void Apply(Voice& v, const AudioSource& s, const glm::vec3& listenerPos, const glm::vec3& listenerRight, bool haveListener);
    void Halt(Voice& v);
    void CloseDevice();

    bool deviceOpen_ = false;
    bool shutDown_ = false;
    std::string driver_;
    std::vector<Voice> voices_;
    std::vector<uint32_t> channelOwner_;  // serial of the voice each mixer channel plays
    uint32_t nextSerial_ = 1;
    std::unordered_map<uint64_t, Mix_Chunk*> chunks_;
    std::vector<Ref<AudioListener>> listeners_;
    Limiter limiter_;  // runs on the audio device's thread only
    static inline float master_ = 1.0f;
    static inline AudioSystem* live_ = nullptr;  // the one with the device, for ForgetClip
};

}  // namespace engine
