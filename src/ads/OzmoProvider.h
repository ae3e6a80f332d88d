// The release ad provider: forwards every request to the mediation layer with this build's
// placements and turns the layer's events into provider results. A watched rewarded video gives
// a rewarded result and then, when the video closes, a not-rewarded one; a video closed early
// gives only the latter. An interstitial that cannot be started is reported as a failed show (on
// the main thread), so nobody waits for a close that will never come.
#pragma once
#include <memory>

#include "ads/AdPlacements.h"
#include "ads/AdProviderBase.h"
#include "engine/core/Event.h"

namespace Kernel::Advertising {

class OzmoProvider : public AdProviderBase {
public:
    // When not set before Init, the build's config file.
    std::shared_ptr<AdPlacements> Placements;

    void Init() override;
    void OnDestroy() override;

    void ShowInterstitial() override;
    bool IsInterstitialAvailable() override;
    void ShowRewarded() override;
    bool IsRewardedAvailable() override;
    void ShowBanner() override;
    void HideBanner() override;

private:
    const AdPlacements& Ids() const;
    engine::ScopedConnection rewardedConn_, rewardedClosedConn_, interstitialClosedConn_, interstitialFailedConn_;
};

}  // namespace Kernel::Advertising
