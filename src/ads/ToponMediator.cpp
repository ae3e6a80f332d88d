/*
 * Drives the ad network for the mediation layer and turns its answers into events. Initialize
 * reads the configuration file, starts analytics and tracking, then starts the network and asks
 * for the first interstitial and rewarded video; it has to run before requests that rely on
 * configured ids. Requests go to LocalAdNetwork, and the answers come back through Listener, which
 * handles them on the calling thread under its lock or queues them for the main thread. Shows and
 * play time are also counted in the settings store, with milestones reported through
 * Services::Tracking().
 */
#include "ads/ToponMediator.h"

#include <cmath>
#include <filesystem>

#include "ads/OzmoBrix.h"
#include "ads/OzmoLoomComponent.h"
#include "ads/PackageType.h"
#include "ads/VelkGamesLog.h"
#include "analytics/AnalyticsSdk.h"
#include "analytics/TrackingSdk.h"
#include "core/kernel/Services.h"
#include "core/kernel/WallClock.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/serialize/AtomicFile.h"
#include "engine/serialize/SettingsStore.h"

namespace Kernel::Advertising {

static MediatorTypes::Register<ToponMediator> registration_("ToponMediator");

// Hands the network's answers to the mediator while it exists; an answer arriving after the
// mediator is gone (the run ended mid-show) is dropped.
class ToponMediator::Listener : public IInterstitialListener, public IRewardedVideoListener, public IBannerListener {
public:
    explicit Listener(ToponMediator* owner) : owner_(owner) {}
    // Takes the same lock as With, so it waits for a handler running on another thread to finish.
    // After it returns, no handler can reach the mediator any more.
    void Detach() {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        owner_ = nullptr;
    }

    // ---- interstitial ----
    void onInterstitialAdLoaded(const std::string&) override {
        With([](ToponMediator& m) {
            VelkGamesLog::Debug("[Topon Mediator] OnInterstitialLoadedEvent");
            m.events.RaiseInterstitialAdReadyEvent();
        });
    }
    void onInterstitialAdLoadFail(const std::string&, const std::string& code, const std::string& message) override {
        With([&](ToponMediator& m) {
            VelkGamesLog::Debug("[Topon Mediator] OnInterstitialFailedEvent with error code " + code + ": " + message);
            m.events.RaiseInterstitialAdLoadFailedEvent();
        });
    }
    void onInterstitialAdShow(const std::string& unit) override {
        With([&](ToponMediator& m) {
            m.RecordInterstitialShown();
            VelkGamesLog::Debug("[Topon Mediator] InterstitialAdShowSucceededEvent");
            m.events.RaiseInterstitialAdShowSucceededEvent(unit);
        });
    }
    void onInterstitialAdFailedToShow(const std::string& unit) override {
        With([&](ToponMediator& m) {
            VelkGamesLog::Debug("[Topon Mediator] InterstitialAdShowFailedEvent");
            m.events.RaiseInterstitialAdShowFailedEvent(unit);
        });
    }
    void onInterstitialAdClicked(const std::string& unit) override {
        With([&](ToponMediator& m) {
            VelkGamesLog::Debug("[Topon Mediator] InterstitialAdClickedEvent");
            m.events.RaiseInterstitialAdClickedEvent(unit);
        });
    }
    void onInterstitialAdClose(const std::string& unit) override {
        // The unit is captured by copy because the queued action runs after this callback has
        // returned, when the string behind the reference may be gone.
        Main([unit](ToponMediator& m) {
            VelkGamesLog::Debug("[Topon Mediator] OnInterstitialDismissedEvent");
            m.events.RaiseInterstitialAdClosedEvent();
            // Asks for the next interstitial as soon as this one is closed. Initialize loads only
            // the first, so without this line no further one would be requested.
            LocalAdNetwork::Shared().LoadInterstitial(unit, m.listener_);
        });
    }
    void onInterstitialAdVideoStart(const std::string&) override {}
    void onInterstitialAdVideoEnd(const std::string&) override {}
    void onInterstitialAdVideoError(const std::string&, const std::string&, const std::string&) override {}

