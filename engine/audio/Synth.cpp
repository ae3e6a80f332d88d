#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRate = float(Synth::kSampleRate);

// Deterministic white noise in -1..1.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    float operator()() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) / 2147483648.0f - 1.0f;
    }
    float Uniform(float a, float b) { return a + (b - a) * (0.5f * ((*this)() + 1.0f)); }
};

// State-variable filter: low, band and high outputs of one input; cutoff may move per sample.
struct Svf {
    float low = 0, band = 0;
    float q = 0.7f;
    float high = 0;
    void Run(float in, float cutoff) {
        float f = 2.0f * std::sin(kPi * std::min(cutoff, kRate * 0.2f) / kRate);
        high = in - low - band / q;
        band += f * high;
        low += f * band;
    }
};

// Percussive envelope: linear attack, exponential decay with time constant `decay`.
float Perc(float t, float attack, float decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A smooth hump that starts and ends at zero.
float Hump(float t, float length) {
    if (t <= 0 || t >= length) return 0;
    float s = std::sin(kPi * t / length);
    return s * s;
}

uint32_t Seed(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

using Voice = std::function<float(float t)>;

// Renders `seconds` of a voice, fades the last few milliseconds so no clip ends in a click, and
// scales the peak to `peak`.
std::vector<int16_t> RenderPcm(float seconds, float peak, const Voice& voice);

std::shared_ptr<AudioClip> Render(float seconds, float peak, const Voice& voice) {
    const size_t n = size_t(seconds * kRate);
    // Nobody hears a run without an audio device (headless, tests): its clips are made only if
    // something reads their samples, not at every level load that names them.
    if (!AudioSystem::AnyDeviceOpen()) return AudioClip::Deferred(n, Synth::kSampleRate, [seconds, peak, voice] { return RenderPcm(seconds, peak, voice); });
    return std::make_shared<AudioClip>(RenderPcm(seconds, peak, voice), Synth::kSampleRate, 1);
}

std::vector<int16_t> RenderPcm(float seconds, float peak, const Voice& voice) {
    size_t n = size_t(seconds * kRate);
    std::vector<float> buf(n);
    for (size_t i = 0; i < n; ++i) buf[i] = voice(float(i) / kRate);
    size_t fade = std::min(n, size_t(0.006f * kRate));
    for (size_t i = 0; i < fade; ++i) buf[n - 1 - i] *= float(i) / float(fade);
    float maxAbs = 0;
    for (float v : buf) maxAbs = std::max(maxAbs, std::abs(v));
    float k = maxAbs > 1e-6f ? peak / maxAbs : 0.0f;
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i) pcm[i] = int16_t(std::lround(std::clamp(buf[i] * k, -1.0f, 1.0f) * 32767.0f));
    return pcm;
}

// A sine oscillator whose frequency may change per sample without jumps in phase.
struct Osc {
    float phase = 0;
    float Sine(float hz) {
        phase += 2.0f * kPi * hz / kRate;
        if (phase > 2.0f * kPi) phase -= 2.0f * kPi;
        return std::sin(phase);
    }
};

std::shared_ptr<AudioClip> Click() {
    // A soft wooden tick: a short high partial over a lower body and a breath of noise.
    Noise noise(Seed("click"));
    Svf bp;
    bp.q = 1.5f;
    return Render(0.06f, 0.5f, [=](float t) mutable {
        float body = std::sin(2 * kPi * 1250.0f * t) * Perc(t, 0.0008f, 0.010f);
        float tick = std::sin(2 * kPi * 2900.0f * t) * Perc(t, 0.0004f, 0.004f) * 0.6f;
        bp.Run(noise(), 3800.0f);
        return body + tick + bp.band * Perc(t, 0.0003f, 0.003f) * 0.4f;
    });
}

std::shared_ptr<AudioClip> Pop() {
    // A bubble: the pitch glides up fast while the level falls.
    Osc o;
    return Render(0.14f, 0.65f, [=](float t) mutable {
        float hz = 260.0f * std::pow(4.0f, std::min(t / 0.05f, 1.0f));
        return o.Sine(hz) * Perc(t, 0.002f, 0.035f);
    });
}

std::shared_ptr<AudioClip> Whoosh() {
    // Air moving past: noise through a band that sweeps up and back down under a smooth swell.
    Noise noise(Seed("whoosh"));
    Svf a, b;
    a.q = b.q = 1.2f;
    const float len = 0.45f;
    return Render(len, 0.6f, [=](float t) mutable {
        float x = t / len;
        float centre = 350.0f + 2200.0f * std::sin(kPi * std::pow(x, 0.8f));
        float in = noise();
        a.Run(in, centre);
        b.Run(a.band, centre);
        return b.band * Hump(t, len);
    });
}

std::shared_ptr<AudioClip> TapePull() {
    // Tape peeling off the roll: bright noise gated by irregular stick-slip bursts.
    Noise noise(Seed("tape_pull"));
    Noise jitter(Seed("tape_pull/jitter"));
    Svf hp, bp;
    bp.q = 0.9f;
    float nextBurst = 0.0f, burstStart = -1.0f, burstLevel = 0.0f;
    const float len = 0.32f;
    return Render(len, 0.5f, [=](float t) mutable {
        if (t >= nextBurst) {
            burstStart = t;
            burstLevel = jitter.Uniform(0.35f, 1.0f);
            nextBurst = t + jitter.Uniform(0.003f, 0.009f);  // about 110 to 330 slips a second
        }
        float gate = burstLevel * std::exp(-(t - burstStart) / 0.0015f);
        hp.Run(noise(), 1800.0f);
        bp.Run(hp.high, 3200.0f);
        float env = std::min(t / 0.02f, 1.0f) * std::min((len - t) / 0.08f, 1.0f);
        return (bp.band * 0.8f + hp.high * 0.2f) * (0.15f + gate) * env;
    });
}

std::shared_ptr<AudioClip> Snap() {
    // A strip slapping onto something: a crisp noise crack over a short low knock.
    Noise noise(Seed("snap"));
    Svf hp;
    Osc o;
    return Render(0.16f, 0.7f, [=](float t) mutable {
        hp.Run(noise(), 2500.0f);
        float crack = hp.high * Perc(t, 0.0005f, 0.012f);
        float knock = o.Sine(210.0f - 90.0f * std::min(t / 0.06f, 1.0f)) * Perc(t, 0.001f, 0.035f) * 0.8f;
        return crack + knock;
    });
}

std::shared_ptr<AudioClip> Crackle() {
    // Electric tape: random sparks over a faint mains buzz that flickers.
    Noise noise(Seed("crackle"));
    Noise spark(Seed("crackle/sparks"));
    Svf hp, buzzLp;
    float nextSpark = 0.0f, sparkStart = -1.0f, sparkLevel = 0.0f;
    const float len = 0.5f;
    return Render(len, 0.55f, [=](float t) mutable {
        if (t >= nextSpark) {
            sparkStart = t;
            sparkLevel = spark.Uniform(0.2f, 1.0f);
            nextSpark = t - std::log(std::max(spark.Uniform(0.0f, 1.0f), 1e-4f)) / 70.0f;  // ~70 sparks a second
        }
        hp.Run(noise(), 3000.0f);
        float sparks = hp.high * sparkLevel * std::exp(-(t - sparkStart) / 0.002f);
        float saw = 2.0f * (t * 100.0f - std::floor(t * 100.0f)) - 1.0f;
        buzzLp.Run(saw, 900.0f);
        float flicker = 0.6f + 0.4f * std::sin(2 * kPi * 13.0f * t);
        float env = std::min(t / 0.01f, 1.0f) * std::min((len - t) / 0.1f, 1.0f);
        return (sparks + buzzLp.low * 0.18f * flicker) * env;
    });
}

std::shared_ptr<AudioClip> Footstep() {
    // A soft step on a hard floor: a muffled scuff and a low thud.
    Noise noise(Seed("footstep"));
    Svf lp;
    Osc o;
    return Render(0.14f, 0.45f, [=](float t) mutable {
        lp.Run(noise(), 700.0f);
        float scuff = lp.low * Perc(t, 0.003f, 0.03f);
        float thud = o.Sine(95.0f - 30.0f * std::min(t / 0.08f, 1.0f)) * Perc(t, 0.002f, 0.04f) * 0.7f;
        return scuff + thud;
    });
}

// A bell-like note: a few partials, the higher ones dying sooner.
float Bell(float t, float hz, float decay) {
    if (t < 0) return 0;
    float a = std::min(t / 0.002f, 1.0f);
    return a * (std::sin(2 * kPi * hz * t) * std::exp(-t / decay) + 0.35f * std::sin(2 * kPi * 2.0f * hz * t) * std::exp(-t / (decay * 0.5f)) +
                0.12f * std::sin(2 * kPi * 3.0f * hz * t) * std::exp(-t / (decay * 0.3f)));
}

std::shared_ptr<AudioClip> Coin() {
    // The classic two-note pick-up chime, B5 then E6.
    return Render(0.5f, 0.55f, [](float t) {
        float first = t < 0.075f ? Bell(t, 987.77f, 0.12f) * std::min((0.075f - t) / 0.01f, 1.0f) : 0.0f;
        return first + Bell(t - 0.07f, 1318.51f, 0.16f);
    });
}

std::shared_ptr<AudioClip> Thump() {
    // A heavy body landing: a falling low sine with a dull attack.
    Noise noise(Seed("thump"));
    Svf lp;
    Osc o;
    return Render(0.32f, 0.8f, [=](float t) mutable {
        float hz = 45.0f + 50.0f * std::exp(-t / 0.05f);
        lp.Run(noise(), 400.0f);
        return o.Sine(hz) * Perc(t, 0.003f, 0.09f) + lp.low * Perc(t, 0.001f, 0.015f) * 0.8f;
    });
}

// A soft brass-like tone: odd and even harmonics falling off, with a gentle attack and vibrato.
float Brass(float t, float hz, float length, float vibrato) {
    if (t < 0 || t > length) return 0;
    float env = std::min(t / 0.015f, 1.0f) * std::min((length - t) / 0.05f, 1.0f) * (0.75f + 0.25f * std::exp(-t / 0.08f));
    float f = hz * (1.0f + vibrato * 0.004f * std::sin(2 * kPi * 5.5f * t) * std::min(t / 0.2f, 1.0f));
    float v = 0;
    for (int h = 1; h <= 6; ++h) v += std::sin(2 * kPi * f * float(h) * t) / float(h * h) * (h == 1 ? 1.0f : 0.8f);
    return v * env;
}

std::shared_ptr<AudioClip> Fanfare() {
    // A short victory call: C5, E5, G5, then a held C major chord with C6 on top.
    const float c5 = 523.25f, e5 = 659.25f, g5 = 783.99f, c6 = 1046.5f;
    return Render(1.35f, 0.7f, [=](float t) {
        float v = Brass(t, c5, 0.16f, 0) + Brass(t - 0.13f, e5, 0.16f, 0) + Brass(t - 0.26f, g5, 0.16f, 0);
        float held = 0.9f;
        float ts = t - 0.40f;
        v += 0.8f * (Brass(ts, c6, held, 1) + 0.6f * Brass(ts, g5, held, 1) + 0.5f * Brass(ts, e5, held, 1) + 0.5f * Brass(ts, c5, held, 1));
        return v;
    });
}

// ---- tape voices: a pull ladder that climbs with the drag, a flapping throw, a sticky slap, and
// the electric tape's spark-up ----

// One rung of the pull ladder: a short rip of tape coming off the roll. Higher rungs slip faster
// and brighter, so a steady drag is heard as a rising zip; each rung is short so the ladder keeps
// up with the finger.
std::shared_ptr<AudioClip> TapePullStep(int step) {
    const std::string name = "tape_pull_" + std::to_string(step);
    Noise noise(Seed(name));
    Noise jitter(Seed(name + "/jitter"));
    Svf hp, bp;
    bp.q = 1.6f;
    const float rise = std::pow(1.18f, float(step - 1));  // about a whole tone per rung
    const float slipRate = 140.0f * rise, centre = 2000.0f * rise;
    Osc tone;
    float nextSlip = 0.0f, slipStart = -1.0f, slipLevel = 0.0f;
    const float len = 0.15f;
    return Render(len, 0.55f, [=](float t) mutable {
        if (t >= nextSlip) {
            slipStart = t;
            slipLevel = jitter.Uniform(0.4f, 1.0f);
            nextSlip = t + jitter.Uniform(0.6f, 1.4f) / slipRate;
        }
        float gate = slipLevel * std::exp(-(t - slipStart) / 0.0012f);
        hp.Run(noise(), 1200.0f * rise);
        bp.Run(hp.high, centre);
        // The adhesive's squeal carries the ladder's pitch.
        float squeal = tone.Sine(900.0f * rise) * 0.3f * (0.5f + gate);
        float env = std::min(t / 0.008f, 1.0f) * std::min((len - t) / 0.05f, 1.0f);
        return ((bp.band * 0.95f + hp.high * 0.05f) * (0.2f + gate) + squeal) * env;
    });
}
template <int Step>
std::shared_ptr<AudioClip> TapePullRung() { return TapePullStep(Step); }

std::shared_ptr<AudioClip> TapeThrow() {
    // A strip leaving the gun: a swift rising whoosh with the loose tape flapping in it.
    Noise noise(Seed("tape_throw"));
    Svf a, b;
    a.q = b.q = 1.4f;
    const float len = 0.34f;
    return Render(len, 0.6f, [=](float t) mutable {
        float x = t / len;
        float centre = 500.0f + 2600.0f * std::sin(kPi * 0.5f * std::min(x * 1.6f, 1.0f)) * (1.0f - 0.5f * x);
        a.Run(noise(), centre);
        b.Run(a.band, centre);
        float flap = 0.55f + 0.45f * std::sin(2 * kPi * (28.0f + 20.0f * x) * t);
        return b.band * flap * Hump(t, len) * (1.0f - 0.4f * x);
    });
}

std::shared_ptr<AudioClip> TapeSnap() {
    // Tape slapping onto a body: a soft, wet knock and the glue crackling as the strip settles.
    Noise noise(Seed("tape_snap"));
    Noise crackle(Seed("tape_snap/crackle"));
    Svf lp, hp;
    Osc o;
    float next = 0.004f, start = -1.0f, level = 0.0f;
    return Render(0.22f, 0.7f, [=](float t) mutable {
        lp.Run(noise(), 1100.0f);
        float slap = lp.low * Perc(t, 0.0006f, 0.018f) * 1.4f;
        float knock = o.Sine(160.0f - 60.0f * std::min(t / 0.05f, 1.0f)) * Perc(t, 0.001f, 0.03f) * 0.7f;
        if (t >= next) {
            start = t;
            level = crackle.Uniform(0.2f, 1.0f) * std::exp(-t / 0.07f);
            next = t + crackle.Uniform(0.002f, 0.012f);
        }
        hp.Run(noise(), 3500.0f);
        float glue = hp.high * level * std::exp(-(t - start) / 0.0008f) * 0.8f;
        return slap + knock + glue;
    });
}

std::shared_ptr<AudioClip> ElectricStart() {
    // Electric tape charging up: a buzz that climbs in pitch under a thickening shower of sparks.
    Noise noise(Seed("electric_start"));
    Noise spark(Seed("electric_start/sparks"));
    Svf hp, buzzLp;
    float phase = 0.0f, nextSpark = 0.0f, sparkStart = -1.0f, sparkLevel = 0.0f;
    const float len = 0.7f;
    return Render(len, 0.6f, [=](float t) mutable {
        float x = t / len;
        float hz = 70.0f + 160.0f * x * x;
        phase += hz / kRate;
        phase -= std::floor(phase);
        buzzLp.Run(2.0f * phase - 1.0f, 600.0f + 1800.0f * x);
        if (t >= nextSpark) {
            sparkStart = t;
            sparkLevel = spark.Uniform(0.3f, 1.0f);
            float rate = 15.0f + 120.0f * x;
            nextSpark = t - std::log(std::max(spark.Uniform(0.0f, 1.0f), 1e-4f)) / rate;
        }
        hp.Run(noise(), 3200.0f);
        float sparks = hp.high * sparkLevel * std::exp(-(t - sparkStart) / 0.0025f);
        float env = std::min(t / 0.05f, 1.0f) * std::min((len - t) / 0.12f, 1.0f);
        return (buzzLp.low * 0.35f * (0.4f + 0.6f * x) + sparks) * env;
    });
}

std::shared_ptr<AudioClip> Zap() {
    // One sharp discharge for the crackling loop: a snap of noise and a falling buzz.
    Noise noise(Seed("zap"));
    Svf hp, lp;
    float phase = 0.0f;
    const float len = 0.3f;
    return Render(len, 0.6f, [=](float t) mutable {
        float hz = 90.0f + 400.0f * std::exp(-t / 0.04f);
        phase += hz / kRate;
        phase -= std::floor(phase);
        lp.Run(2.0f * phase - 1.0f, 1500.0f);
        hp.Run(noise(), 2800.0f);
        float crack = hp.high * Perc(t, 0.0005f, 0.02f);
        float flutter = 0.5f + 0.5f * std::sin(2 * kPi * 37.0f * t);
        float buzz = lp.low * 0.5f * Perc(t, 0.002f, 0.09f) * flutter;
        return (crack + buzz) * std::min((len - t) / 0.05f, 1.0f);
    });
}


// ---- prop voices: a balloon's pop and its stretchy inflation, a barrel's blast, wood taking a hit
// and splintering apart, and the low grind of a heavy door or platform on the move ----

std::shared_ptr<AudioClip> BalloonPop() {
    // A sharp crack of air: a bright noise burst with a short low thud under it.
    Noise noise(Seed("balloon_pop"));
    Svf hp, lp;
    Osc o;
    return Render(0.22f, 0.85f, [=](float t) mutable {
        float n = noise();
        hp.Run(n, 2500.0f);
        lp.Run(n, 700.0f);
        float crack = hp.high * Perc(t, 0.0004f, 0.012f);
        float body = lp.low * Perc(t, 0.001f, 0.04f) * 1.5f;
        float thud = o.Sine(140.0f - 60.0f * std::min(t / 0.08f, 1.0f)) * Perc(t, 0.001f, 0.05f) * 0.6f;
        return crack + body + thud;
    });
}

std::shared_ptr<AudioClip> Inflate() {
    // Air rushing into rubber: breathy noise whose band climbs as the balloon swells, with a faint
    // rubbery squeak on top.
    Noise noise(Seed("inflate"));
    Svf bp;
    bp.q = 2.0f;
    Osc o;
    const float len = 0.7f;
    return Render(len, 0.5f, [=](float t) mutable {
        float k = t / len;
        bp.Run(noise(), 500.0f + 1800.0f * k);
        float squeak = o.Sine(600.0f + 500.0f * k + 30.0f * std::sin(2 * kPi * 9.0f * t)) * 0.15f;
        return (bp.band * 1.2f + squeak) * Hump(t, len);
    });
}

std::shared_ptr<AudioClip> Explosion() {
    // A blast: a hard crack, a deep falling boom and a long rumble of low noise that dies away.
    Noise noise(Seed("explosion"));
    Svf lp, lp2, hp;
    Osc o;
    return Render(1.4f, 0.85f, [=](float t) mutable {
        float n = noise();
        hp.Run(n, 1800.0f);
        lp.Run(n, 260.0f + 900.0f * std::exp(-t / 0.1f));
        lp2.Run(lp.low, 180.0f);
        float crack = hp.high * Perc(t, 0.0005f, 0.03f) * 0.7f;
        float boom = o.Sine(38.0f + 70.0f * std::exp(-t / 0.12f)) * Perc(t, 0.004f, 0.35f);
        float rumble = lp2.low * Perc(t, 0.01f, 0.45f) * 2.5f;
        return crack + boom + rumble;
    });
}

std::shared_ptr<AudioClip> WoodHit() {
    // A knock on a plank: two hollow partials and a short creak of noise.
    Noise noise(Seed("wood_hit"));
    Svf bp;
    bp.q = 3.0f;
    return Render(0.25f, 0.7f, [=](float t) mutable {
        float knock = std::sin(2 * kPi * 210.0f * t) * Perc(t, 0.001f, 0.04f) + std::sin(2 * kPi * 530.0f * t) * Perc(t, 0.001f, 0.02f) * 0.5f;
        bp.Run(noise(), 1200.0f);
        return knock + bp.band * Perc(t, 0.001f, 0.03f) * 0.8f;
    });
}

std::shared_ptr<AudioClip> WoodBreak() {
    // Splintering: a crack, then a run of small knocks as the pieces come apart.
    Noise noise(Seed("wood_break"));
    Svf bp, hp;
    bp.q = 2.5f;
    return Render(0.6f, 0.85f, [=](float t) mutable {
        float n = noise();
        hp.Run(n, 3000.0f);
        bp.Run(n, 900.0f);
        float crack = hp.high * Perc(t, 0.0005f, 0.02f);
        float knocks = 0;
        const float at[] = {0.0f, 0.05f, 0.11f, 0.16f, 0.24f, 0.33f};
        const float hz[] = {180.0f, 260.0f, 150.0f, 320.0f, 210.0f, 170.0f};
        for (int i = 0; i < 6; ++i) knocks += std::sin(2 * kPi * hz[i] * (t - at[i])) * Perc(t - at[i], 0.001f, 0.035f) * (1.0f - 0.1f * float(i));
        return crack + knocks + bp.band * Perc(t, 0.002f, 0.12f);
    });
}

std::shared_ptr<AudioClip> Rumble() {
    // A heavy slab grinding along: low filtered noise with a slow wobble, swelling in and out.
    Noise noise(Seed("rumble"));
    Svf lp;
    Osc o;
    const float len = 1.0f;
    return Render(len, 0.6f, [=](float t) mutable {
        lp.Run(noise(), 220.0f);
        float wob = 0.7f + 0.3f * std::sin(2 * kPi * 7.0f * t);
        return (lp.low * 3.0f * wob + o.Sine(55.0f) * 0.3f) * Hump(t, len);
    });
}

// ---- enemy voices: a glottal buzz shaped by three vowel formants, with breath; the pitch contour
// and vowel make the shout, the grunts and the dying cry ----

// One vowel: formant centres and levels (the first is the loudest).
struct Vowel {
    float f1, f2, f3;
};

struct VoiceSpec {
    float length;
    float peak;
    std::function<float(float x)> pitch;  // Hz over x = t / length
    Vowel from, to;                      // the vowel glides from one to the other
    float breath;                        // share of aspiration noise
    float attack, release;               // seconds
    float roughness;                     // pitch jitter, 0..1 (a strained throat)
};

std::shared_ptr<AudioClip> Vocal(const std::string& name, const VoiceSpec& v) {
    Noise noise(Seed(name));
    Noise jitter(Seed(name + "/jitter"));
    Svf f1, f2, f3, breathBp;
    f1.q = 6.0f;
    f2.q = 8.0f;
    f3.q = 10.0f;
    breathBp.q = 1.2f;
    float phase = 0.0f, wobble = 0.0f;
    return Render(v.length, v.peak, [=](float t) mutable {
        const float x = std::clamp(t / v.length, 0.0f, 1.0f);
        wobble += (jitter() * 0.5f - wobble) * 0.02f;
        const float hz = v.pitch(x) * (1.0f + v.roughness * 0.06f * wobble);
        phase += hz / kRate;
        phase -= std::floor(phase);
        // A glottal pulse: a falling ramp with a soft corner, rich in harmonics.
        const float pulse = 1.0f - 2.0f * phase;
        const float glottal = pulse * pulse * pulse;
        const float k = x * x * (3.0f - 2.0f * x);
        f1.Run(glottal, v.from.f1 + (v.to.f1 - v.from.f1) * k);
        f2.Run(glottal, v.from.f2 + (v.to.f2 - v.from.f2) * k);
        f3.Run(glottal, v.from.f3 + (v.to.f3 - v.from.f3) * k);
        breathBp.Run(noise(), 1800.0f);
        const float voiced = f1.band * 1.0f + f2.band * 0.55f + f3.band * 0.25f;
        const float env = std::min(t / v.attack, 1.0f) * std::min(std::max(v.length - t, 0.0f) / v.release, 1.0f);
        return (voiced * (1.0f - v.breath) + breathBp.band * v.breath * 1.5f) * env;
    });
}

const Vowel kAh{750, 1200, 2500}, kEh{550, 1750, 2500}, kUh{600, 1000, 2400}, kOh{500, 850, 2400}, kAr{700, 1150, 1700},
    kHm{300, 900, 2200};

std::shared_ptr<AudioClip> EnemyAnger1() {
    // "Hey!": a sharp rise into an open vowel, held and cut.
    return Vocal("enemy_anger_1", {0.55f, 0.8f, [](float x) { return 170.0f + 90.0f * std::min(x / 0.25f, 1.0f) - 40.0f * std::max(x - 0.6f, 0.0f); },
                                   kEh, kAh, 0.15f, 0.02f, 0.12f, 0.6f});
}
std::shared_ptr<AudioClip> EnemyAnger2() {
    // "Oi-yah!": a lower bark that swells and falls away.
    return Vocal("enemy_anger_2", {0.6f, 0.8f, [](float x) { return 150.0f + 70.0f * std::sin(kPi * std::min(x * 1.4f, 1.0f)); }, kOh,
                                   kAh, 0.18f, 0.03f, 0.15f, 0.8f});
}
std::shared_ptr<AudioClip> EnemyGrunt(const char* name, float base, float length, Vowel vowel) {
    // A strained "hngh": short, low, pushed out against the tape.
    return Vocal(name, {length, 0.7f, [base](float x) { return base * (1.0f + 0.12f * std::sin(kPi * x)) * (1.0f - 0.1f * x); }, kHm, vowel,
                        0.3f, 0.015f, 0.06f, 1.0f});
}
std::shared_ptr<AudioClip> EnemyGrunt1() { return EnemyGrunt("enemy_grunt_1", 115.0f, 0.28f, kUh); }
std::shared_ptr<AudioClip> EnemyGrunt2() { return EnemyGrunt("enemy_grunt_2", 128.0f, 0.22f, kAh); }
std::shared_ptr<AudioClip> EnemyGrunt3() { return EnemyGrunt("enemy_grunt_3", 104.0f, 0.34f, kOh); }
std::shared_ptr<AudioClip> EnemyHit() {
    // "Oof!" against a wall: a short winded vowel over a body thud.
    auto oof = Vocal("enemy_hit", {0.25f, 1.0f, [](float x) { return 190.0f - 60.0f * x; }, kUh, kOh, 0.35f, 0.005f, 0.08f, 0.5f});
    Osc o;
    Noise noise(Seed("enemy_hit/thud"));
    Svf lp;
    return Render(0.28f, 0.75f, [=](float t) mutable {
        const std::vector<int16_t>& voice = oof->Samples();
        const size_t i = size_t(t * kRate);
        const float v = i < voice.size() ? float(voice[i]) / 32767.0f : 0.0f;
        lp.Run(noise(), 500.0f);
        const float thud = o.Sine(80.0f - 25.0f * std::min(t / 0.06f, 1.0f)) * Perc(t, 0.002f, 0.05f) + lp.low * Perc(t, 0.001f, 0.02f);
        return v * 0.7f + thud * 0.8f;
    });
}
std::shared_ptr<AudioClip> EnemyDeath1() {
    // "Aaargh": a long cry that rises, cracks and sinks as the body goes limp.
    return Vocal("enemy_death_1", {0.95f, 0.8f, [](float x) { return 210.0f + 60.0f * std::sin(kPi * std::min(x * 2.5f, 1.0f)) - 110.0f * x * x; },
                                   kAh, kAr, 0.2f, 0.03f, 0.35f, 1.0f});
}
std::shared_ptr<AudioClip> EnemyDeath2() {
    // "Nooo...": a falling moan.
    return Vocal("enemy_death_2", {0.9f, 0.8f, [](float x) { return 190.0f - 85.0f * x; }, kUh, kOh, 0.22f, 0.05f, 0.4f, 0.7f});
}

std::shared_ptr<AudioClip> Confetti() {
    // Party poppers: a bright crack, then a shower of paper rustle and little tinkles.
    Noise noise(Seed("confetti"));
    Noise sparkle(Seed("confetti/sparkle"));
    Svf hp, bp;
    bp.q = 2.0f;
    Osc a, b;
    float nextTink = 0.05f, tinkStart = -1.0f, tinkHz = 2000.0f;
    const float len = 1.1f;
    return Render(len, 0.65f, [=](float t) mutable {
        hp.Run(noise(), 2200.0f);
        const float crack = hp.high * Perc(t, 0.0005f, 0.02f) * 1.5f + a.Sine(140.0f) * Perc(t, 0.001f, 0.03f) * 0.6f;
        bp.Run(noise(), 5000.0f);
        const float rustle = bp.band * Hump(t - 0.02f, len - 0.02f) * 0.35f;
        if (t >= nextTink) {
            tinkStart = t;
            tinkHz = sparkle.Uniform(2200.0f, 4200.0f);
            nextTink = t + sparkle.Uniform(0.03f, 0.12f) * (1.0f + t);
        }
        const float tink = b.Sine(tinkHz) * Perc(t - tinkStart, 0.001f, 0.04f) * 0.25f * std::exp(-t / 0.6f);
        return crack + rustle + tink;
    });
}

// ---- rescue machines and the people they threaten ----

std::shared_ptr<AudioClip> SawLoop() {
    // A chainsaw blade at speed: a buzzing two-stroke motor under the whine of the teeth. One
    // second that loops: every partial completes whole cycles in it.
    Noise noise(Seed("saw"));
    Svf bp;
    bp.q = 3.0f;
    return Render(1.0f, 0.55f, [=](float t) mutable {
        float motor = 0.0f;
        for (int h = 1; h <= 6; ++h) motor += std::sin(2 * kPi * 55.0f * float(h) * t) / float(h);
        float chop = 0.6f + 0.4f * std::sin(2 * kPi * 22.0f * t);
        bp.Run(noise(), 2400.0f);
        float whine = std::sin(2 * kPi * 880.0f * t) * 0.25f + std::sin(2 * kPi * 1320.0f * t) * 0.12f;
        return motor * 0.5f * chop + whine + bp.band * 0.5f;
    });
}

std::shared_ptr<AudioClip> HydraulicLoop() {
    // A hydraulic press straining: a deep pump hum with a pulsing hiss of oil under pressure.
    Noise noise(Seed("hydraulic"));
    Svf lp, hp;
    return Render(1.0f, 0.5f, [=](float t) mutable {
        float hum = std::sin(2 * kPi * 50.0f * t) + 0.5f * std::sin(2 * kPi * 100.0f * t) + 0.25f * std::sin(2 * kPi * 150.0f * t);
        float pump = 0.7f + 0.3f * std::sin(2 * kPi * 4.0f * t);
        float n = noise();
        lp.Run(n, 300.0f);
        hp.Run(n, 4000.0f);
        return hum * 0.35f * pump + lp.low * 0.8f + hp.high * 0.12f * (0.5f + 0.5f * std::sin(2 * kPi * 2.0f * t));
    });
}

std::shared_ptr<AudioClip> CoilLoop() {
    // An electric coil arcing: mains buzz with a crackle of sparks at random moments.
    Noise noise(Seed("coil_hum"));
    Noise spark(Seed("coil_hum/sparks"));
    Svf hp;
    float next = 0.02f, start = -1.0f, level = 0.0f;
    return Render(1.0f, 0.55f, [=](float t) mutable {
        float buzz = 0.0f;
        for (int h = 1; h <= 8; h += 1) buzz += std::sin(2 * kPi * 100.0f * float(h) * t) / float(h * h) * (h % 2 ? 1.0f : 0.5f);
        if (t >= next) {
            start = t;
            level = spark.Uniform(0.2f, 1.0f);
            next = t + spark.Uniform(0.02f, 0.12f);
        }
        hp.Run(noise(), 3000.0f);
        float crack = hp.high * level * std::exp(-(t - start) / 0.004f);
        return buzz * 0.4f + crack;
    });
}

std::shared_ptr<AudioClip> Clank() {
    // A strip yanking on a machine: a heavy metal knock with a short ring.
    Noise noise(Seed("clank"));
    Svf bp;
    bp.q = 4.0f;
    return Render(0.45f, 0.7f, [=](float t) mutable {
        float ring = (std::sin(2 * kPi * 420.0f * t) + 0.6f * std::sin(2 * kPi * 1130.0f * t) + 0.3f * std::sin(2 * kPi * 2210.0f * t)) *
                     Perc(t, 0.001f, 0.09f);
        bp.Run(noise(), 900.0f);
        float knock = bp.band * Perc(t, 0.0005f, 0.02f) * 2.0f;
        return ring * 0.6f + knock;
    });
}

// A sung syllable: a voice at `hz` gliding by `glide` over `len`, shaped like a vowel.
float Syllable(float t, float len, float hz, float glide, Osc& o, Svf& f1, Svf& f2) {
    if (t < 0 || t > len) return 0.0f;
    float x = t / len;
    float v = o.Sine(hz * (1.0f + glide * x));
    v = v + 0.5f * std::sin(2.0f * o.phase) + 0.3f * std::sin(3.0f * o.phase);
    f1.Run(v, 700.0f);
    f2.Run(v, 1200.0f);
    return (f1.band + f2.band * 0.6f) * Hump(t, len);
}

std::shared_ptr<AudioClip> Plea() {
    // "Help!": two short rising syllables, a little shaky.
    Osc o;
    Svf f1, f2;
    f1.q = f2.q = 5.0f;
    return Render(0.7f, 0.5f, [=](float t) mutable {
        float wobble = 1.0f + 0.03f * std::sin(2 * kPi * 7.0f * t);
        return Syllable(t, 0.22f, 330.0f * wobble, 0.25f, o, f1, f2) + Syllable(t - 0.3f, 0.35f, 380.0f * wobble, 0.4f, o, f1, f2);
    });
}

std::shared_ptr<AudioClip> Thanks() {
    // "Thank you!": a bright high syllable falling to a lower warm one.
    Osc o;
    Svf f1, f2;
    f1.q = f2.q = 5.0f;
    return Render(0.6f, 0.5f, [=](float t) mutable {
        return Syllable(t, 0.2f, 520.0f, 0.1f, o, f1, f2) + Syllable(t - 0.24f, 0.3f, 400.0f, -0.15f, o, f1, f2);
    });
}

const std::pair<const char*, std::shared_ptr<AudioClip> (*)()> kVoices[] = {
    {"click", Click},       {"pop", Pop},           {"whoosh", Whoosh}, {"tape_pull", TapePull}, {"snap", Snap},
    {"crackle", Crackle},   {"footstep", Footstep}, {"coin", Coin},     {"thump", Thump},        {"fanfare", Fanfare},
    {"tape_pull_1", TapePullRung<1>}, {"tape_pull_2", TapePullRung<2>}, {"tape_pull_3", TapePullRung<3>},
    {"tape_pull_4", TapePullRung<4>}, {"tape_pull_5", TapePullRung<5>}, {"tape_pull_6", TapePullRung<6>},
    {"tape_throw", TapeThrow},        {"tape_snap", TapeSnap},          {"electric_start", ElectricStart},
    {"zap", Zap},
    {"balloon_pop", BalloonPop},      {"inflate", Inflate},             {"explosion", Explosion},
    {"wood_hit", WoodHit},            {"wood_break", WoodBreak},        {"rumble", Rumble},
    {"enemy_anger_1", EnemyAnger1},   {"enemy_anger_2", EnemyAnger2},   {"enemy_grunt_1", EnemyGrunt1},
    {"enemy_grunt_2", EnemyGrunt2},   {"enemy_grunt_3", EnemyGrunt3},   {"enemy_hit", EnemyHit},
    {"enemy_death_1", EnemyDeath1},   {"enemy_death_2", EnemyDeath2},   {"confetti", Confetti},
    {"saw", SawLoop},                 {"hydraulic", HydraulicLoop},     {"coil_hum", CoilLoop},
    {"clank", Clank},                 {"plea", Plea},                   {"thanks", Thanks},
};

const std::string kPrefix = "builtin:sound/";

std::shared_ptr<Asset> LoadSynth(const std::string& path, std::string& error) {
    std::string_view name(path);
    name.remove_prefix(std::min(name.size(), kPrefix.size()));
    if (auto clip = Synth::Make(name)) return clip;
    error = path + ": unknown synthesised sound; known are";
    for (auto& n : Synth::Names()) error += " " + n;
    return nullptr;
}

std::shared_ptr<Asset> LoadSoundFile(const std::string& fullPath, std::string& error) { return AudioClip::LoadFile(fullPath, error); }

// AudioClip is an asset type only so fields can hold it; clips never come from JSON documents.
static TypeBuilder<AudioClip> g_clipType = TypeBuilder<AudioClip>("AudioClip").Base<Asset>();
static const bool g_registered = (Synth::RegisterLoaders(), true);

}  // namespace

const std::vector<std::string>& Synth::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (auto& [n, f] : kVoices) v.emplace_back(n);
        return v;
    }();
    return names;
}

std::shared_ptr<AudioClip> Synth::Make(std::string_view name) {
    for (auto& [n, make] : kVoices)
        if (name == n) {
            auto clip = make();
            clip->SetName(std::string(name));
            return clip;
        }
    return nullptr;
}

void Synth::RegisterLoaders() {
    Assets::RegisterLoader(kPrefix, LoadSynth);
    Assets::RegisterLoader(".wav", LoadSoundFile);
    Assets::RegisterLoader(".ogg", LoadSoundFile);
}

}  // namespace engine
