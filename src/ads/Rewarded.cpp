/*
 * Decides whether an ad may be shown, passes the request to the chosen provider and reports the
 * outcome to game code. Awake settles the choice of provider, initializes it and subscribes to its
 * results; the requests then go out through Provider() and come back through the On... handlers.
 * An interstitial request that shows nothing is reported as finished at once, inside the call, so
 * listeners have to be subscribed before they ask. nextInterstitialIn and forceDisableAds are the
 * state that holds ads back.
 */
#include "ads/Rewarded.h"

#include <algorithm>

#include "ads/OzmoProvider.h"
#include "core/controllers/GameController.h"
#include "core/kernel/CommandLine.h"
#include "core/kernel/DVR.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace Kernel::Advertising {

static engine::TypeBuilder<Rewarded> reg_ = engine::TypeBuilder<Rewarded>("Rewarded")
                                                .Base<engine::Component>()
                                                .Field("Debug", &Rewarded::Debug)
                                                .Field("ReleaseProvider", &Rewarded::ReleaseProvider)
                                                .Field("DebugProvider", &Rewarded::DebugProvider)
                                                .Field("InterstitialPeriodSec", &Rewarded::InterstitialPeriodSec, engine::kFieldReadOnly)
                                                .Property<bool>(
                                                    "AdsEnabled", [](const Rewarded& r) { return r.AdsEnabled(); },
                                                    [](Rewarded& r, const bool& v) { r.SetAdsEnabled(v); }, engine::kFieldConsole);

std::optional<bool> Rewarded::ParseAdsSwitch(std::string_view value) {
    if (value == "simulate") return true;
    if (value == "network") return false;
    return std::nullopt;
}

AdProviderBase* Rewarded::Provider() const { return Debug ? DebugProvider.Get() : ReleaseProvider.Get(); }

// Needs Debug to be final, because a missing release provider is created only when Debug is false.
// The exact type is compared since an OzmoProvider is an AdProviderBase too and must not be taken
// for the simulating one; among several plain ones the last found wins.
void Rewarded::FindProviders() {
    if (!DebugProvider) {
        // The simulating provider is the plain base; one on this object, or a new one.
        for (AdProviderBase* p : GetComponents<AdProviderBase>())
            if (typeid(*p) == typeid(AdProviderBase)) DebugProvider = p;
        if (!DebugProvider) DebugProvider = GetSceneObject()->AddComponent<AdProviderBase>();
    }
    if (!ReleaseProvider) {
        if (engine::App* app = engine::App::Current()) ReleaseProvider = app->FindObjectOfType<OzmoProvider>();
        if (!ReleaseProvider && !Debug) {
            engine::Log::Warning("{0}: Rewarded has no ReleaseProvider; adding an OzmoProvider", GetName());
            ReleaseProvider = GetSceneObject()->AddComponent<OzmoProvider>();
        }
    }
}

void Rewarded::Awake() {
    // A LaunchDebug set earlier wins over the command line, and an unrecognised switch leaves the
    // authored Debug as it is.
    if (!LaunchDebug && Kernel::CommandLine::Launch) LaunchDebug = ParseAdsSwitch(Kernel::CommandLine::Launch->ads);
    if (LaunchDebug) Debug = *LaunchDebug;
    FindProviders();
    // Clamped as a 64-bit value before narrowing: 5 becomes 10, 300 becomes 120 and 45 stays. This
    // has to come before RestartCoolDown below, which uses the result.
    InterstitialPeriodSec = static_cast<int32_t>(std::clamp<int64_t>(Kernel::DVR::ADS_IS_FREQUENCY_SECONDS, 10, 120));
    AdProviderBase* provider = Provider();
    engine::Log::Debug("============== Rewarded: {0} provider, interstitials at most every {1} s", Debug ? "simulating" : "release",
                       InterstitialPeriodSec);
    provider->Init();
    engine::Ref<Rewarded> self(this);
    rewardedConn_ = provider->RewardedVideoAdShownEvent.Subscribe([self](bool shown) {
        if (self) self->OnRewardedVideoAdShown(shown);
    });
    interstitialConn_ = provider->InterstitialAdShownEvent.Subscribe([self] {
        if (self) self->OnInterstitialAdShown();
    });
    interstitialFailedConn_ = provider->InterstitialAdShowFailedEvent.Subscribe([self] {
        if (self) self->OnInterstitialAdShowFailed();
    });
    // The first interstitial also has to wait: with a period of 25 s none is available until 25 s
    // after this point.
    RestartCoolDown();
}

void Rewarded::Start() {
    if (_gameModel) return;
    if (engine::App* app = engine::App::Current())
        if (auto* gc = app->FindObjectOfType<Controllers::GameController>()) _gameModel = gc->GameModelAsset();
}

bool Rewarded::IsInterstitialAvailable() {
    if (Now() < nextInterstitialIn) return false;
    AdProviderBase* p = Provider();
    return p && p->IsInterstitialAvailable();
}

bool Rewarded::IsRewardedAvailable() {
    AdProviderBase* p = Provider();
    return p && p->IsRewardedAvailable();
}

void Rewarded::ShowInterstitial() {
    if (forceDisableAds) {
        engine::Log::Debug("============== Rewarded ShowInterstitial: ads are off");
        interstitialShownEvent_.Raise();
    } else if (IsInterstitialAvailable()) {
        // Restarted at the request and again at the close. With a period of 25 s, a show asked for
        // at 100 s and closed at 130 s frees the next one at 155 s; if it fails to start, 125 s
        // stands.
        RestartCoolDown();
        engine::Log::Debug("============== Rewarded ShowInterstitial");
        Provider()->ShowInterstitial();
    } else {
        engine::Log::Debug("============== Rewarded ShowInterstitial: none available");
        interstitialShownEvent_.Raise();
    }
}

// Neither the cool-down nor forceDisableAds holds a rewarded video back; both apply to
// interstitials, and the switch to banners as well.
void Rewarded::ShowRewarded() {
    engine::Log::Debug("============== Rewarded ShowRewarded");
    if (AdProviderBase* p = Provider()) p->ShowRewarded();
}

void Rewarded::ShowBanner() {
    if (forceDisableAds) return;
    if (AdProviderBase* p = Provider()) p->ShowBanner();
}

// Pushes interstitials back too, so one does not follow directly on a rewarded video. With the
// release provider a watched video passes here twice, true and then false, so a listener must not
// read the later false as the loss of the reward.
void Rewarded::OnRewardedVideoAdShown(bool shown) {
    RestartCoolDown();
    engine::Log::Debug("============== Rewarded video result: {0}", shown);
    RewardedShownEvent.Raise(shown);
}

void Rewarded::OnInterstitialAdShown() {
    RestartCoolDown();
    interstitialShownEvent_.Raise();
}

// The cool-down already restarted when the show was asked for; only the waiting ends.
void Rewarded::OnInterstitialAdShowFailed() {
    engine::Log::Debug("============== Rewarded interstitial failed to start; carrying on without it");
    interstitialShownEvent_.Raise();
}

}  // namespace Kernel::Advertising
