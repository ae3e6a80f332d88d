/*
 * Turns integers into display text with fixed English suffixes and comma grouping, independent of
 * the locale. KiloFormat picks a unit by size and leaves the commas to GroupThousands.
 */
#include "core/utils/IntEx.h"

namespace Utils {

std::string IntEx::ToOrdinal(int32_t num) {
    std::string s = std::to_string(num);
    if (num <= 0) return s;
    // The teens are tested first, or 111 would end in "st" through its last digit.
    switch (num % 100) {
        case 11:
        case 12:
        case 13: return s + "th";
    }
    switch (num % 10) {
        case 1: return s + "st";
        case 2: return s + "nd";
        case 3: return s + "rd";
        default: return s + "th";
    }
}

std::string IntEx::GroupThousands(int64_t num) {
    bool negative = num < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive value
    // doesn't fit the signed type.
    uint64_t mag = negative ? uint64_t(0) - uint64_t(num) : uint64_t(num);
    std::string digits = std::to_string(mag);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever the digits left are a multiple of three: 1234567 gets one with 6
        // left and one with 3 left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// Thresholds run from the largest down, and division drops the remainder: 12,999 gives 12K and
// 9,999,999 gives 9,999K. Negative numbers fall through to the full grouped form.
std::string IntEx::KiloFormat(int32_t num) {
    if (num >= 100000000) return GroupThousands(num / 1000000) + "M";
    if (num >= 10000000) return std::to_string(num / 1000000) + "M";
    if (num >= 100000) return GroupThousands(num / 1000) + "K";
    if (num >= 10000) return std::to_string(num / 1000) + "K";
    return GroupThousands(num);
}

}  // namespace Utils
