/*
 * Turns game moments such as launches, sessions, levels, rewarded videos and tutorial steps into
 * named events for one provider, the debug or the release one. Awake loads the saved model, makes
 * sure both providers exist and initializes the chosen one before the first event goes out. The
 * model holds what must outlast a run, such as once-only flags, the session number and the play
 * time of the current level, and is saved after changes. The reporting methods use the model
 * without a check, so they need Awake to have run.
 */
#include "analytics/Analytics.h"

#include <typeinfo>

#include "core/kernel/SaveMeEx.h"
#include "core/kernel/WallClock.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace Kernel::Analysis {

static engine::TypeBuilder<Analytics> reg_ = engine::TypeBuilder<Analytics>("Analytics")
                                                 .Base<engine::Component>()
                                                 .Field("Debug", &Analytics::Debug)
                                                 .Field("Model", &Analytics::Model)
                                                 .Field("ReleaseProvider", &Analytics::ReleaseProvider)
                                                 .Field("DebugProvider", &Analytics::DebugProvider);

namespace {
int64_t Now() { return Kernel::WallClock::NowTicks(); }
std::string N(int32_t n) { return std::to_string(n); }
}  // namespace

// Chosen anew at each call, so changing Debug redirects later events, but Awake initializes only
// the provider chosen at that time.
AnalyticsProviderBase* Analytics::Provider() const { return Debug ? DebugProvider.Get() : ReleaseProvider.Get(); }

void Analytics::FindProviders() {
    if (!DebugProvider) {
        for (AnalyticsProviderBase* p : GetComponents<AnalyticsProviderBase>()) {
            const AnalyticsProviderBase& ref = *p;
            // The component search also returns derived providers, so the exact runtime type is
            // compared: only a plain AnalyticsProviderBase may serve as the debug provider. With
            // several of them, the last one found is used.
            if (typeid(ref) == typeid(AnalyticsProviderBase)) DebugProvider = p;
        }
        if (!DebugProvider) DebugProvider = GetSceneObject()->AddComponent<AnalyticsProviderBase>();
    }
    if (!ReleaseProvider) {
        // In debug mode the release provider is not the one in use, so its absence is filled
        // without a warning.
        if (!Debug) engine::Log::Warning("{0}: Analytics has no ReleaseProvider; adding one that writes the analytics log", GetName());
        ReleaseProvider = GetSceneObject()->AddComponent<AnalyticsSdkProvider>();
    }
}

void Analytics::Save() {
    if (Model) Kernel::SaveMeEx::SaveMe(*Model);
}

void Analytics::Awake() {
    if (!Model) {
        engine::Log::Error("{0}: Analytics has no Model; using a fresh AnalyticsModel", GetName());
        Model = std::make_shared<AnalyticsModel>();
    }
    // Must come before the first events: the launch flag and the session number decide what is
    // sent, and unloaded values would repeat once-only events.
    Kernel::SaveMeEx::LoadMe(*Model);
    FindProviders();
    Provider()->Initialize();
    GameLaunched();
    SessionStarted();  // the focus the game has at launch
    engine::Ref<Analytics> self(this);
    focusConn_ = engine::AppLifecycle::FocusChanged.Subscribe([self](bool focused) {
        // The reference is tested in case the component is gone when focus changes. Losing focus
        // does nothing; regaining it reports a start again under the same session number, since
        // only SessionEnded raises it.
        if (self && focused) self->SessionStarted();
    });
}

void Analytics::OnDestroy() {
    // Disconnected first, so no focus change can start a session while the last one is being
    // closed.
    focusConn_.Disconnect();
    // The boot scene's objects go only when the game quits.
    if (!sessionEnded_) SessionEnded();
    sessionEnded_ = true;
}

void Analytics::GameLaunched() {
    // A debug run leaves without setting the flag, so the first run outside debug mode still
    // reports the launch, once per saved model.
    if (Debug || Model->GameLauched) return;
    DesignEvent("GameLaunched");
    Model->GameLauched = true;
    Model->GameLauchedTime = Now();
    Save();
}

void Analytics::SessionStarted() {
    if (Model->NumSessions >= kMaxReportedSessions) return;
    // Read before the start time is changed and saved, so the value describes the model as the
    // previous session left it.
    double offline = Model->OfflineTimeMinutes();
    Model->SessionStartTime = Now();
    Save();
    DesignEvent("Session:" + N(Model->NumSessions) + ":Started", static_cast<float>(offline));
}

void Analytics::SessionEnded() {
    // Once the limit is reached, neither events nor session times are updated any more.
    if (Model->NumSessions >= kMaxReportedSessions) return;
    // Sent before the number is raised, so start and end carry the same one: with 3 stored, the
    // events are Session:3:Started and Session:3:Played, and the next session is 4.
    DesignEvent("Session:" + N(Model->NumSessions) + ":Played", static_cast<float>(Model->SessionLength()));
    Model->NumSessions += 1;
    Model->LastOnlineTime = Now();
    Save();
}

void Analytics::LevelStarted(int32_t level) {
    ProgressionEvent(ProgressionStatus::Start, "Level " + N(level));
    // Each attempt restarts this clock, which is not part of the saved model. The block below runs
    // only for the first attempt, until a completion clears the flag, so retries send the
    // progression event but no second "Started" design event.
    currentLevelStartTime = Now();
    if (!Model->CurrentLevelStarted) {
        double value = Model->TotalGameplayTimeSinceFirstLaunch();
        Model->CurrentLevelStarted = true;
        Model->CurrentLevelStartTime = Now();
        Model->CurrentLevelTotalPlaytime = 0.0;
        Save();
        DesignEvent("Levels:" + N(level) + ":Started", static_cast<float>(value));
    }
}

