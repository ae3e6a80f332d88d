// Where the ad controller gets its videos and interstitials. This base is itself the simulating
// provider used while developing: everything is available, and every rewarded video counts as
// watched and rewarded at once, inside the call. The release provider overrides the operations.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Kernel::Advertising {

class AdProviderBase : public engine::Component {
public:
    engine::Event<bool> RewardedVideoAdShownEvent;  // true: the reward was earned
    engine::Event<> InterstitialAdShownEvent;       // the interstitial was closed
    // An interstitial that was asked for could not be started; nothing will close it.
    engine::Event<> InterstitialAdShowFailedEvent;

    virtual void Init() {}
    virtual void HideBanner() {}
    virtual void ShowBanner() {}
    virtual void ShowRewarded();
    virtual void ShowInterstitial();
    virtual bool IsRewardedAvailable() { return true; }
    virtual bool IsInterstitialAvailable() { return true; }
    virtual void OnRewardedShown(bool shown);
    virtual void OnInterstitialShown();
    virtual void OnInterstitialShowFailed();

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace Kernel::Advertising
