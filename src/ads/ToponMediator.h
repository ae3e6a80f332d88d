// The mediator for the ad network: at start-up it reads the account keys and ad units from its
// configuration file, starts the analytics and tracking SDKs, starts the ad network and loads an
// interstitial and a rewarded video; it shows them and the bottom banner on request, reloads after
// every close, reports every answer of the network through the layer's events (the reward and the
// closes on the main thread), records the tracking milestones of ad shows and play time, and
// counts foreground play time across pauses.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/Events.h"
#include "ads/IMediator.h"
#include "ads/LocalAdNetwork.h"

namespace Kernel::Advertising {

class ToponMediator : public IMediator {
public:
    enum class AdType : int32_t { REWARDED_VIDEO = 0, INTERSTITIAL = 1, BANNER = 2, SPLASH_TOPON = 3 };
    static constexpr double kBannerHeightPerWidth = 0.1375;  // 148 of 1080 pixels
    static constexpr double kEnoughPlayTimeSeconds = 480.0;
    static constexpr const char* kInterstitialShowCountKey = "onInterstitialAdShowCountKey";
    static constexpr const char* kRewardedPlayCountKey = "onRewardedVideoAdPlayCountKey";
    static constexpr const char* kReportedPlayTimeKey = "hasReportedEnoughtPlayTimeKey";

    ToponMediator();
    ~ToponMediator() override;

    std::optional<nlohmann::json> configurationData;
    Events events;
    std::atomic<bool> BannerLoaded{false};
    std::atomic<bool> BannerPresenting{false};
    int64_t LastResumeTImeOrGameLauchedTime = 0;
    double duration = 0.0;
    std::map<AdType, std::string> defaultAdIds;

    // Reads the configuration file's text; false when it is missing or not a JSON object of texts
    // (entries that are not texts are reported and read as empty).
    static bool ParseConfiguration(const std::string& text, nlohmann::json& out, std::string* error);
    // The configured value of `key`, or the empty text.
    std::string ConfigValue(const std::string& key) const;

    void Initialize() override;
    void Initialize(std::function<void()> onInitialized);
    void OnApplicationPause(bool paused) override;
    void ValidateIntegration() override {}
    void SetUserIsAboveRequiredAge(bool) override {}
    void SetTermsAndConditionsAcceptance(bool) override {}
    void SetAnalyticsTrackingConsentGranted(bool) override {}
    void SetTailoredAdsConsentGranted(bool) override {}
    void RegisterEvents() override {}
    void ShowRewardedVideoAd(const std::string& placement) override;
    bool IsRewardedVideoAdAvailable(const std::string& placement) override;
    void LoadBanner(BannerSize size, BannerPosition position, const std::string& placement, glm::vec4 backgroundColor) override;
    void ShowBanner(const std::string& placement) override;
    void HideBanner(const std::string& placement) override;
    void DestroyBanner(const std::string& placement) override;
    void ShowInterstitial(const std::string& placement) override;
    bool IsInterstitialAvailable(const std::string& placement) override;

    void loadSplashAd(const std::string& placement);
    std::string GetAdIdOrDefault(AdType type, const std::string& placement) const;
    void GetDefaultAdIds() {}
    void OnAttibutionCallback(const std::string&, int32_t) {}
    // The distribution channel of the installed package; none when the platform cannot tell.
    static std::optional<std::string> fetchChannelFromToutiao();

    // The banner's rectangle for a screen (pixels, origin top-left): the full width (of the
    // portrait play field on a wide window), 0.1375 of it high, on the bottom edge.
    struct Rect {
        int x, y, width, height;
    };
    static Rect BannerRect(int screenWidth, int screenHeight);

    // The network's answers (any thread).
    class Listener;

private:
    void RecordInterstitialShown();
    void RecordRewardedStarted();
    static void CountShow(const char* key, int32_t limit);

    std::shared_ptr<Listener> listener_;
    std::mutex bannerMutex_;
    std::atomic<bool> bannerHidden_{false};
};

}  // namespace Kernel::Advertising
