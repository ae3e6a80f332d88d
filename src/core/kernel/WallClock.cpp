#include "core/kernel/WallClock.h"

#include <chrono>
#include <ctime>

namespace Kernel {

int64_t WallClock::NowTicks() {
    if (Source) return Source();
    // 0001-01-01 to 1970-01-01 in ticks, then the local zone's offset on top of UTC.
    constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
    auto now = std::chrono::system_clock::now();
    int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100;
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    return kUnixEpochTicks + ticks + static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

}  // namespace Kernel
