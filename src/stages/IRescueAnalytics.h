// What a rescue stop reports to analytics: the rescue fight started, was won or was lost, with the
// level it belongs to. The analytics dispatcher implements it; with none in the scenes nothing is
// sent.
#pragma once
#include <cstdint>

#include "core/kernel/AdHooks.h"

class IRescueAnalytics {
public:
    virtual ~IRescueAnalytics() = default;
    virtual void LevelStartedRv(int32_t level) = 0;
    virtual void LevelCompletedRv(int32_t level) = 0;
    virtual void LevelFailedRv(int32_t level) = 0;

    static IRescueAnalytics* Find() { return dynamic_cast<IRescueAnalytics*>(Kernel::FindImplementer<IRescueAnalytics>()); }
};
