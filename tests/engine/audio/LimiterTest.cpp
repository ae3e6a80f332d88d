// The end of the mix: overlapping sounds never clip, a lone sound keeps its level and the level
// comes back after a loud moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/Limiter.h"

namespace {

using engine::Limiter;

// Stereo frames of `voices` sines of amplitude `level` (of full scale) mixed as the device mixer
// does: each voice at the headroom level, summed with saturation.
std::vector<int16_t> Mix(int voices, float level, int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    for (int f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int v = 0; v < voices; ++v) sum += level * Limiter::kVoiceHeadroom * std::sin(float(f) * (0.03f + 0.011f * float(v)));
        int16_t s = int16_t(std::clamp(std::lround(sum * 32767.0f), -32768L, 32767L));
        out[size_t(f) * 2] = out[size_t(f) * 2 + 1] = s;
    }
    return out;
}

int Peak(const std::vector<int16_t>& s) {
    int p = 0;
    for (int16_t v : s) p = std::max(p, std::abs(int(v)));
    return p;
}

TEST(Limiter, OverlappingLoudSoundsNeverReachFullScale) {
    for (int voices : {2, 3, 4}) {
        SCOPED_TRACE(voices);
        std::vector<int16_t> s = Mix(voices, 1.0f, 44100);
        Limiter lim;
        lim.Process(s.data(), s.size() / 2, 2);
        EXPECT_LE(Peak(s), int(Limiter::kCeiling * 32767.0f) + 1);
        EXPECT_GT(Peak(s), int(0.8f * 32767.0f)) << "still loud";
    }
}

TEST(Limiter, ALoneSoundKeepsItsLevelAndTheGainRecoversAfterABurst) {
    std::vector<int16_t> quiet = Mix(1, 0.4f, 4410);
    const int before = Peak(quiet);
    Limiter lim;
    lim.Process(quiet.data(), quiet.size() / 2, 2);
    EXPECT_NEAR(Peak(quiet), before * Limiter::kMakeUp, 2.0) << "only the make-up gain, no limiting";
    EXPECT_FLOAT_EQ(lim.Gain(), 1.0f);

    std::vector<int16_t> loud = Mix(4, 1.0f, 4410);
    lim.Process(loud.data(), loud.size() / 2, 2);
    EXPECT_LT(lim.Gain(), 0.7f);
    std::vector<int16_t> after = Mix(1, 0.4f, 44100 / 2);
    lim.Process(after.data(), after.size() / 2, 2);
    EXPECT_GT(lim.Gain(), 0.95f) << "back within half a second";
}

}  // namespace
