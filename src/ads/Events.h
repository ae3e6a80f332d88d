// The mediation layer's event hub: mediators report every ad result here, and the game's
// provider listens without holding the hub. The events are static; the instance methods raise
// them at once, on the calling thread (mediators post the ones the game acts on to the main thread
// first).
#pragma once
#include <string>

#include "ads/VideoAdReward.h"
#include "engine/core/Event.h"

namespace Kernel::Advertising {

// The events belong to the class, so all Events objects raise the same ones and destroying an
// object ends no subscription. Each Raise method forwards its arguments to the one event it is
// named after and does nothing else: no event follows from another, no state is kept, and nothing
// here checks that they come in a sensible order.
class Events {
public:
    static inline engine::Event<> onInitialized;
    // The string is the placement given to the Raise method, here and in the other events of one
    // string.
    static inline engine::Event<std::string> onRewardedVideoAdClosedEvent;
    // Availability comes first, then the placement it applies to; a listener has to take both.
    static inline engine::Event<bool, std::string> onRewardedVideoAvailabilityChangedEvent;
    static inline engine::Event<std::string> onRewardedVideoAdStartedEvent;
    // Unlike the started event this one names no placement, so a listener that needs it must keep
    // the one from the start.
    static inline engine::Event<> onRewardedVideoAdEndedEvent;
    // Raising the closed event does not raise this one, so closing alone tells a listener nothing
    // about a reward.
    static inline engine::Event<VideoAdReward> onRewardedVideoAdRewardedEvent;
    // Carries the placement, not the cause of the failure.
    static inline engine::Event<std::string> onRewardedVideoAdShowFailedEvent;
    static inline engine::Event<std::string> onRewardedVideoAdClicked;
    // Ready, load failed, opened and closed carry nothing, while the two show results and the
    // click name their placement.
    static inline engine::Event<> onInterstitialAdReadyEvent;
    static inline engine::Event<> onInterstitialAdLoadFailedEvent;
    static inline engine::Event<std::string> onInterstitialAdShowSucceededEvent;
    static inline engine::Event<std::string> onInterstitialAdShowFailedEvent;
    static inline engine::Event<std::string> onInterstitialAdClickedEvent;
    static inline engine::Event<> onInterstitialAdOpenedEvent;
    static inline engine::Event<> onInterstitialAdClosedEvent;
    // Leaving the application and dismissing the screen carry no placement; the other four banner
    // events do.
    static inline engine::Event<> onBannerAdLeftApplicationEvent;
    static inline engine::Event<> onBannerAdScreenDismissedEvent;
    static inline engine::Event<std::string> onBannerAdScreenPresentedEvent;
    static inline engine::Event<std::string> onBannerAdClickedEvent;
    static inline engine::Event<std::string> onBannerAdLoadFailedEvent;
    static inline engine::Event<std::string> onBannerAdLoadedEvent;

    // The Raise methods can be const because they touch only static events, so a const Events
    // object is enough to report through.
    void RaiseInitialized() const { onInitialized.Raise(); }
    void RaiseRewardedVideoAdClosedEvent(const std::string& placement) const { onRewardedVideoAdClosedEvent.Raise(placement); }
    void RaiseRewardedVideoAvailabilityChangedEvent(bool available, const std::string& placement) const {
        onRewardedVideoAvailabilityChangedEvent.Raise(available, placement);
    }
    void RaiseRewardedVideoAdStartedEvent(const std::string& placement) const { onRewardedVideoAdStartedEvent.Raise(placement); }
    void RaiseRewardedVideoAdEndedEvent() const { onRewardedVideoAdEndedEvent.Raise(); }
    void RaiseRewardedVideoAdRewardedEvent(const VideoAdReward& reward) const { onRewardedVideoAdRewardedEvent.Raise(reward); }
    void RaiseRewardedVideoAdShowFailedEvent(const std::string& placement) const { onRewardedVideoAdShowFailedEvent.Raise(placement); }
    void RaiseRewardedVideoAdClicked(const std::string& placement) const { onRewardedVideoAdClicked.Raise(placement); }
    void RaiseInterstitialAdReadyEvent() const { onInterstitialAdReadyEvent.Raise(); }
    void RaiseInterstitialAdLoadFailedEvent() const { onInterstitialAdLoadFailedEvent.Raise(); }
    void RaiseInterstitialAdShowSucceededEvent(const std::string& placement) const { onInterstitialAdShowSucceededEvent.Raise(placement); }
    void RaiseInterstitialAdShowFailedEvent(const std::string& placement) const { onInterstitialAdShowFailedEvent.Raise(placement); }
    void RaiseInterstitialAdClickedEvent(const std::string& placement) const { onInterstitialAdClickedEvent.Raise(placement); }
    void RaiseInterstitialAdOpenedEvent() const { onInterstitialAdOpenedEvent.Raise(); }
    void RaiseInterstitialAdClosedEvent() const { onInterstitialAdClosedEvent.Raise(); }
    void RaiseBannerAdLeftApplicationEvent() const { onBannerAdLeftApplicationEvent.Raise(); }
    void RaiseBannerAdScreenDismissedEvent() const { onBannerAdScreenDismissedEvent.Raise(); }
    void RaiseBannerAdScreenPresentedEvent(const std::string& placement) const { onBannerAdScreenPresentedEvent.Raise(placement); }
    void RaiseBannerAdClickedEvent(const std::string& placement) const { onBannerAdClickedEvent.Raise(placement); }
    void RaiseBannerAdLoadFailedEvent(const std::string& placement) const { onBannerAdLoadFailedEvent.Raise(placement); }
    void RaiseBannerAdLoadedEvent(const std::string& placement) const { onBannerAdLoadedEvent.Raise(placement); }
};

}  // namespace Kernel::Advertising
