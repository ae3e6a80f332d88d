/*
 * Connects the mediation layer's static events to the provider results that game code hears, and
 * passes requests on to the OzmoBrix instance with the loaded placements. Init makes the
 * subscriptions and OnDestroy ends them, so results flow only between the two. While there is no
 * OzmoBrix instance, show and hide requests do nothing and availability reads as false.
 */
#include "ads/OzmoProvider.h"

#include "ads/Events.h"
#include "ads/OzmoBrix.h"
#include "ads/OzmoLoomComponent.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace Kernel::Advertising {

static engine::TypeBuilder<OzmoProvider> reg_ =
    engine::TypeBuilder<OzmoProvider>("OzmoProvider").Base<AdProviderBase>().Field("Placements", &OzmoProvider::Placements);

void OzmoProvider::Init() {
    if (!Placements) Placements = engine::Assets::Load<AdPlacements>(AdPlacements::kConfigFile);  // logs when missing
    engine::Ref<OzmoProvider> self(this);
    rewardedConn_ = Events::onRewardedVideoAdRewardedEvent.Subscribe([self](VideoAdReward) {
        if (self) self->OnRewardedShown(true);
    });
    rewardedClosedConn_ = Events::onRewardedVideoAdClosedEvent.Subscribe([self](std::string) {
        if (self) self->OnRewardedShown(false);
    });
    interstitialClosedConn_ = Events::onInterstitialAdClosedEvent.Subscribe([self] {
        if (self) self->OnInterstitialShown();
    });
    // The network reports a failed start on its own thread; the game hears of it on the main one.
    interstitialFailedConn_ = Events::onInterstitialAdShowFailedEvent.Subscribe([self](std::string placement) {
        // Both values are captured by copy because the action runs after this handler has
        // returned. The provider may go away in between, so self is tested when the action runs,
        // not when it is queued.
        OzmoLoomComponent::QueueOnMainThread([self, placement] {
            engine::Log::Debug("============== OzmoProvider interstitial {0} failed to show", placement);
            if (self) self->OnInterstitialShowFailed();
        });
    });
}

void OzmoProvider::OnDestroy() {
    rewardedConn_.Disconnect();
    rewardedClosedConn_.Disconnect();
    interstitialClosedConn_.Disconnect();
    interstitialFailedConn_.Disconnect();
}

// When no config could be loaded, callers get one shared, default-constructed AdPlacements, so
// they can read a placement without a null test.
const AdPlacements& OzmoProvider::Ids() const {
    static const AdPlacements none;
    return Placements ? *Placements : none;
}

void OzmoProvider::ShowInterstitial() {
    if (OzmoBrix* brix = OzmoBrix::Instance()) brix->ShowInsterstitial(Ids().InterstitialPlacement);
}
bool OzmoProvider::IsInterstitialAvailable() {
    OzmoBrix* brix = OzmoBrix::Instance();
    return brix && brix->velkBridge->IsInterstitialAvailable(Ids().InterstitialPlacement);
}
void OzmoProvider::ShowRewarded() {
    if (OzmoBrix* brix = OzmoBrix::Instance()) brix->ShowRewardedVideoAd(Ids().RewardedPlacement);
}
bool OzmoProvider::IsRewardedAvailable() {
    OzmoBrix* brix = OzmoBrix::Instance();
    return brix && brix->velkBridge->IsRewardedVideoAdAvailable(Ids().RewardedPlacement);
}
void OzmoProvider::ShowBanner() {
    if (OzmoBrix* brix = OzmoBrix::Instance()) brix->ShowBanner(Ids().BannerPlacement);
}
void OzmoProvider::HideBanner() {
    if (OzmoBrix* brix = OzmoBrix::Instance()) brix->velkBridge->HideBanner(Ids().BannerPlacement);
}

}  // namespace Kernel::Advertising
