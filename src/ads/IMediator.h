// The pluggable parts of the mediation layer: ad network mediators, attribution platforms and
// analytics platforms. Each class registers itself by name; the bridge finds every registered
// class of a kind, creates one of each and initializes them in order.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "analytics/ProgressionStatus.h"

namespace Kernel::Advertising {

enum class BannerSize : int32_t { BANNER = 0, LARGE = 1, RECTANGLE = 2, SMART = 3 };
enum class BannerPosition : int32_t { TOP = 0, BOTTOM = 1 };

class IMediator {
public:
    virtual ~IMediator() = default;
    virtual void Initialize() = 0;
    virtual void OnApplicationPause(bool paused) = 0;
    virtual void ValidateIntegration() = 0;
    virtual void SetUserIsAboveRequiredAge(bool value) = 0;
    virtual void SetTermsAndConditionsAcceptance(bool value) = 0;
    virtual void SetAnalyticsTrackingConsentGranted(bool value) = 0;
    virtual void SetTailoredAdsConsentGranted(bool value) = 0;
    virtual void RegisterEvents() = 0;
    virtual void ShowRewardedVideoAd(const std::string& placement) = 0;
    virtual bool IsRewardedVideoAdAvailable(const std::string& placement) = 0;
    virtual void LoadBanner(BannerSize size, BannerPosition position, const std::string& placement, glm::vec4 backgroundColor) = 0;
    virtual void ShowBanner(const std::string& placement) = 0;
    virtual void HideBanner(const std::string& placement) = 0;
    virtual void DestroyBanner(const std::string& placement) = 0;
    virtual void ShowInterstitial(const std::string& placement) = 0;
    virtual bool IsInterstitialAvailable(const std::string& placement) = 0;
};

// A mediator that reports when it has finished initializing.
class IMediatorWithInitializationCallback {
public:
    virtual ~IMediatorWithInitializationCallback() = default;
    virtual void Initialize(std::function<void()> onInitialized) = 0;
};

// What an attribution platform is told: purchases, ad revenue and named attribution events.
class IAttribution {
public:
    virtual ~IAttribution() = default;
    virtual void Initialize() = 0;
    virtual void TrackInAppPurchaseEvent(const std::string& currency, double amount, const std::string& itemType, const std::string& itemId) = 0;
    virtual void TrackAdRevenue(const std::string& network, const std::string& placement, double revenue, const std::string& currency) = 0;
    virtual void TrackAttributionEvent(const std::string& name, const std::map<std::string, std::string>& values) = 0;
};

// What an analytics platform is told: the game's progression, design, resource and error events,
// ad views and revenue, purchases, and up to three custom dimensions that mark every event after.
class IAnalyticsComponent {
public:
    virtual ~IAnalyticsComponent() = default;
    virtual void Initialize() = 0;
    virtual void TrackInAppPurchaseEvent(const std::string& currency, double amount, const std::string& itemType, const std::string& itemId) = 0;
    virtual void TrackResourceEvent(Kernel::Analysis::ResourceFlowType flow, const std::string& currency, float amount,
                                    const std::string& itemType, const std::string& itemId) = 0;
    virtual void TrackProgressionEvent(Kernel::Analysis::ProgressionStatus status, const std::string& progression01,
                                       const std::string& progression02, const std::string& progression03) = 0;
    virtual void TrackErrorEvent(const std::string& severity, const std::string& message) = 0;
    virtual void TrackDesignEvent(const std::string& eventName, std::optional<float> value) = 0;
    virtual void TrackAdEvent(const std::string& action, const std::string& adType, const std::string& placement) = 0;
    virtual void TrackAdRevenue(const std::string& network, const std::string& placement, double revenue, const std::string& currency) = 0;
    virtual void SetCustomDimension(int index, const std::string& value) = 0;  // index 1..3
};

// Classes of one kind, in registration order (a static registration object per class).
template <class Kind>
class ComponentTypes {
public:
    struct Entry {
        std::string name;
        std::function<std::unique_ptr<Kind>()> create;
    };
    static std::vector<Entry>& All() {
        static std::vector<Entry> list;
        return list;
    }
    template <class T>
    struct Register {
        explicit Register(const char* name) {
            All().push_back(Entry{name, [] { return std::unique_ptr<Kind>(new T()); }});
        }
    };
};

using MediatorTypes = ComponentTypes<IMediator>;
using AttributionTypes = ComponentTypes<IAttribution>;
using AnalyticsComponentTypes = ComponentTypes<IAnalyticsComponent>;

}  // namespace Kernel::Advertising
