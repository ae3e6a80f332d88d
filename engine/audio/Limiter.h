// The last stage of the mix: every voice is mixed with headroom (at a fraction of its level, so
// sounds that overlap sum without hitting full scale), then this brings the level back up and
// holds the peaks under a ceiling. Peaks are caught at once and let go over a release time, so
// the output never clips whatever plays together, and a lone sound passes at its level.
#pragma once
#include <cstddef>
#include <cstdint>

namespace engine {

class Limiter {
public:
    // Level each voice is mixed at (before this stage), and the gain this stage gives back.
    static constexpr float kVoiceHeadroom = 0.5f;
    static constexpr float kMakeUp = 1.7f;
    static constexpr float kCeiling = 0.89f;  // of full scale (about −1 dB)

    explicit Limiter(int sampleRate = 44100, float releaseSeconds = 0.08f);
    // Processes interleaved signed 16-bit frames in place.
    void Process(int16_t* samples, size_t frames, int channels);
    float Gain() const { return gain_; }

private:
    float release_;     // per-frame step of the gain back towards 1
    float gain_ = 1.0f;
};

}  // namespace engine