    // ---- rewarded video ----
    void onRewardedVideoAdLoaded(const std::string& unit) override {
        With([&](ToponMediator& m) {
            VelkGamesLog::Debug("[Topon Mediator] OnRewardedAdLoadedEvent");
            m.events.RaiseRewardedVideoAvailabilityChangedEvent(true, unit);
        });
    }
    void onRewardedVideoAdLoadFail(const std::string& unit, const std::string& code, const std::string& message) override {
        With([&](ToponMediator& m) {
            VelkGamesLog::Debug("[Topon Mediator] OnRewarded AdFailedEvent with error code " + code + ": " + message);
            m.events.RaiseRewardedVideoAvailabilityChangedEvent(false, unit);
        });
    }
    void onRewardedVideoAdPlayStart(const std::string& unit) override {
        With([&](ToponMediator& m) {
            m.RecordRewardedStarted();
            VelkGamesLog::Debug("[Topon Mediator] OnRewardedAdDisplayedEvent");
            m.events.RaiseRewardedVideoAdStartedEvent(unit);
        });
    }
    void onRewardedVideoAdPlayEnd(const std::string&) override {}
    void onRewardedVideoAdPlayFail(const std::string& unit, const std::string& code, const std::string& message) override {
        With([&](ToponMediator& m) {
            VelkGamesLog::Debug("[Topon Mediator] OnRewardedAdFailedToDisplayEvent with error code " + code + ": " + message);
            m.events.RaiseRewardedVideoAdShowFailedEvent(unit);
        });
    }
    void onRewardedVideoAdPlayClicked(const std::string& unit) override {
        With([&](ToponMediator& m) {
            VelkGamesLog::Debug("[Topon Mediator] OnRewardedAdClickedEvent");
            m.events.RaiseRewardedVideoAdClicked(unit);
        });
    }
    void onReward(const std::string&, const std::string& rewardName, int32_t rewardAmount) override {
        // Name and amount are copied into the queued action, which outlives the callback's
        // arguments.
        Main([rewardName, rewardAmount](ToponMediator& m) {
            VelkGamesLog::Debug("[Topon Mediator] onReward");
            m.events.RaiseRewardedVideoAdRewardedEvent(VideoAdReward(rewardName, rewardAmount));
        });
    }
    void onRewardedVideoAdClosed(const std::string& unit) override {
        Main([unit](ToponMediator& m) {
            VelkGamesLog::Debug("[Topon Mediator] OnRewardedAdDismissedEvent ");
            m.events.RaiseRewardedVideoAdClosedEvent(unit);
            // Refills the unit just used, as the interstitial's close does; a video closed early
            // is replaced in the same way as a watched one.
            LocalAdNetwork::Shared().LoadRewardedVideo(unit, m.listener_);
        });
    }

    // ---- banner ----
    void onBannerLoaded(const std::string& unit) override {
        With([&](ToponMediator& m) {
            // Has to be set before ShowBanner, which would otherwise start another load instead of
            // showing the banner.
            m.BannerLoaded = true;
            // A banner hidden while it was loading (play began) waits for the next show.
            if (!m.bannerHidden_) m.ShowBanner(unit);
        });
    }
    void onBannerLoadFail(const std::string&, const std::string&, const std::string&) override {}
    void onBannerImpression(const std::string&) override {}
    void onBannerClicked(const std::string& unit) override {
        With([&](ToponMediator& m) {
            VelkGamesLog::Debug("[Topon Mediator] BannerAdClickedEvent");
            m.events.RaiseBannerAdClickedEvent(unit);
        });
    }
    // A refresh is counted like a pause (the network's own habit, kept as it is).
    void onBannerAutoRefreshed(const std::string&) override {
        Main([](ToponMediator& m) { m.OnApplicationPause(true); });
    }
    void onBannerAutoRefreshFail(const std::string&, const std::string&, const std::string&) override {
        Main([](ToponMediator& m) { m.OnApplicationPause(true); });
    }
    void onBannerClose(const std::string&) override {}
    void onBannerCloseButtonTapped(const std::string&) override {}

private:
    template <class F>
    void With(F&& f) {
        // The lock is held while f runs, so handlers on different threads take turns and the
        // mediator cannot be detached halfway through one. It is recursive so that a callback made
        // on the same thread from inside f can enter again.
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (owner_) f(*owner_);
    }
    // Runs on the main thread, if the mediator is still there then.
    template <class F>
    void Main(F f) {
        // The queued action holds only a weak pointer and so does not keep the listener alive. Two
        // checks are made when it runs: lock() tells whether the listener still exists, and With
        // tells whether its mediator does.
        std::weak_ptr<Listener> weak = Self();
        OzmoLoomComponent::QueueOnMainThread([weak, f] {
            if (auto self = weak.lock()) self->With(f);
        });
    }
    std::weak_ptr<Listener> Self();

