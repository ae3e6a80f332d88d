#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

Limiter::Limiter(int sampleRate, float releaseSeconds)
    : release_(1.0f - std::exp(-1.0f / (std::max(releaseSeconds, 1e-3f) * float(std::max(sampleRate, 1))))) {}

void Limiter::Process(int16_t* samples, size_t frames, int channels) {
    if (!samples || channels <= 0) return;
    constexpr float kFull = 32767.0f;
    const float ceiling = kCeiling * kFull;
    for (size_t f = 0; f < frames; ++f) {
        int16_t* frame = samples + f * size_t(channels);
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(float(frame[c]) * kMakeUp));
        // The gain that keeps this frame under the ceiling; a lower one is taken at once, a higher
        // one is approached slowly so the level does not pump.
        const float needed = peak > ceiling ? ceiling / peak : 1.0f;
        if (needed < gain_) gain_ = needed;
        else gain_ += (needed - gain_) * release_;
        for (int c = 0; c < channels; ++c) {
            const float v = std::clamp(float(frame[c]) * kMakeUp * gain_, -ceiling, ceiling);
            frame[c] = int16_t(std::lround(v));
        }
    }
}

}  // namespace engine
