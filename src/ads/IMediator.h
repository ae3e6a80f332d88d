// The pluggable parts of the mediation layer: ad network mediators, attribution platforms and
// analytics platforms. Each class registers itself by name; the bridge finds every registered
// class of a kind, creates one of each and initializes them in order.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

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

class IAttribution {
public:
    virtual ~IAttribution() = default;
    virtual void Initialize() = 0;
};

class IAnalyticsComponent {
public:
    virtual ~IAnalyticsComponent() = default;
    virtual void Initialize() = 0;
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
