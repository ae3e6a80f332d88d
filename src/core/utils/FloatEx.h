// Float comparisons, remapping and rounding to steps (the tape's haptic steps round to 0.1).
#pragma once
#include <algorithm>
#include <cmath>

namespace Utils {

struct FloatEx {
    static bool InRange(float x, float bottom, float top) { return bottom <= x && x <= top; }
    // Nearest multiple of `to`; an exact half goes to the even multiple. Computed in single
    // precision, so 0.25 / 0.1 is the half 2.5 and rounds to 0.2.
    static float RoundTo(float f, float to) {
        volatile float q = f / to;  // keep the quotient a float
        float n = std::trunc(q);
        float r = q - n;
        float k;
        if (q >= 0.0f) {
            if (r == 0.5f) k = std::fmod(n, 2.0f) == 0.0f ? n : n + 1.0f;
            else k = std::floor(q + 0.5f);
        } else {
            if (r == -0.5f) k = std::fmod(n, 2.0f) == 0.0f ? n : n - 1.0f;
            else k = std::ceil(q - 0.5f);
        }
        return k * to;
    }
    static float Remap(float value, float from1, float to1, float from2, float to2, bool clamp = false) {
        float r = (value - from1) / (to1 - from1) * (to2 - from2) + from2;
        if (clamp) r = std::clamp(r, std::min(from2, to2), std::max(from2, to2));
        return r;
    }
    static float Remap01(float value, float from1, float to1) { return std::clamp((value - from1) / (to1 - from1), 0.0f, 1.0f); }
    static float Remap10(float value, float from1, float to1) { return std::clamp(1.0f - (value - from1) / (to1 - from1), 0.0f, 1.0f); }
    static bool Approx(float x, float y, float epsilon) {
        if (x == y) return true;
        return std::fabs(x - y) < (std::fabs(x) + std::fabs(y) + 10.0f) * epsilon;
    }
};

}  // namespace Utils