    std::recursive_mutex mutex_;
    // Guarded by mutex_ and null after Detach. The mediator owns the listener, not the other way
    // round.
    ToponMediator* owner_;
    friend class ToponMediator;
    // Weak because a listener holding a shared pointer to itself would never be freed. Until the
    // mediator's constructor fills it in, actions queued by Main find nothing to lock and do
    // nothing.
    std::weak_ptr<Listener> self_;
};

std::weak_ptr<ToponMediator::Listener> ToponMediator::Listener::Self() { return self_; }

// self_ can be set only once the shared pointer exists, hence the second step in the body.
ToponMediator::ToponMediator() : listener_(std::make_shared<Listener>(this)) { listener_->self_ = listener_; }

ToponMediator::~ToponMediator() {
    // Comes before Reset, so that whatever the network reports while it is being reset no longer
    // reaches a mediator under destruction.
    listener_->Detach();
    // The run is over: the network forgets its units, and an ad on screen goes away.
    LocalAdNetwork::Shared().Reset();
}

// Accepts only a JSON object and reduces it to a flat set of texts: {"a": "x", "b": 5} gives "a"
// as "x" and "b" as "", with an error logged for "b". Parsing is asked not to throw, so bad input
// shows up as a discarded document. On failure out is left untouched, and error, which may be
// null, receives the reason.
bool ToponMediator::ParseConfiguration(const std::string& text, nlohmann::json& out, std::string* error) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error) *error = doc.is_discarded() ? "not JSON" : "not a JSON object";
        return false;
    }
    out = nlohmann::json::object();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it->is_string()) {
            out[it.key()] = it.value();
        } else {
            VelkGamesLog::Error("[Topon Mediator] {0}: \"{1}\" is not a text; read as empty", OzmoBrixToponConstants::CONFIG_FILE(), it.key());
            out[it.key()] = "";
        }
    }
    return true;
}

