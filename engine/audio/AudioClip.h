// A sound the game can play: 16-bit PCM kept in memory, read from a WAV or Ogg Vorbis file of the
// content directory or made by the synthesiser at start-up. Clips are shared assets; the mixer
// gets its own converted copy when a device is open.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

class AudioClip : public Asset {
public:
    AudioClip() = default;
    // Interleaved samples; `channels` is 1 (mono) or 2 (stereo).
    AudioClip(std::vector<int16_t> samples, int frequency, int channels);
    ~AudioClip() override;

    // A mono clip of `frames` samples made by `make` the first time they are needed (from any
    // thread): for sounds a run without an audio device would make and never play.
    static std::shared_ptr<AudioClip> Deferred(size_t frames, int frequency, std::function<std::vector<int16_t>()> make);

    int Frequency() const { return frequency_; }
    int Channels() const { return channels_; }
    size_t SampleFrames() const {
        if (make_) return frames_;
        return channels_ > 0 ? samples_.size() / size_t(channels_) : 0;
    }
    float Length() const { return frequency_ > 0 ? float(SampleFrames()) / float(frequency_) : 0.0f; }
    const std::vector<int16_t>& Samples() const {
        if (make_) std::call_once(*made_, [this] { samples_ = (*make_)(); });
        return samples_;
    }
    // Largest absolute sample, 0..1.
    float Peak() const;

    // Reads a .wav (any format SDL understands) or .ogg file. Null with `error` naming the file.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& fullPath, std::string& error);
    static std::shared_ptr<AudioClip> LoadMemory(const uint8_t* data, size_t size, const std::string& nameForErrors,
                                                 std::string& error);

    // A complete RIFF/WAVE file of this clip (16-bit PCM).
    std::vector<uint8_t> EncodeWav() const;
    bool WriteWav(const std::string& path, std::string* error = nullptr) const;

private:
    mutable std::vector<int16_t> samples_;
    std::shared_ptr<const std::function<std::vector<int16_t>()>> make_;  // set for a deferred clip
    std::unique_ptr<std::once_flag> made_;
    size_t frames_ = 0;
    int frequency_ = 44100;
    int channels_ = 1;
};

}  // namespace engine
