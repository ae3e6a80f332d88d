/*
 * Registers the analytics state for saving, clears it, and works out elapsed times from it. The
 * durations are not stored: they are computed at the moment of asking, as the distance from a
 * saved tick count to the wall clock's present one. Results therefore follow the local clock,
 * including changes made to it.
 */
#include "analytics/AnalyticsModel.h"

#include "core/kernel/WallClock.h"
#include "engine/core/Reflection.h"

namespace Kernel::Analysis {

// The quoted names are given separately from the members, so both spellings matter: a new member
// is saved once it has a line here with kFieldSaved.
static engine::TypeBuilder<AnalyticsModel> reg_ =
    engine::TypeBuilder<AnalyticsModel>("AnalyticsModel")
        .Base<Kernel::HyperModel>()
        .Field("GameLauched", &AnalyticsModel::GameLauched, engine::kFieldSaved)
        .Field("GameLauchedTime", &AnalyticsModel::GameLauchedTime, engine::kFieldSaved)
        .Field("NumSessions", &AnalyticsModel::NumSessions, engine::kFieldSaved)
        .Field("LastOnlineTime", &AnalyticsModel::LastOnlineTime, engine::kFieldSaved)
        .Field("SessionStartTime", &AnalyticsModel::SessionStartTime, engine::kFieldSaved)
        .Field("CurrentLevelStarted", &AnalyticsModel::CurrentLevelStarted, engine::kFieldSaved)
        .Field("CurrentLevelStartTime", &AnalyticsModel::CurrentLevelStartTime, engine::kFieldSaved)
        .Field("CurrentLevelTotalPlaytime", &AnalyticsModel::CurrentLevelTotalPlaytime, engine::kFieldSaved)
        .Field("FirstTakenRewardedEver", &AnalyticsModel::FirstTakenRewardedEver, engine::kFieldSaved);

// Repeats the member initialisers of the header; a new field needs its starting value in both
// places.
void AnalyticsModel::Reset() {
    GameLauched = false;
    GameLauchedTime = 0;
    NumSessions = 0;
    LastOnlineTime = 0;
    SessionStartTime = -1;
    CurrentLevelStarted = false;
    CurrentLevelStartTime = 0;
    CurrentLevelTotalPlaytime = 0.0;
    FirstTakenRewardedEver = false;
}

// A LastOnlineTime of 0 means none has been recorded and gives 0 minutes; otherwise 90 seconds
// away gives 1.5.
double AnalyticsModel::OfflineTimeMinutes() const {
    if (LastOnlineTime == 0) return 0.0;
    return Kernel::WallClock::SecondsBetween(LastOnlineTime, Kernel::WallClock::NowTicks()) / 60.0;
}

// In seconds, whereas OfflineTimeMinutes divides by 60.
double AnalyticsModel::SessionLength() const {
    if (SessionStartTime == 0) return 0.0;
    return Kernel::WallClock::SecondsBetween(SessionStartTime, Kernel::WallClock::NowTicks());
}

// Seconds too. GameLauchedTime must have been set first, as there is no check for 0 here.
double AnalyticsModel::TotalGameplayTimeSinceFirstLaunch() const {
    return Kernel::WallClock::SecondsBetween(GameLauchedTime, Kernel::WallClock::NowTicks());
}

}  // namespace Kernel::Analysis
