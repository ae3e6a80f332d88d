// The plain object behind the mediation layer's facade: it creates one of every registered
// mediator, attribution and analytics class, initializes them in that order, and hands every ad
// request to every mediator and every tracking call to the analytics and attribution platforms.
// An ad is available when any mediator has one.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/IMediator.h"
#include "ads/InitializationStatus.h"
#include "ads/VelkAnalyticsHelper.h"

namespace Kernel::Advertising {

class VelkBridge {
public:
    VelkBridge();
    // Mediators go first: each one's network listener is detached (waiting for a callback in
    // flight on the network's thread), so no late callback reaches the helper or a platform that
    // is already gone.
    ~VelkBridge();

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

    // Tracking, to every analytics platform (and purchases, ad revenue and attribution events to
    // every attribution platform too). Before the layer has started there is nobody to tell.
    void TrackInAppPurchaseEvent(const std::string& currency, double amount, const std::string& itemType, const std::string& itemId);
    void TrackResourceEvent(Kernel::Analysis::ResourceFlowType flow, const std::string& currency, float amount, const std::string& itemType,
                            const std::string& itemId);
    void TrackProgressionEvent(Kernel::Analysis::ProgressionStatus status, const std::string& progression01);
    void TrackProgressionEvent(Kernel::Analysis::ProgressionStatus status, const std::string& progression01, const std::string& progression02);
    void TrackProgressionEvent(Kernel::Analysis::ProgressionStatus status, const std::string& progression01, const std::string& progression02,
                               const std::string& progression03);
    void TrackErrorEvent(const std::string& severity, const std::string& message);
    void TrackDesignEvent(const std::string& eventName, std::optional<float> value = std::nullopt);
    void TrackAdEvent(const std::string& action, const std::string& adType, const std::string& placement);
    void TrackAdRevenue(const std::string& network, const std::string& placement, double revenue, const std::string& currency);
    void TrackAttributionEvent(const std::string& name, const std::map<std::string, std::string>& values = {});
    void SetCustomDimension01(const std::string& value);
    void SetCustomDimension02(const std::string& value);
    void SetCustomDimension03(const std::string& value);

    std::vector<std::unique_ptr<IMediator>> mediators;
    std::vector<std::unique_ptr<IAttribution>> attributions;
    std::vector<std::unique_ptr<IAnalyticsComponent>> analytics;
    std::shared_ptr<InitializationStatus> initializationStatus;
    std::unique_ptr<VelkAnalyticsHelper> analyticsHelper;

private:
    std::vector<std::string> mediatorNames_, attributionNames_, analyticsNames_;
    bool started_ = false;
};

}  // namespace Kernel::Advertising
