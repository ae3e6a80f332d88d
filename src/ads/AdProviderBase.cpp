/*
 * Raises the provider's events; in this base both show calls report success before they return,
 * and when nothing is available they raise nothing.
 */
#include "ads/AdProviderBase.h"

#include "engine/core/Reflection.h"

namespace Kernel::Advertising {

static engine::TypeBuilder<AdProviderBase> reg_ = engine::TypeBuilder<AdProviderBase>("AdProviderBase").Base<engine::Component>();

void AdProviderBase::ShowRewarded() {
    if (IsRewardedAvailable()) RewardedVideoAdShownEvent.Raise(true);
}

void AdProviderBase::ShowInterstitial() {
    // Goes through the virtual method, so an override of OnInterstitialShown takes part here.
    if (IsInterstitialAvailable()) OnInterstitialShown();
}

void AdProviderBase::OnRewardedShown(bool shown) { RewardedVideoAdShownEvent.Raise(shown); }
void AdProviderBase::OnInterstitialShown() { InterstitialAdShownEvent.Raise(); }
void AdProviderBase::OnInterstitialShowFailed() { InterstitialAdShowFailedEvent.Raise(); }

}  // namespace Kernel::Advertising
