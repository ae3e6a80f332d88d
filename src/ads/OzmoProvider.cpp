#include "ads/OzmoProvider.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace Kernel::Advertising {

static engine::TypeBuilder<OzmoProvider> reg_ =
    engine::TypeBuilder<OzmoProvider>("OzmoProvider").Base<AdProviderBase>().Field("Placements", &OzmoProvider::Placements);

void OzmoProvider::Init() {
    if (!Placements) Placements = engine::Assets::Load<AdPlacements>(AdPlacements::kConfigFile);  // logs when missing
    if (!Mediation) Mediation = IAdMediation::Current();
    engine::Ref<OzmoProvider> self(this);
    rewardedConn_ = Mediation->onRewardedVideoAdRewardedEvent.Subscribe([self](VideoAdReward) {
        if (self) self->OnRewardedShown(true);
    });
    rewardedClosedConn_ = Mediation->onRewardedVideoAdClosedEvent.Subscribe([self](std::string) {
        if (self) self->OnRewardedShown(false);
    });
    interstitialClosedConn_ = Mediation->onInterstitialAdClosedEvent.Subscribe([self] {
        if (self) self->OnInterstitialShown();
    });
    interstitialFailedConn_ = Mediation->onInterstitialAdShowFailedEvent.Subscribe([self](std::string placement) {
        engine::Log::Debug("============== OzmoProvider interstitial {0} failed to show", placement);
        if (self) self->OnInterstitialShowFailed();
    });
}

void OzmoProvider::OnDestroy() {
    rewardedConn_.Disconnect();
    rewardedClosedConn_.Disconnect();
    interstitialClosedConn_.Disconnect();
    interstitialFailedConn_.Disconnect();
}

const AdPlacements& OzmoProvider::Ids() const {
    static const AdPlacements none;
    return Placements ? *Placements : none;
}

void OzmoProvider::ShowInterstitial() {
    if (Mediation) Mediation->ShowInsterstitial(Ids().InterstitialPlacement);
}
bool OzmoProvider::IsInterstitialAvailable() { return Mediation && Mediation->IsInterstitialAvailable(Ids().InterstitialPlacement); }
void OzmoProvider::ShowRewarded() {
    if (Mediation) Mediation->ShowRewardedVideoAd(Ids().RewardedPlacement);
}
bool OzmoProvider::IsRewardedAvailable() { return Mediation && Mediation->IsRewardedVideoAdAvailable(Ids().RewardedPlacement); }
void OzmoProvider::ShowBanner() {
    if (Mediation) Mediation->ShowBanner(Ids().BannerPlacement);
}
void OzmoProvider::HideBanner() {
    if (Mediation) Mediation->HideBanner(Ids().BannerPlacement);
}

}  // namespace Kernel::Advertising
