/*
 * Starts the mediation layer and stands between the game and the bridge that does the work. Awake
 * claims the single instance, sets up the main-thread queue and the reachability watcher, then
 * initializes the bridge, or queues that step while there is no network. A timer then checks again
 * until the network returns, and the queued actions run on the main thread in the order they came.
 * Ad requests are not queued: without network they fail at once through the events object.
 */
#include "ads/OzmoBrix.h"

#include "ads/OzmoLoomComponent.h"
#include "ads/VelkGamesLog.h"
#include "core/kernel/WallClock.h"
#include "engine/core/App.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Reflection.h"

namespace Kernel::Advertising {

static engine::TypeBuilder<OzmoBrix> reg_ =
    engine::TypeBuilder<OzmoBrix>("OzmoBrix").Base<engine::Component>().Field("debugEnabled", &OzmoBrix::debugEnabled);

// Falls back in steps: the claimed instance, one found in the scenes, then a new object. Returns
// null when no app is running, so callers must check.
OzmoBrix* OzmoBrix::Instance() {
    if (_instance) return _instance;
    engine::App* app = engine::App::Current();
    if (!app) return nullptr;
    if (OzmoBrix* found = app->FindObjectOfType<OzmoBrix>()) return found;
    VelkGamesLog::Warning(
        "WARNING! Velk Brix not initialized. Please ensure Velk Brix prefab is present in your scene hierarchy. Prefab can be found under "
        "Assets/Ozmo Brix/Core/Prefabs folder");
    engine::SceneObject* obj = app->CreateObject("Velk Brix");
    return obj->AddComponent<OzmoBrix>();
}

void OzmoBrix::SetDebug(bool enabled) { VelkGamesLog::debugEnabled = enabled; }

void OzmoBrix::Awake() {
    // A second copy destroys its own scene object and leaves before it subscribes to anything, so
    // pauses are not forwarded twice.
    if (_instance && _instance != this) {
        engine::Destroy(GetSceneObject());
        return;
    }
    _instance = this;
    engine::App* app = engine::App::Current();
    // Only a root object is kept across scene loads here; one with a parent is left to its
    // parent's lifetime.
    if (app && !GetTransform().Parent()) app->DontDestroyOnLoad(GetSceneObject());
    OzmoLoomComponent::Initialize();  // the main-thread queue the mediators answer through
    GameLaunchedTime = Kernel::WallClock::NowTicks();
    SetDebug(debugEnabled);
    VelkGamesLog::Debug("[Velk Brix] Initializing Velk Brix");
    pauseConn_ = engine::AppLifecycle::PauseChanged.Subscribe([this](bool paused) { OnApplicationPause(paused); });
    // Subscribed before listening starts, so the first change is not missed.
    reachabilityConn_ = networkHelper_.OnNetworkReachabilityChange.Subscribe(
        [](NetworkReachability r) { VelkGamesLog::Debug("[Velk Brix] Network reachability changed: {0}", NetworkReachabilityName(r)); });
    networkHelper_.StartListening();
    // Comes last because the action may run right here, when the network is up.
    CheckNetworkReachabilityBeforeAction("VelkBridge.Initialize", [this] { velkBridge->Initialize(); });
}

void OzmoBrix::OnDestroy() {
    // Ends the watcher's job, which would otherwise hold its worker.
    networkHelper_.StopListening();
    if (unreachableNetworkTaskDelay) unreachableNetworkTaskDelay->Cancel();
    // A duplicate destroyed by Awake must not clear the instance that is in use.
    if (_instance == this) _instance = nullptr;
}

// Runs the action before returning when the network is up; otherwise it is kept for later, and the
// name serves only the log.
void OzmoBrix::CheckNetworkReachabilityBeforeAction(const std::string& name, std::function<void()> action) {
    if (IsNetworkReachable()) {
        if (action) action();
        return;
    }
    VelkGamesLog::Warning("[Velk Brix] Network not reachable. Deferring call to {0} until network available again.", name);
    unreachableNetworkActionQueue.emplace_back(name, std::move(action));
    WaitForReachability();
}

void OzmoBrix::WaitForReachability() {
    // One delay serves the whole queue, so three deferred actions still mean one timer.
    if (unreachableNetworkTaskDelay && unreachableNetworkTaskDelay->IsPending()) return;
    // Held as a Ref and tested on the main thread, since the component may be destroyed during the
    // delay.
    engine::Ref<OzmoBrix> self(this);
    // The delay runs on the layer's timer; what follows it runs on the main thread.
    unreachableNetworkTaskDelay = DelayTask::Start(REACHABILITY_WAIT_MS, [self] {
        OzmoLoomComponent::QueueOnMainThread([self] {
            if (!self) return;
            OzmoBrix* brix = self.Get();
            if (IsNetworkReachable() && !brix->unreachableNetworkActionQueue.empty()) {
                VelkGamesLog::Debug("[Velk Brix] Network recovered. Executing deferred actions");
                while (!brix->unreachableNetworkActionQueue.empty()) {
                    auto entry = std::move(brix->unreachableNetworkActionQueue.front());
                    // The entry leaves the queue before it runs, so an action that defers more
                    // work does not disturb it.
                    brix->unreachableNetworkActionQueue.pop_front();
                    if (entry.second) entry.second();
                }
                VelkGamesLog::Debug("[Velk Brix] Deferred actions successfully invoked");
            }
            // Dropping the finished delay first lets the next call pass the pending check and
            // start a new one.
            brix->unreachableNetworkTaskDelay.reset();
            // Still offline: wait another 3000 ms, and so on until the network is back.
            if (!IsNetworkReachable()) brix->WaitForReachability();
        });
    });
}

// The failure event carries the placement, so listeners can tell which request failed.
void OzmoBrix::ShowRewardedVideoAd(const std::string& placement) {
    if (IsNetworkReachable()) velkBridge->ShowRewardedVideoAd(placement);
    else events.RaiseRewardedVideoAdShowFailedEvent(placement);
}

void OzmoBrix::ShowInsterstitial(const std::string& placement) {
    if (IsNetworkReachable()) velkBridge->ShowInsterstitial(placement);
    else events.RaiseInterstitialAdShowFailedEvent(placement);
}

// The short forms fill in a standard banner, the bottom position and an all-zero background, then
// call the full overload, where the network is checked.
void OzmoBrix::LoadBanner(const std::string& placement) { LoadBanner(BannerSize::BANNER, BannerPosition::BOTTOM, placement, glm::vec4(0.0f)); }
void OzmoBrix::LoadBanner(BannerPosition position, const std::string& placement) {
    LoadBanner(BannerSize::BANNER, position, placement, glm::vec4(0.0f));
}
void OzmoBrix::LoadBanner(BannerSize size, const std::string& placement) { LoadBanner(size, BannerPosition::BOTTOM, placement, glm::vec4(0.0f)); }
void OzmoBrix::LoadBanner(glm::vec4 backgroundColor, const std::string& placement) {
    LoadBanner(BannerSize::BANNER, BannerPosition::BOTTOM, placement, backgroundColor);
}
void OzmoBrix::LoadBanner(BannerSize size, BannerPosition position, const std::string& placement, glm::vec4 backgroundColor) {
    if (IsNetworkReachable()) velkBridge->LoadBanner(size, position, placement, backgroundColor);
    else events.RaiseBannerAdLoadFailedEvent(placement);
}

// From here on calls go straight to the bridge without a network check; only loading a banner
// needs one.
void OzmoBrix::ShowBanner(const std::string& placement) { velkBridge->ShowBanner(placement); }
void OzmoBrix::HideBanner(const std::string& placement) { velkBridge->HideBanner(placement); }
void OzmoBrix::DestroyBanner(const std::string& placement) { velkBridge->DestroyBanner(placement); }
bool OzmoBrix::IsRewardedVideoAdAvailable(const std::string& placement) { return velkBridge->IsRewardedVideoAdAvailable(placement); }
bool OzmoBrix::IsInterstitialAvailable(const std::string& placement) { return velkBridge->IsInterstitialAvailable(placement); }
void OzmoBrix::ValidateIntegration() { velkBridge->ValidateIntegration(); }
void OzmoBrix::SetUserIsAboveRequiredAge(bool value) { velkBridge->SetUserIsAboveRequiredAge(value); }
void OzmoBrix::SetTermsAndConditionsAcceptance(bool value) { velkBridge->SetTermsAndConditionsAcceptance(value); }
void OzmoBrix::SetAnalyticsTrackingConsentGranted(bool value) { velkBridge->SetAnalyticsTrackingConsentGranted(value); }
void OzmoBrix::SetTailoredAdsConsentGranted(bool value) { velkBridge->SetTailoredAdsConsentGranted(value); }
void OzmoBrix::OnApplicationPause(bool paused) { velkBridge->OnApplicationPause(paused); }

}  // namespace Kernel::Advertising
