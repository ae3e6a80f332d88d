// The local wall clock as the ad stack and analytics count it: 64-bit ticks of 100 ns since the
// start of year 1, local time. Tests replace the source to walk through minutes in a moment.
#pragma once
#include <cstdint>
#include <functional>

namespace Kernel {

class WallClock {
public:
    static constexpr int64_t kTicksPerSecond = 10000000;
    static int64_t NowTicks();
    static double SecondsBetween(int64_t fromTicks, int64_t toTicks) {
        return static_cast<double>(toTicks - fromTicks) / static_cast<double>(kTicksPerSecond);
    }
    static inline std::function<int64_t()> Source;  // null: the system clock
};

}  // namespace Kernel