void Analytics::LevelFailed(int32_t level) {
    // Adds this attempt to the level's saved total. The clock is not reset here, so each failure
    // needs its own LevelStarted before it, or the same seconds would be added again.
    Model->CurrentLevelTotalPlaytime += Kernel::WallClock::SecondsBetween(currentLevelStartTime, Now());
    Save();
    ProgressionEvent(ProgressionStatus::Fail, "Level " + N(level));
    DesignEvent("Levels:" + N(level) + ":Failed");
}

void Analytics::LevelCompleted(int32_t level) {
    ProgressionEvent(ProgressionStatus::Complete, "Level " + N(level));
    // Earlier failed attempts plus the current one: failures after 40 and 25 seconds and a win
    // after 30 report 95.
    double total = Model->CurrentLevelTotalPlaytime + Kernel::WallClock::SecondsBetween(currentLevelStartTime, Now());
    DesignEvent("Levels:" + N(level) + ":Completed", static_cast<float>(total));
    // Clearing the flag lets the next LevelStarted count as a first attempt.
    Model->CurrentLevelStarted = false;
    Model->CurrentLevelTotalPlaytime = 0.0;
    Save();
}

// The Rv levels send progression events only and leave the model alone, so they do not disturb the
// flag or play time of the normal level.
void Analytics::LevelStartedRv(int32_t level) { ProgressionEvent(ProgressionStatus::Start, "Rv Level " + N(level)); }
void Analytics::LevelFailedRv(int32_t level) { ProgressionEvent(ProgressionStatus::Fail, "Rv Level " + N(level)); }
void Analytics::LevelCompletedRv(int32_t level) { ProgressionEvent(ProgressionStatus::Complete, "Rv Level " + N(level)); }

void Analytics::AddMoney(int32_t amount, const std::string& currency, const std::string& type, const std::string& id) {
    // Zero and negative amounts are dropped. Spending also takes a positive amount, as the
    // direction is carried by the flow type and not by the sign.
    if (amount > 0) ResourceEvent(ResourceFlowType::Source, amount, currency, type, id);
}

void Analytics::SpendMoney(int32_t amount, const std::string& currency, const std::string& type, const std::string& id) {
    if (amount > 0) ResourceEvent(ResourceFlowType::Sink, amount, currency, type, id);
}

void Analytics::RewardedSuggested(const std::string& reason, int32_t level) {
    DesignEvent("Rewarded:" + reason + ":Suggested", static_cast<float>(level));
}

void Analytics::RewardedTriggered(const std::string& reason, int32_t level) {
    DesignEvent("Rewarded:" + reason + ":Triggered", static_cast<float>(level));
}

void Analytics::FirstTakenRewardedEver(const std::string& reason, int32_t level) {
    // The flag is in the saved model, so this is sent once across all runs.
    if (Model->FirstTakenRewardedEver) return;
    DesignEvent("Rewarded:FirstWatched:" + reason, static_cast<float>(level));
    Model->FirstTakenRewardedEver = true;
    Save();
}

void Analytics::FirstTakenRewardedSession(const std::string& reason, int32_t level) {
    // This flag lives only in the component, so a new run can report again; regaining focus does
    // not reset it.
    if (rewardedWatchedThisSession) return;
    DesignEvent("Rewarded:FirstWatchedSession:" + reason, static_cast<float>(level));
    rewardedWatchedThisSession = true;
}

void Analytics::RewardedVideoShown(const std::string& reason, int32_t level) {
    // The very first video therefore sends both events, and the first one of a later run only the
    // session event.
    FirstTakenRewardedEver(reason, level);
    FirstTakenRewardedSession(reason, level);
}

void Analytics::TutorialStepStarted(int32_t step) {
    // Starts and completions carry the play time since the first launch, while a failed step is
    // sent without a value.
    DesignEvent("Tutorial:" + N(step) + ":Started", static_cast<float>(Model->TotalGameplayTimeSinceFirstLaunch()));
}
void Analytics::TutorialStepFailed(int32_t step) { DesignEvent("Tutorial:" + N(step) + ":Failed"); }
void Analytics::TutorialStepCompleted(int32_t step) {
    DesignEvent("Tutorial:" + N(step) + ":Completed", static_cast<float>(Model->TotalGameplayTimeSinceFirstLaunch()));
}

void Analytics::InterstitialShowSucceeded(int32_t level) { DesignEvent("Interstitials:ShowSucceeded", static_cast<float>(level)); }

void Analytics::ProgressionEvent(ProgressionStatus status, const std::string& progression01) {
    // The provider can still be empty before Awake has filled it, in which case the event is
    // dropped.
    if (AnalyticsProviderBase* p = Provider()) p->ProgressionEvent(status, progression01);
}
void Analytics::DesignEvent(const std::string& eventName) {
    if (AnalyticsProviderBase* p = Provider()) p->DesignEvent(eventName);
}
void Analytics::DesignEvent(const std::string& eventName, float eventValue) {
    if (AnalyticsProviderBase* p = Provider()) p->DesignEvent(eventName, eventValue);
}
void Analytics::ResourceEvent(ResourceFlowType flowType, int32_t amount, const std::string& currency, const std::string& type, const std::string& id) {
    if (AnalyticsProviderBase* p = Provider()) p->ResourceEvent(flowType, amount, currency, type, id);
}

}  // namespace Kernel::Analysis
