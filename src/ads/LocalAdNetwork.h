// The ad network SDK of the desktop build: a local network that behaves like the real one. Ad
// units load after a latency on the network's own thread and are filled at a configured rate;
// shows may fail at a configured rate; with the offline switch nothing loads and the platform
// reports no network. Every answer reaches the listeners on the network's thread, as a real SDK's
// would. What the player sees (the full-screen card with its countdown, the banner strip) is drawn
// from the creatives in content/ads/ by LocalAdOverlay on the main thread.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace Kernel::Advertising {

class IInterstitialListener {
public:
    virtual ~IInterstitialListener() = default;
    virtual void onInterstitialAdLoaded(const std::string& unit) = 0;
    virtual void onInterstitialAdLoadFail(const std::string& unit, const std::string& code, const std::string& message) = 0;
    virtual void onInterstitialAdShow(const std::string& unit) = 0;
    virtual void onInterstitialAdFailedToShow(const std::string& unit) = 0;
    virtual void onInterstitialAdClicked(const std::string& unit) = 0;
    virtual void onInterstitialAdClose(const std::string& unit) = 0;
    virtual void onInterstitialAdVideoStart(const std::string& unit) = 0;
    virtual void onInterstitialAdVideoEnd(const std::string& unit) = 0;
    virtual void onInterstitialAdVideoError(const std::string& unit, const std::string& code, const std::string& message) = 0;
};

class IRewardedVideoListener {
public:
    virtual ~IRewardedVideoListener() = default;
    virtual void onRewardedVideoAdLoaded(const std::string& unit) = 0;
    virtual void onRewardedVideoAdLoadFail(const std::string& unit, const std::string& code, const std::string& message) = 0;
    virtual void onRewardedVideoAdPlayStart(const std::string& unit) = 0;
    virtual void onRewardedVideoAdPlayEnd(const std::string& unit) = 0;
    virtual void onRewardedVideoAdPlayFail(const std::string& unit, const std::string& code, const std::string& message) = 0;
    virtual void onRewardedVideoAdPlayClicked(const std::string& unit) = 0;
    virtual void onReward(const std::string& unit, const std::string& rewardName, int32_t rewardAmount) = 0;
    virtual void onRewardedVideoAdClosed(const std::string& unit) = 0;
};

class IBannerListener {
public:
    virtual ~IBannerListener() = default;
    virtual void onBannerLoaded(const std::string& unit) = 0;
    virtual void onBannerLoadFail(const std::string& unit, const std::string& code, const std::string& message) = 0;
    virtual void onBannerImpression(const std::string& unit) = 0;
    virtual void onBannerClicked(const std::string& unit) = 0;
    virtual void onBannerAutoRefreshed(const std::string& unit) = 0;
    virtual void onBannerAutoRefreshFail(const std::string& unit, const std::string& code, const std::string& message) = 0;
    virtual void onBannerClose(const std::string& unit) = 0;
    virtual void onBannerCloseButtonTapped(const std::string& unit) = 0;
};

class LocalAdNetwork {
public:
    struct Config {
        double fillRate = 1.0;           // share of loads that get an ad
        float latencyMinSeconds = 0.0f;  // a load answers after a latency in this range (content/ads sets the game's)
        float latencyMaxSeconds = 0.0f;
        double showFailureRate = 0.0;    // share of shows that fail to start
        bool offline = false;            // no network: the platform says so and nothing loads
        float rewardedSeconds = 6.0f;    // length of a rewarded video
        float interstitialSeconds = 5.0f;
        float interstitialCloseAfterSeconds = 2.0f;  // the close button appears after this
        float bannerRefreshSeconds = 30.0f;          // 0: the banner never refreshes
        uint32_t seed = 1;
        bool showScreen = true;          // draw the ads where there is a UI
        std::string rewardName = "coins";
        int32_t rewardAmount = 1;
    };
    static constexpr const char* kConfigFile = "ads/network.json";

