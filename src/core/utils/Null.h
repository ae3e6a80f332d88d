// Plain null tests, for call sites that read better with words.
#pragma once

namespace Utils {

struct Null {
    template <class T> static bool Is(const T& obj) { return obj == nullptr; }
    template <class T> static bool IsNot(const T& obj) { return !(obj == nullptr); }
};

}  // namespace Utils
