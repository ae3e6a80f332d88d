/*
 * Computes easing curves and converts between curve types and their names. The short Evaluate
 * picks default parameters and forwards to the full one, which clamps the time and then switches
 * on the type. The power and bounce families share small helpers, where the Out form is the In
 * form mirrored in both axes and the InOut form joins two half-size copies at (0.5, 0.5). Nothing
 * here keeps state between calls.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::Ease {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas of equal curvature, each shifted in time and raised so that neighbours meet at 1.
// At t = 1/d the first gives 7.5625 / 7.5625 = 1, and the second gives 0.25 + 0.75 = 1. Changing
// one offset alone would make the curve jump.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }

float PowIn(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}
float PowOut(float t, int n) { return 1.0f - PowIn(1.0f - t, n); }
// Both halves reach 0.5 at t = 0.5. With n = 2, t = 0.25 gives 0.5 * 0.5 * 0.5 = 0.125 and t =
// 0.75 gives 0.875.
float PowInOut(float t, int n) {
    if (t < 0.5f) return PowIn(2.0f * t, n) * 0.5f;
    return 1.0f - PowIn(2.0f - 2.0f * t, n) * 0.5f;
}

// Elastic phase shift for amplitude a and period p; a below 1 is raised to 1.
void ElasticParams(float& a, float p, float& s) {
    if (!(a >= 1.0f)) a = 1.0f;
    // asin needs an argument no greater than 1, hence the raised amplitude. The shift makes a *
    // sin(s * 2pi / p) equal 1, so the elastic curves meet their end values; for a = 1 it is a
    // quarter period.
    s = p / kTwoPi * std::asin(1.0f / a);
}

// Indexed by the numeric value of EaseType, so the order must match the enum exactly. Name and
// Parse both depend on it.
constexpr std::array<std::string_view, kEaseTypeCount> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

float Evaluate(EaseType type, float t) {
    // The third argument means amplitude for elastic types and overshoot for back types. The range
    // test relies on the three elastic values being adjacent in the enum. A period of 0 selects
    // the default of the chosen type.
    return Evaluate(type, t, (type >= EaseType::InElastic && type <= EaseType::InOutElastic)
                                 ? kDefaultElasticAmplitude
                                 : kDefaultOvershoot,
                    0.0f);
}

float Evaluate(EaseType type, float t, float k, float period) {
    if (!(t > 0.0f)) t = 0.0f;  // also maps NaN to 0
    if (t > 1.0f) t = 1.0f;
    switch (type) {
        case EaseType::Linear: return t;

        case EaseType::InSine: return 1.0f - std::cos(t * kHalfPi);
        case EaseType::OutSine: return std::sin(t * kHalfPi);
        case EaseType::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);

        case EaseType::InQuad: return PowIn(t, 2);
        case EaseType::OutQuad: return PowOut(t, 2);
        case EaseType::InOutQuad: return PowInOut(t, 2);
        case EaseType::InCubic: return PowIn(t, 3);
        case EaseType::OutCubic: return PowOut(t, 3);
        case EaseType::InOutCubic: return PowInOut(t, 3);
        case EaseType::InQuart: return PowIn(t, 4);
        case EaseType::OutQuart: return PowOut(t, 4);
        case EaseType::InOutQuart: return PowInOut(t, 4);
        case EaseType::InQuint: return PowIn(t, 5);
        case EaseType::OutQuint: return PowOut(t, 5);
        case EaseType::InOutQuint: return PowInOut(t, 5);

        // The exponential never reaches 0: at t = 0 it would give 2^-10, about 0.001. The expo and
        // elastic cases therefore return their end values explicitly.
        case EaseType::InExpo: return t <= 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f));
        case EaseType::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
        case EaseType::InOutExpo:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            if (t < 0.5f) return 0.5f * std::exp2(20.0f * t - 10.0f);
            return 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);

        case EaseType::InCirc: return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
        case EaseType::OutCirc: {
            const float u = t - 1.0f;
            return std::sqrt(std::max(0.0f, 1.0f - u * u));
        }
        case EaseType::InOutCirc: {
            const float u = 2.0f * t;
            if (u < 1.0f) return -0.5f * (std::sqrt(std::max(0.0f, 1.0f - u * u)) - 1.0f);
            const float v = u - 2.0f;
            return 0.5f * (std::sqrt(std::max(0.0f, 1.0f - v * v)) + 1.0f);
        }

        case EaseType::InBack: return t * t * ((k + 1.0f) * t - k);
        // With the default k of 1.70158 the curve peaks at about 1.1 near t = 0.58, then settles
        // back to 1.
        case EaseType::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((k + 1.0f) * u + k) + 1.0f;
        }
        case EaseType::InOutBack: {
            const float s = k * 1.525f;
            // u runs from 0 to 2; the second half shifts it to -1 to 0, and both halves give 0.5
            // at the middle.
            float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
            u -= 2.0f;
            return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
        }

        case EaseType::InElastic: {
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            const float p = period > 0.0f ? period : kDefaultElasticPeriod;
            float a = k, s = 0.0f;
            ElasticParams(a, p, s);
            const float u = t - 1.0f;
            // u runs from -1 to 0, so the swing grows towards the end.
            return -(a * std::exp2(10.0f * u) * std::sin((u - s) * kTwoPi / p));
        }
        case EaseType::OutElastic: {
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            const float p = period > 0.0f ? period : kDefaultElasticPeriod;
            float a = k, s = 0.0f;
            ElasticParams(a, p, s);
            return a * std::exp2(-10.0f * t) * std::sin((t - s) * kTwoPi / p) + 1.0f;
        }
        case EaseType::InOutElastic: {
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            const float p = period > 0.0f ? period : kDefaultElasticPeriod * 1.5f;
            float a = k, s = 0.0f;
            ElasticParams(a, p, s);
            const float u = 2.0f * t - 1.0f;
            // u runs from -1 to 1, so the swing grows up to the middle and decays after it. Both
            // branches give 0.5 at u = 0.
            if (u < 0.0f) return -0.5f * (a * std::exp2(10.0f * u) * std::sin((u - s) * kTwoPi / p));
            return a * std::exp2(-10.0f * u) * std::sin((u - s) * kTwoPi / p) * 0.5f + 1.0f;
        }

        case EaseType::InBounce: return InBounce(t);
        case EaseType::OutBounce: return OutBounce(t);
        case EaseType::InOutBounce:
            if (t < 0.5f) return InBounce(2.0f * t) * 0.5f;
            return OutBounce(2.0f * t - 1.0f) * 0.5f + 0.5f;
    }
    // Reached only for a value outside the enum, which is treated as linear.
    return t;
}

std::string_view Name(EaseType type) {
    const int i = static_cast<int>(type);
    if (i < 0 || i >= kEaseTypeCount) return "Linear";
    return kNames[static_cast<size_t>(i)];
}

std::optional<EaseType> Parse(std::string_view name) {
    for (int i = 0; i < kEaseTypeCount; ++i) {
        // The match is exact, including case.
        if (kNames[static_cast<size_t>(i)] == name) return static_cast<EaseType>(i);
    }
    return std::nullopt;
}

}  // namespace engine::Ease