// A missing configuration, a missing key and a value that is not a text all read as an empty
// string, so callers need only test for empty.
std::string ToponMediator::ConfigValue(const std::string& key) const {
    if (!configurationData) return "";
    auto it = configurationData->find(key);
    return it != configurationData->end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::string> ToponMediator::fetchChannelFromToutiao() {
    // The desktop build is distributed as it is; its channel is the build's own name.
    return std::string("desktop");
}

void ToponMediator::Initialize() {
    Initialize([] { VelkGamesLog::Debug("[Topon Mediator] Initialized successfully"); });
}

void ToponMediator::Initialize(std::function<void()>) {
    std::string path = OzmoBrixToponConstants::CONFIG_FILE();
    std::string text, error;
    nlohmann::json parsed;
    // Parsing is tried only when the file could be read. Either failure returns before anything is
    // started, leaving analytics, tracking and the network alone.
    if (!engine::ReadTextFile(path, text, &error) || !ParseConfiguration(text, parsed, &error)) {
        VelkGamesLog::Warning("[Topon Mediator] Could not find configuration data for Topon");
        return;
    }
    // Must be stored before the calls below, since ConfigValue reads from it.
    configurationData = parsed;
    std::optional<std::string> channel = fetchChannelFromToutiao();
    std::string channelText = channel.value_or("");
    Kernel::Analysis::AnalyticsSdk::Shared().Init(ConfigValue("umeng_app_key"), channelText);
    LocalAdNetwork& network = LocalAdNetwork::Shared();
    network.SetChannel(channelText);
    auto tracking = Kernel::Analysis::TrackingSdk::Shared();
    tracking->Init(ConfigValue("reyun_app_key"), channelText);
    // The counting code further down reports through Services::Tracking(), so the tracker is
    // installed before the check of the ad ids and stays in place when that check stops the ads.
    Kernel::Services::SetTracking(tracking);
    std::string appId = ConfigValue("topon_app_id"), appKey = ConfigValue("topon_app_key");
    if (appId.empty() || appKey.empty()) {
        VelkGamesLog::Warning("[Topon Mediator] Could not find appId or appKey for Topon");
        return;
    }
    network.Init(appId, appKey);
    // Interstitial and rewarded video are loaded ahead of need, and Listener reloads them after
    // each close. The banner is not loaded here; the first ShowBanner asks for it.
    network.LoadInterstitial(ConfigValue("topon_interstitial_ad_unit_id"), listener_, {});
    network.LoadRewardedVideo(ConfigValue("topon_rewarded_video_ad_unit_id"), listener_, {});
}

void ToponMediator::ShowInterstitial(const std::string& placement) {
    VelkGamesLog::Debug("[Topon Mediator] Request show interstitial");
    // When nothing is ready the failure event is raised inside this call, so whoever asked is not
    // left waiting for a close.
    if (LocalAdNetwork::Shared().HasInterstitialReady(placement)) LocalAdNetwork::Shared().ShowInterstitial(placement);
    else events.RaiseInterstitialAdShowFailedEvent(placement);
}

bool ToponMediator::IsInterstitialAvailable(const std::string& placement) { return LocalAdNetwork::Shared().HasInterstitialReady(placement); }

void ToponMediator::ShowRewardedVideoAd(const std::string& placement) {
    if (LocalAdNetwork::Shared().HasRewardedVideoReady(placement)) LocalAdNetwork::Shared().ShowRewardedVideo(placement);
    else events.RaiseRewardedVideoAdShowFailedEvent(placement);
}

bool ToponMediator::IsRewardedVideoAdAvailable(const std::string& placement) { return LocalAdNetwork::Shared().HasRewardedVideoReady(placement); }

// Gives a rectangle centred horizontally whose y plus height equals the screen height. With a
// maxAspect of 0.5, a 1600 by 900 window is wider than 900 * 0.5, so the width becomes 450 and x
// is (1600 - 450) / 2 = 575. A narrower window is used in full, and an aspect of 0 or less turns
// the limit off. The height is cut down to whole pixels.
ToponMediator::Rect ToponMediator::BannerRect(int screenWidth, int screenHeight) {
    // The screen of a phone; on a wide desktop window, the portrait play field the screens use.
    float aspect = engine::Canvas::DefaultFit.maxAspect;
    int width = screenWidth;
    if (aspect > 0.0f && screenWidth > screenHeight * aspect) width = static_cast<int>(std::round(screenHeight * aspect));
    int h = static_cast<int>(width * kBannerHeightPerWidth);
    return Rect{(screenWidth - width) / 2, screenHeight - h, width, h};
}

// Loading alone can put a banner on screen: when it arrives, onBannerLoaded shows it unless
// bannerHidden_ is set.
void ToponMediator::LoadBanner(BannerSize, BannerPosition, const std::string& placement, glm::vec4) {
    Rect r = BannerRect(engine::Screen::Width(), engine::Screen::Height());
    LocalAdNetwork::Shared().LoadBanner(placement, listener_, r.width, r.height);
}

// Works in two passes. While no banner is loaded it only asks for one and returns; onBannerLoaded
// then sets BannerLoaded and calls here again with the unit, and that pass shows it. The lock
// keeps a call from the game and one from the network's answer apart.
void ToponMediator::ShowBanner(const std::string& placement) {
    std::lock_guard<std::mutex> lock(bannerMutex_);
    // Cleared before loading, so that the arriving banner finds it is still wanted.
    bannerHidden_ = false;
    if (!BannerLoaded) {
        std::string unit = placement.empty() ? ConfigValue("topon_banner_ad_unit_id") : placement;
        Rect r = BannerRect(engine::Screen::Width(), engine::Screen::Height());
        LocalAdNetwork::Shared().LoadBanner(unit, listener_, r.width, r.height);
        VelkGamesLog::Debug("[Topon Mediator] Banner not loaded yet; loading {0}, it shows itself when it arrives", unit);
        return;
    }
    if (BannerPresenting) VelkGamesLog::Debug("[Topon Mediator] Banner already presenting; showing it again");
    // Worked out anew for each show, so a window resized since the load gets the banner in the
    // right place.
    Rect r = BannerRect(engine::Screen::Width(), engine::Screen::Height());
    LocalAdNetwork::Shared().ShowBanner(placement, r.x, r.y, r.width, r.height);
    BannerPresenting = true;
}

// BannerLoaded stays set, so the next ShowBanner shows the banner without loading it again.
void ToponMediator::HideBanner(const std::string& placement) {
    bannerHidden_ = true;
    LocalAdNetwork::Shared().HideBanner(placement);
}

void ToponMediator::DestroyBanner(const std::string& placement) {
    LocalAdNetwork::Shared().HideBanner(placement);
    LocalAdNetwork::Shared().DestroyBanner(placement);
}

// Takes the rewarded video path, so the answer arrives at the rewarded callbacks of Listener and
// changes rewarded availability.
void ToponMediator::loadSplashAd(const std::string& placement) { LocalAdNetwork::Shared().LoadRewardedVideo(placement, listener_, {}); }

// The order decides: SPLASH_TOPON gives an empty id even when a placement is passed, then a given
// placement wins, and only an empty one falls back to defaultAdIds, or to an empty id when the
// type has no entry.
std::string ToponMediator::GetAdIdOrDefault(AdType type, const std::string& placement) const {
    if (type == AdType::SPLASH_TOPON) return "";
    if (!placement.empty()) return placement;
    auto it = defaultAdIds.find(type);
    return it != defaultAdIds.end() ? it->second : std::string();
}

void ToponMediator::OnApplicationPause(bool paused) {
    engine::SettingsStore& store = engine::SettingsStore::Shared();
    // The key is set below once the play time has been reported, and from then on nothing is
    // counted or sent.
    if (store.HasKey(kReportedPlayTimeKey)) return;
    int64_t now = Kernel::WallClock::NowTicks();
    if (paused) {
        // Zero or less means that no resume has been noted yet, so time counts from the launch of
        // the game, or from now when there is no OzmoBrix.
        if (LastResumeTImeOrGameLauchedTime <= 0) {
            OzmoBrix* brix = OzmoBrix::Existing();
            LastResumeTImeOrGameLauchedTime = brix ? brix->GameLaunchedTime : now;
            duration = 0.0;
            duration = Kernel::WallClock::SecondsBetween(LastResumeTImeOrGameLauchedTime, now);
        } else {
            duration += Kernel::WallClock::SecondsBetween(LastResumeTImeOrGameLauchedTime, now);
        }
    } else {
        LastResumeTImeOrGameLauchedTime = now;
    }
    if (duration > kEnoughPlayTimeSeconds) {
        Kernel::Services::Tracking().RecordCustomEvent("event_9");
        store.SetInt(kReportedPlayTimeKey, 1);
    }
}

// The stored number is the count of earlier shows, so a milestone fires one show later than its
// number suggests. For interstitials the first show stores 1, the second stores 2, and the third
// reads 2 and sends event_4; the fifth sends event_5 and the eighth event_6. That one stores 8,
// which is above the limit of 7, so later shows change nothing. Rewarded videos send event_7 on
// the third play and event_8 on the fifth.
void ToponMediator::CountShow(const char* key, int32_t limit) {
    engine::SettingsStore& store = engine::SettingsStore::Shared();
    if (!store.HasKey(key)) {
        store.SetInt(key, 1);
        return;
    }
    int32_t c = store.GetInt(key);
    if (c > limit) return;
    // The limit also selects the set of events: any value other than 7 is counted as a rewarded
    // video, so changing the interstitial limit means changing this test too.
    const bool interstitial = limit == 7;
    if (interstitial) {
        if (c == 7) Kernel::Services::Tracking().RecordCustomEvent("event_6");
        else if (c == 4) Kernel::Services::Tracking().RecordCustomEvent("event_5");
        else if (c == 2) Kernel::Services::Tracking().RecordCustomEvent("event_4");
    } else {
        if (c == 4) Kernel::Services::Tracking().RecordCustomEvent("event_8");
        else if (c == 2) Kernel::Services::Tracking().RecordCustomEvent("event_7");
    }
    store.SetInt(key, c + 1);
}

// Called from the listener's show callback, so it runs on the thread the network answers on, under
// the listener's lock. event_1 goes out for each show, whatever the count.
void ToponMediator::RecordInterstitialShown() {
    Kernel::Services::Tracking().RecordCustomEvent("event_1");
    CountShow(kInterstitialShowCountKey, 7);
}

// Counts when playback starts, so a video closed before its reward is included.
void ToponMediator::RecordRewardedStarted() {
    Kernel::Services::Tracking().RecordCustomEvent("event_2");
    CountShow(kRewardedPlayCountKey, 4);
}

}  // namespace Kernel::Advertising
