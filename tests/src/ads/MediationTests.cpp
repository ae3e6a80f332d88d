// The mediation layer on its own: failures without network, the deferred start-up while the
// network is away, the initialization grace period, the main-thread queue with its delays, the
// bounded workers, the single facade and the bridge's "any mediator" answers.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "ads/InitializationStatus.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/src/ads/AdsFixture.h"

using namespace adstest;

namespace {

// A mediator that answers availability as told and records what reaches it.
class FakeMediator : public IMediator {
public:
    explicit FakeMediator(bool available) : available_(available) {}
    void Initialize() override {}
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void ValidateIntegration() override {}
    void SetUserIsAboveRequiredAge(bool) override {}
    void SetTermsAndConditionsAcceptance(bool) override {}
    void SetAnalyticsTrackingConsentGranted(bool) override {}
    void SetTailoredAdsConsentGranted(bool) override {}
    void RegisterEvents() override {}
    void ShowRewardedVideoAd(const std::string&) override { ++shows; }
    bool IsRewardedVideoAdAvailable(const std::string&) override { return available_; }
    void LoadBanner(BannerSize, BannerPosition, const std::string&, glm::vec4) override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner(const std::string&) override {}
    void DestroyBanner(const std::string&) override {}
    void ShowInterstitial(const std::string&) override { ++shows; }
    bool IsInterstitialAvailable(const std::string&) override { return available_; }
    int shows = 0;
    std::vector<bool> pauses;

private:
    bool available_;
};

class MediationTest : public AdsTest {
protected:
    MediationTest() { DelayTask::UseManualClock(true); }
    ~MediationTest() override {
        Network().SetOffline(false);
        DelayTask::CancelAll();
        DelayTask::UseManualClock(false);
    }
    OzmoBrix* MakeBrix(const std::string& name = "Velk Brix") {
        engine::SceneObject* obj = app.CreateDetached(name, nullptr, nullptr);
        OzmoBrix* b = obj->AddComponent<OzmoBrix>();
        app.Adopt({obj});
        return b;
    }
};

// Without network every ad request ends at once with its failure event, before the call returns;
// nothing is queued for later.
TEST_F(MediationTest, RequestsWithoutNetworkFailBeforeTheCallReturns) {
    OzmoBrix* b = MakeBrix();
    Settle();
    Network().SetOffline(true);
    std::vector<std::string> failed;
    engine::ScopedConnection r = Events::onRewardedVideoAdShowFailedEvent.Subscribe([&](std::string p) { failed.push_back("rewarded " + p); });
    engine::ScopedConnection i = Events::onInterstitialAdShowFailedEvent.Subscribe([&](std::string p) { failed.push_back("interstitial " + p); });
    engine::ScopedConnection l = Events::onBannerAdLoadFailedEvent.Subscribe([&](std::string p) { failed.push_back("banner " + p); });
    b->ShowRewardedVideoAd("r1");
    b->ShowInsterstitial("i1");
    b->LoadBanner("b1");
    b->LoadBanner(BannerPosition::TOP, "b2");
    b->LoadBanner(BannerSize::LARGE, "b3");
    b->LoadBanner(glm::vec4(1.0f), "b4");
    EXPECT_EQ(failed, (std::vector<std::string>{"rewarded r1", "interstitial i1", "banner b1", "banner b2", "banner b3", "banner b4"}));
    EXPECT_TRUE(b->unreachableNetworkActionQueue.empty());
    EXPECT_FALSE(Network().CurrentShow().active);
}

// Started without network, the layer waits, polling every 3 s; the bridge starts at the first
// poll that finds the network again, and the warning is written once.
TEST_F(MediationTest, StartUpWithoutNetworkWaitsAndStartsWhenItReturns) {
    Network().SetOffline(true);
    engine::LogCapture log;
    OzmoBrix* b = MakeBrix();
    EXPECT_EQ(log.Count("[Velk Brix] Network not reachable. Deferring call to VelkBridge.Initialize until network available again."), 1u);
    EXPECT_TRUE(b->velkBridge->mediators.empty());
    ASSERT_EQ(b->unreachableNetworkActionQueue.size(), 1u);
    for (int poll = 0; poll < 3; ++poll) {
        DelayTask::Advance(OzmoBrix::REACHABILITY_WAIT_MS);
        app.Frame();
    }
    EXPECT_TRUE(b->velkBridge->mediators.empty());
    EXPECT_TRUE(b->unreachableNetworkTaskDelay && b->unreachableNetworkTaskDelay->IsPending());  // still polling
    Network().SetOffline(false);
    DelayTask::Advance(2999);
    app.Frame();
    EXPECT_TRUE(b->velkBridge->mediators.empty());
    DelayTask::Advance(1);
    app.Frame();
    EXPECT_EQ(b->velkBridge->mediators.size(), 1u);
    EXPECT_TRUE(log.Contains("[Velk Brix] Network recovered. Executing deferred actions"));
    EXPECT_TRUE(log.Contains("[Velk Brix] Deferred actions successfully invoked"));
    EXPECT_EQ(log.Count("Network not reachable"), 1u);
    EXPECT_FALSE(b->unreachableNetworkTaskDelay);
}

// With no part reporting completion, the layer is declared initialized at 5000 ms, not 4999, and
// onInitialized is raised once even if a part reports later.
TEST_F(MediationTest, GracePeriodDeclaresTheLayerInitializedAt5000Ms) {
    auto status = std::make_shared<InitializationStatus>(2);
    int raised = 0;
    engine::ScopedConnection c = Events::onInitialized.Subscribe([&] { ++raised; });
    engine::LogCapture log;
    status->StartInitializationGracePeriod();
    DelayTask::Advance(4999);
    EXPECT_FALSE(status->IsInitialized());
    DelayTask::Advance(1);
    EXPECT_TRUE(status->IsInitialized());
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(log.Contains("[InitializationStatus] Forcing initialization completed after grace period", engine::LogLevel::Warning));
    status->OnInnerComponentInitialized();
    status->OnInnerComponentInitialized();
    EXPECT_EQ(raised, 1);

    auto counted = std::make_shared<InitializationStatus>(2);
    counted->StartInitializationGracePeriod();
    counted->OnInnerComponentInitialized();
    EXPECT_FALSE(counted->IsInitialized());
    counted->OnInnerComponentInitialized();
    EXPECT_TRUE(counted->IsInitialized());
    EXPECT_EQ(raised, 2);
    DelayTask::Advance(5000);  // the grace period finds it done
    EXPECT_EQ(raised, 2);
}

// An action queued without delay runs on the next frame; one queued from inside an action runs on
// the frame after; a delayed one on the first frame whose game time has reached it.
TEST_F(MediationTest, QueuedActionsRunOnTheMainThreadInOrderAndWithTheirDelays) {
    OzmoLoomComponent::Initialize();
    std::vector<std::string> ran;
    OzmoLoomComponent::QueueOnMainThread([&] {
        ran.push_back("a");
        OzmoLoomComponent::QueueOnMainThread([&] { ran.push_back("nested"); });
    });
    OzmoLoomComponent::QueueOnMainThread([&] { ran.push_back("b"); });
    double queuedAt = engine::Time::TimeSinceStart();
    OzmoLoomComponent::QueueOnMainThread([&] { ran.push_back("late"); }, 0.5f);
    std::thread other([] { OzmoLoomComponent::QueueOnMainThread([] {}); });
    other.join();
    EXPECT_TRUE(ran.empty());
    app.Frame(0.1f);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    app.Frame(0.1f);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "nested"}));
    while (engine::Time::TimeSinceStart() < queuedAt + 0.5 - 1e-4) {
        EXPECT_EQ(ran.size(), 3u);
        app.Frame(0.1f);
    }
    EXPECT_EQ(ran.back(), "late");
    EXPECT_EQ(OzmoLoomComponent::PendingActions(), 0u);
}

