/*
 * Passes ad requests to Rewarded and reports them to analytics. Find looks up the model, Rewarded
 * and analytics and subscribes to the shown event; ShowRewarded stores the reason and level, and
 * OnRewardedShown reads them back when the event comes.
 */
#include "ads/HyperRewarded.h"

#include "core/controllers/GameController.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace Kernel::Advertising {

static engine::TypeBuilder<HyperRewarded> reg_ = engine::TypeBuilder<HyperRewarded>("HyperRewarded").Base<engine::Component>();

// Can be called again: fields already set are kept, and only the missing ones are looked up.
void HyperRewarded::Find() {
    engine::App* app = engine::App::Current();
    if (!app) return;
    if (!gameModel)
        if (auto* gc = app->FindObjectOfType<Controllers::GameController>()) gameModel = gc->GameModelAsset();
    if (!rewarded) rewarded = app->FindObjectOfType<Rewarded>();
    if (!analytics) analytics = Kernel::FindImplementer<IAdAnalytics>();
    // The Connected test keeps repeated calls from making a new subscription each time.
    if (rewarded && !rewardedConn_.Connected()) {
        engine::Ref<HyperRewarded> self(this);
        rewardedConn_ = rewarded->RewardedShownEvent.Subscribe([self](bool shown) {
            if (self) self->OnRewardedShown(shown);
        });
    }
}

void HyperRewarded::Awake() { Find(); }

void HyperRewarded::Start() {
    Find();  // services created after this one
    if (!rewarded) engine::Log::Error("{0}: HyperRewarded found no Rewarded; no ads will be shown", GetName());
}

IAdAnalytics* HyperRewarded::Analytics() const { return analytics ? dynamic_cast<IAdAnalytics*>(analytics.Get()) : nullptr; }

void HyperRewarded::ShowRewarded(const std::string& reason, std::optional<int32_t> level) {
    if (!rewarded) Find();
    if (!rewarded || !rewarded->IsRewardedAvailable()) {
        engine::Log::Debug("============== HyperRewarded ShowRewarded {0}: no video available", reason);
        return;
    }
    // Stored before the call, since a provider may report the video inside it and OnRewardedShown
    // needs both values.
    lastReason = reason;
    // A given level of 0 is kept as 0; only a missing one falls back to the model's.
    lastLevel = level ? *level : CurrentLevel();
    engine::Log::Debug("============== HyperRewarded ShowRewarded {0} level {1}", lastReason, lastLevel);
    rewarded->ShowRewarded();
}

void HyperRewarded::OnRewardedShown(bool shown) {
    if (!shown) return;
    if (IAdAnalytics* a = Analytics()) {
        a->RewardedTriggered(lastReason, lastLevel);
        a->RewardedVideoShown(lastReason, lastLevel);
    }
}

void HyperRewarded::ShowInterstitial() {
    if (!rewarded) Find();
    if (IAdAnalytics* a = Analytics()) a->InterstitialShowSucceeded(CurrentLevel());
    if (rewarded) rewarded->ShowInterstitial();
}

}  // namespace Kernel::Advertising
