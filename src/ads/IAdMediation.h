// What the release ad provider needs from the mediation layer over the ad network: show and
// availability requests by placement, the banner, and the result signals. The signals are raised
// on the main thread (the layer posts the network's callbacks through the main-thread queue).
// Until the real layer is installed, a local stand-in plays short skippable "videos".
#pragma once
#include <memory>
#include <string>

#include "ads/VideoAdReward.h"
#include "engine/core/Event.h"

namespace Kernel::Advertising {

class IAdMediation {
public:
    virtual ~IAdMediation() = default;

    virtual void ShowRewardedVideoAd(const std::string& placement) = 0;
    virtual bool IsRewardedVideoAdAvailable(const std::string& placement) = 0;
    virtual void ShowInsterstitial(const std::string& placement) = 0;
    virtual bool IsInterstitialAvailable(const std::string& placement) = 0;
    virtual void ShowBanner(const std::string& placement) = 0;
    virtual void HideBanner(const std::string& placement) = 0;

    engine::Event<VideoAdReward> onRewardedVideoAdRewardedEvent;  // watched to the end
    engine::Event<std::string> onRewardedVideoAdClosedEvent;       // closed, rewarded or not (placement)
    engine::Event<std::string> onRewardedVideoAdShowFailedEvent;   // could not be shown (placement)
    engine::Event<> onInterstitialAdClosedEvent;
    engine::Event<std::string> onInterstitialAdShowFailedEvent;    // could not be shown (placement)

    // The installed layer; the local stand-in, made on first use, when none is.
    static std::shared_ptr<IAdMediation> Current();
    // Null goes back to the local stand-in.
    static void Install(std::shared_ptr<IAdMediation> mediation);
};

}  // namespace Kernel::Advertising