    enum class Kind { Rewarded, Interstitial };
    // The ad on screen, for the overlay.
    struct Showing {
        bool active = false;
        Kind kind = Kind::Rewarded;
        std::string unit;
        float seconds = 0.0f;     // length
        float closeAfter = 0.0f;  // the close/skip button is offered from this moment
        int creative = 0;
        uint64_t id = 0;
    };
    struct Banner {
        bool visible = false;
        std::string unit;
        int x = 0, y = 0, width = 0, height = 0;  // pixels, origin top-left
        int creative = 0;
        uint64_t refreshes = 0;
    };

    // The process's SDK.
    static LocalAdNetwork& Shared();
    // Reads content/ads/network.json (errors name the file and the field; defaults stay).
    static Config LoadConfig(const std::string& contentDir, std::vector<std::string>* errors = nullptr);

    LocalAdNetwork();
    ~LocalAdNetwork();

    void SetConfig(const Config& config);
    Config GetConfig() const;
    void SetOffline(bool offline);

    void Init(const std::string& appId, const std::string& appKey);
    bool Initialized() const;
    void SetChannel(const std::string& channel);
    // Forgets units, listeners and the ad on screen (tests; a new run).
    void Reset();

    void LoadInterstitial(const std::string& unit, std::weak_ptr<IInterstitialListener> listener,
                          const std::map<std::string, std::string>& extras = {});
    bool HasInterstitialReady(const std::string& unit) const;
    void ShowInterstitial(const std::string& unit);

    void LoadRewardedVideo(const std::string& unit, std::weak_ptr<IRewardedVideoListener> listener,
                           const std::map<std::string, std::string>& extras = {});
    bool HasRewardedVideoReady(const std::string& unit) const;
    void ShowRewardedVideo(const std::string& unit);

    void LoadBanner(const std::string& unit, std::weak_ptr<IBannerListener> listener, int width, int height);
    void ShowBanner(const std::string& unit, int x, int y, int width, int height);
    void HideBanner(const std::string& unit);
    void DestroyBanner(const std::string& unit);

    // The player's button on the ad: skips a rewarded video (no reward) or closes an interstitial.
    void CloseShowing();
    void ClickBanner();
    Showing CurrentShow() const;
    Banner CurrentBanner() const;
    // Seconds the current ad has been on screen (network clock).
    float ShowElapsed() const;
    // Blocks until nothing is due within `horizonSeconds` and no answer is being delivered.
    void WaitIdle(float horizonSeconds = 0.0f);

private:
    using Clock = std::chrono::steady_clock;
    struct Task {
        Clock::time_point due;
        uint64_t order;
        uint64_t tag;  // 0: none; else the show it belongs to
        std::function<void()> fn;
    };
    struct Unit {
        bool loading = false;
        bool ready = false;
        std::weak_ptr<IInterstitialListener> interstitial;
        std::weak_ptr<IRewardedVideoListener> rewarded;
        std::weak_ptr<IBannerListener> banner;
    };

    void Post(float delaySeconds, std::function<void()> fn, uint64_t tag = 0);
    float LatencyLocked();
    bool RollLocked(double rate);
    // The load both full-screen formats share, with the mutex held: a fail (not initialized,
    // offline, no fill) or the unit marked ready after the latency, told through the callbacks.
    void LoadUnitLocked(const std::string& unit, std::function<void(const std::string& code, const std::string& message)> failed,
                        std::function<void()> loaded);
    void EndShow(uint64_t id, bool completed);
    void ScheduleRefreshLocked();
    void Loop();

    mutable std::mutex mutex_;
    std::condition_variable cv_, idle_;
    Config config_;
    std::mt19937 random_;
    bool initialized_ = false;
    std::string channel_;
    std::map<std::string, Unit> units_;
    Showing showing_;
    Clock::time_point showStart_{};
    uint64_t nextShowId_ = 1;
    Banner banner_;
    std::weak_ptr<IBannerListener> bannerListener_;
    uint64_t refreshGeneration_ = 0;
    std::vector<Task> tasks_;
    uint64_t order_ = 0;
    int delivering_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Kernel::Advertising
