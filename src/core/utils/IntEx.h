// Integer formatting and remapping: ordinals for level labels and the coin counter's K/M form.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

namespace Utils {

struct IntEx {
    // 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st...; zero and negatives as the bare number.
    static std::string ToOrdinal(int32_t num);
    // 9,999 / 12K / 1,234K / 10M / 123M: whole-number divisions, comma thousands separators.
    static std::string KiloFormat(int32_t num);
    // Digits with comma thousands separators ("#,0").
    static std::string GroupThousands(int64_t num);

    static float Remap(int32_t value, int32_t from1, int32_t to1, int32_t from2, int32_t to2, bool clamp = false) {
        float r = float(value - from1) / float(to1 - from1) * float(to2 - from2) + float(from2);
        if (clamp) r = std::clamp(r, float(std::min(from2, to2)), float(std::max(from2, to2)));
        return r;
    }
    static float Remap01(int32_t value, int32_t from1, int32_t to1) {
        return std::clamp(float(value - from1) / float(to1 - from1), 0.0f, 1.0f);
    }
};

}  // namespace Utils
