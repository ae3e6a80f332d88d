// The mediation layer's facade, one per run: it starts the layer when the network is there (and
// waits for it, polling every 3 s, when it is not), turns every ad request made without network
// into an immediate failure event, forwards pauses to the mediators, and serves the game
// controller's bottom banner.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ads/DelayTask.h"
#include "ads/Events.h"
#include "ads/NetworkHelper.h"
#include "ads/VelkBridge.h"
#include "core/kernel/AdHooks.h"
#include "engine/core/Component.h"

namespace Kernel::Advertising {

// Most public calls forward to velkBridge without a null test, so that pointer must stay set for
// as long as the component is in use. State is used on the main thread: the timer callback and the
// watcher both queue their work there.
class OzmoBrix : public engine::Component, public Kernel::IBannerMediation {
public:
    // Time between two checks while actions are waiting; a recovery is noticed up to about 3
    // seconds late.
    static constexpr int64_t REACHABILITY_WAIT_MS = 3000;

    // Awake copies this into the logger. Changing it later has no effect by itself; call SetDebug
    // for that.
    bool debugEnabled = true;  // authored
    // Created with the component, so forwarding calls have a target even before Awake has
    // initialized the bridge.
    std::unique_ptr<VelkBridge> velkBridge = std::make_unique<VelkBridge>();
    // Raised directly by this class for requests refused without network.
    Events events;
    // Name and action pairs, added at the back and run from the front.
    std::deque<std::pair<std::string, std::function<void()>>> unreachableNetworkActionQueue;
    // Null when no check is scheduled; cancelled in OnDestroy.
    std::shared_ptr<DelayTask> unreachableNetworkTaskDelay;
    // Wall-clock ticks taken in Awake, 0 before that.
    int64_t GameLaunchedTime = 0;

    // The instance, or the first one in the scenes, or (with a warning) a new one.
    static OzmoBrix* Instance();
    // The instance if there is one, without searching or creating.
    static OzmoBrix* Existing() { return _instance; }

    // False while initialization is still waiting for the network.
    bool IsInitialized() const { return velkBridge && velkBridge->IsInitialized(); }
    // Carrier data and a local network both count as reachable. It reads an atomic, so any thread
    // may ask.
    static bool IsNetworkReachable() { return NetworkHelper::PlatformReachability() != NetworkReachability::NotReachable; }
    // The action may run much later, so whatever it captures must live as long as this component.
    void CheckNetworkReachabilityBeforeAction(const std::string& name, std::function<void()> action);
    // Does nothing if a check is already pending.
    void WaitForReachability();
    static void SetDebug(bool enabled);

    // Does not wait for the network: offline, the show-failed event is raised before the call
    // returns.
    void ShowRewardedVideoAd(const std::string& placement);
    void ShowInsterstitial(const std::string& placement);
    void LoadBanner(const std::string& placement);
    void LoadBanner(BannerPosition position, const std::string& placement);
    void LoadBanner(BannerSize size, const std::string& placement);
    void LoadBanner(glm::vec4 backgroundColor, const std::string& placement);
    // The overload the others end in; offline it raises the load-failed event.
    void LoadBanner(BannerSize size, BannerPosition position, const std::string& placement, glm::vec4 backgroundColor);
    void ShowBanner(const std::string& placement) override;
    void HideBanner(const std::string& placement) override;
    void DestroyBanner(const std::string& placement);
    bool IsRewardedVideoAdAvailable(const std::string& placement);
    bool IsInterstitialAvailable(const std::string& placement);
    void ValidateIntegration();
    void SetUserIsAboveRequiredAge(bool value);
    void SetTermsAndConditionsAcceptance(bool value);
    void SetAnalyticsTrackingConsentGranted(bool value);
    void SetTailoredAdsConsentGranted(bool value);
    // Called through the pause subscription made in Awake.
    void OnApplicationPause(bool paused);
    // The tracking calls below only pass their arguments on; they neither check the network nor
    // queue anything.
    void TrackInAppPurchaseEvent(const std::string& currency, double amount, const std::string& itemType, const std::string& itemId) {
        velkBridge->TrackInAppPurchaseEvent(currency, amount, itemType, itemId);
    }
    void TrackResourceEvent(Kernel::Analysis::ResourceFlowType flow, const std::string& currency, float amount, const std::string& itemType,
                            const std::string& itemId) {
        velkBridge->TrackResourceEvent(flow, currency, amount, itemType, itemId);
    }
    // One overload per depth of progression, so unused levels need not be passed.
    void TrackProgressionEvent(Kernel::Analysis::ProgressionStatus status, const std::string& p1) { velkBridge->TrackProgressionEvent(status, p1); }
    void TrackProgressionEvent(Kernel::Analysis::ProgressionStatus status, const std::string& p1, const std::string& p2) {
        velkBridge->TrackProgressionEvent(status, p1, p2);
    }
    void TrackProgressionEvent(Kernel::Analysis::ProgressionStatus status, const std::string& p1, const std::string& p2, const std::string& p3) {
        velkBridge->TrackProgressionEvent(status, p1, p2, p3);
    }
    void TrackErrorEvent(const std::string& severity, const std::string& message) { velkBridge->TrackErrorEvent(severity, message); }
    // Without a value the event is sent with none, which differs from sending 0.
    void TrackDesignEvent(const std::string& eventName, std::optional<float> value = std::nullopt) { velkBridge->TrackDesignEvent(eventName, value); }
    void TrackAdEvent(const std::string& action, const std::string& adType, const std::string& placement) {
        velkBridge->TrackAdEvent(action, adType, placement);
    }
    void TrackAdRevenue(const std::string& network, const std::string& placement, double revenue, const std::string& currency) {
        velkBridge->TrackAdRevenue(network, placement, revenue, currency);
    }
    void TrackAttributionEvent(const std::string& name, const std::map<std::string, std::string>& values = {}) {
        velkBridge->TrackAttributionEvent(name, values);
    }
    void SetCustomDimension01(const std::string& value) { velkBridge->SetCustomDimension01(value); }
    void SetCustomDimension02(const std::string& value) { velkBridge->SetCustomDimension02(value); }
    void SetCustomDimension03(const std::string& value) { velkBridge->SetCustomDimension03(value); }

    // The game controller's banner: loaded at the bottom, shown at every start menu.
    void LoadBottomBanner(const std::string& placement) override { LoadBanner(BannerPosition::BOTTOM, placement); }

    void Awake() override;
    void OnDestroy() override;
    // Everything here is driven by calls, events and timers, so the per-frame hooks are turned
    // off.
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    // Set by Awake and cleared by OnDestroy, so it is null between runs.
    static inline OzmoBrix* _instance = nullptr;
    NetworkHelper networkHelper_;
    // Declared after networkHelper_, so it is destroyed first and reachabilityConn_ goes while its
    // event still exists.
    engine::ScopedConnection pauseConn_, reachabilityConn_;
};

}  // namespace Kernel::Advertising
