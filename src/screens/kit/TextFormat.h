// The screens' text helpers: "{0} {1}" placeholders filled in order, and numbers in their plain
// decimal form (12, 12.5) as the texts show them.
#pragma once
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace screens {

inline std::string ToText(const std::string& s) { return s; }
inline std::string ToText(const char* s) { return s; }
inline std::string ToText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
inline std::string ToText(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
template <class T>
    requires std::is_integral_v<T>
std::string ToText(T v) {
    return std::to_string(v);
}

// Replaces "{N}" with the N-th argument; other text is kept as it is.
template <class... A>
std::string Format(std::string_view pattern, const A&... args) {
    const std::string values[] = {ToText(args)..., std::string()};
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view num = pattern.substr(i + 1, close - i - 1);
                size_t n = 0;
                auto r = std::from_chars(num.data(), num.data() + num.size(), n);
                if (r.ec == std::errc() && r.ptr == num.data() + num.size() && n < sizeof...(A)) {
                    out += values[n];
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

// The level number a player reads: the saved counter starts at 0 for the first level.
inline int32_t ShownLevel(int32_t counter) { return counter + 1; }

}  // namespace screens
