// The stand-in for the mediation layer until the real one is installed: it "plays" a short
// rewarded video or interstitial on a thread of its own, as the ad network would, shows it as a
// full-screen overlay with a countdown and a skip or close button, and reports back through the
// main-thread queue. The player may skip a rewarded video (no reward, only the
// close). It can be told that nothing is ready, or that a show fails after availability was
// reported, to exercise the game's failure paths.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ads/IAdMediation.h"

namespace Kernel::Advertising {

class LocalAdMediation : public IAdMediation, public std::enable_shared_from_this<LocalAdMediation> {
public:
    struct Settings {
        float rewardedSeconds = 1.5f;
        float interstitialSeconds = 1.0f;
        bool rewardedReady = true;
        bool interstitialReady = true;
        bool interstitialShowFails = false;  // reported ready, then fails to start
        bool showScreen = true;              // the full-screen overlay, where there is a UI
    };

    LocalAdMediation() = default;
    explicit LocalAdMediation(Settings s) : settings_(s) {}
    ~LocalAdMediation() override;

    void SetSettings(const Settings& s);
    Settings GetSettings() const;

    void ShowRewardedVideoAd(const std::string& placement) override;
    bool IsRewardedVideoAdAvailable(const std::string& placement) override;
    void ShowInsterstitial(const std::string& placement) override;
    bool IsInterstitialAvailable(const std::string& placement) override;
    void ShowBanner(const std::string& placement) override;
    void HideBanner(const std::string& placement) override;

    // The player's skip button on the running video.
    void Skip();
    bool IsShowing() const;
    bool BannerVisible() const;
    // Blocks until the running video has ended and its signals are posted (tests, shutdown).
    void WaitUntilIdle();

private:
    enum class Kind { Rewarded, Interstitial };
    void Play(Kind kind, const std::string& placement, float seconds, bool fails);
    // Raises on the main thread, if this stand-in still exists then.
    void PostToMain(std::function<void(LocalAdMediation&)> fn);

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    Settings settings_;
    bool showing_ = false;
    bool skip_ = false;
    bool stop_ = false;
    bool bannerVisible_ = false;
    std::thread worker_;
};

}  // namespace Kernel::Advertising
