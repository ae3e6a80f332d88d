// The plain object behind the mediation layer's facade: it creates one of every registered
// mediator, attribution and analytics class, initializes them in that order, and hands every ad
// request to every mediator. An ad is available when any mediator has one.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ads/IMediator.h"
#include "ads/InitializationStatus.h"

namespace Kernel::Advertising {

class VelkBridge {
public:
    VelkBridge();

    // Creates and initializes the parts (main thread, once).
    void Initialize();
    bool IsInitialized() const { return initializationStatus->IsInitialized(); }

    void OnApplicationPause(bool paused);
    void ValidateIntegration();
    void SetUserIsAboveRequiredAge(bool value);
    void SetTermsAndConditionsAcceptance(bool value);
    void SetAnalyticsTrackingConsentGranted(bool value);
    void SetTailoredAdsConsentGranted(bool value);

    void ShowRewardedVideoAd(const std::string& placement);
    bool IsRewardedVideoAdAvailable(const std::string& placement);
    void ShowInsterstitial(const std::string& placement);
    bool IsInterstitialAvailable(const std::string& placement);
    void LoadBanner(BannerSize size, BannerPosition position, const std::string& placement, glm::vec4 backgroundColor);
    void ShowBanner(const std::string& placement);
    void HideBanner(const std::string& placement);
    void DestroyBanner(const std::string& placement);

    std::vector<std::unique_ptr<IMediator>> mediators;
    std::vector<std::unique_ptr<IAttribution>> attributions;
    std::vector<std::unique_ptr<IAnalyticsComponent>> analytics;
    std::shared_ptr<InitializationStatus> initializationStatus;

private:
    std::vector<std::string> mediatorNames_, attributionNames_, analyticsNames_;
    bool started_ = false;
};

}  // namespace Kernel::Advertising
