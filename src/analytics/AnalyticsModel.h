// What analytics remembers between runs: the first launch, the sessions, and the timing of the
// level being played over its failed attempts. Saved as AnalyticsModel.save; times are ticks of
// the local wall clock.
#pragma once
#include <cstdint>

#include "core/kernel/HyperModel.h"

namespace Kernel::Analysis {

class AnalyticsModel : public Kernel::HyperModel {
public:
    bool GameLauched = false;
    int64_t GameLauchedTime = 0;
    int32_t NumSessions = 0;
    int64_t LastOnlineTime = 0;
    int64_t SessionStartTime = -1;
    bool CurrentLevelStarted = false;
    int64_t CurrentLevelStartTime = 0;
    double CurrentLevelTotalPlaytime = 0.0;
    bool FirstTakenRewardedEver = false;

    AnalyticsModel() { SetName("AnalyticsModel"); }
    void Reset() override;

    double OfflineTimeMinutes() const;
    double SessionLength() const;
    double TotalGameplayTimeSinceFirstLaunch() const;
};

}  // namespace Kernel::Analysis