// RunAsync never has more than maxThreads workers busy, and a worker that throws gives its slot
// back.
TEST_F(MediationTest, WorkersAreBoundedAndAThrowingOneIsSwallowed) {
    int32_t saved = OzmoLoomComponent::maxThreads;
    OzmoLoomComponent::maxThreads = 2;
    std::atomic<int> busy{0}, most{0}, done{0};
    for (int i = 0; i < 6; ++i) {
        OzmoLoomComponent::RunAsync([&, i] {
            int now = ++busy;
            int m = most.load();
            while (now > m && !most.compare_exchange_weak(m, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            --busy;
            ++done;
            if (i == 3) throw std::runtime_error("worker fault");
        });
    }
    OzmoLoomComponent::WaitForWorkers();
    EXPECT_EQ(done.load(), 6);
    EXPECT_LE(most.load(), 2);
    EXPECT_EQ(OzmoLoomComponent::numThreads.load(), 0);
    OzmoLoomComponent::maxThreads = saved;
}

// A second facade in the scenes destroys itself; the first stays the instance.
TEST_F(MediationTest, ASecondFacadeDestroysItself) {
    OzmoBrix* first = MakeBrix();
    OzmoBrix* second = MakeBrix("Velk Brix (2)");
    engine::Ref<OzmoBrix> secondRef(second);
    app.Frame();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(OzmoBrix::Instance(), first);
}

// The bridge goes mediators first: a mediator's network listener may still be answering on the
// network's thread until the mediator detaches it, and what it answers reaches the analytics
// platforms, so they must outlive it (a late callback locking a freed platform's mutex hung the
// game's shutdown).
TEST(MediationShutdown, MediatorsGoBeforeThePlatformsTheirLateCallbacksReach) {
    std::vector<std::string> log;
    struct LoggingPlatform : IAnalyticsComponent {
        explicit LoggingPlatform(std::vector<std::string>& l) : log(l) {}
        ~LoggingPlatform() override { log.push_back("platform gone"); }
        void Initialize() override {}
        void TrackInAppPurchaseEvent(const std::string&, double, const std::string&, const std::string&) override {}
        void TrackResourceEvent(Kernel::Analysis::ResourceFlowType, const std::string&, float, const std::string&, const std::string&) override {}
        void TrackProgressionEvent(Kernel::Analysis::ProgressionStatus, const std::string&, const std::string&, const std::string&) override {}
        void TrackErrorEvent(const std::string&, const std::string&) override {}
        void TrackDesignEvent(const std::string&, std::optional<float>) override {}
        void TrackAdEvent(const std::string& action, const std::string&, const std::string&) override { log.push_back("ad " + action); }
        void TrackAdRevenue(const std::string&, const std::string&, double, const std::string&) override {}
        void SetCustomDimension(int, const std::string&) override {}
        std::vector<std::string>& log;
    };
    // Its last callback arrives while it is being taken down, as the network's thread can.
    struct LateMediator : FakeMediator {
        LateMediator(VelkBridge& b, std::vector<std::string>& l) : FakeMediator(true), bridge(b), log(l) {}
        ~LateMediator() override {
            bridge.TrackAdEvent("Close", "RewardedVideo", "late");
            log.push_back("mediator gone");
        }
        VelkBridge& bridge;
        std::vector<std::string>& log;
    };
    auto bridge = std::make_unique<VelkBridge>();
    bridge->analytics.emplace_back(new LoggingPlatform(log));
    bridge->mediators.emplace_back(new LateMediator(*bridge, log));
    bridge.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"ad Close", "mediator gone", "platform gone"}));
}

// An ad is available when any mediator has one; shows and pauses go to every mediator.
TEST_F(MediationTest, BridgeAnswersTrueWhenAnyMediatorDoesAndForwardsToAll) {
    OzmoBrix* b = MakeBrix();
    Settle();
    VelkBridge& bridge = *b->velkBridge;
    bridge.mediators.clear();
    EXPECT_FALSE(bridge.IsInterstitialAvailable("x"));
    auto* no = new FakeMediator(false);
    bridge.mediators.emplace_back(no);
    EXPECT_FALSE(bridge.IsRewardedVideoAdAvailable("x"));
    auto* yes = new FakeMediator(true);
    bridge.mediators.emplace_back(yes);
    EXPECT_TRUE(bridge.IsRewardedVideoAdAvailable("x"));
    EXPECT_TRUE(bridge.IsInterstitialAvailable("x"));
    b->ShowInsterstitial("x");
    b->OnApplicationPause(true);
    EXPECT_EQ(no->shows, 1);
    EXPECT_EQ(yes->shows, 1);
    EXPECT_EQ(no->pauses, std::vector<bool>{true});
    EXPECT_EQ(yes->pauses, std::vector<bool>{true});
}

}  // namespace
