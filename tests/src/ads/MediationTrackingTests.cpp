// The mediation layer's tracking: every forward of the facade reaches the analytics platforms (and
// purchases, ad revenue and attribution events the attribution platforms too), and its analytics
// helper turns the layer's ad events, the session and pauses into lines of the local analytics log,
// marked with the custom dimensions it set before any platform started.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "ads/LocalAnalyticsPlatform.h"
#include "analytics/AnalyticsSdk.h"
#include "engine/core/Log.h"
#include "tests/src/ads/AdsFixture.h"

using namespace adstest;

namespace {

using Kernel::Analysis::ProgressionStatus;
using Kernel::Analysis::ResourceFlowType;

// Turns every tracking call into one line of text in a single list, so one comparison checks the
// arguments, the number of calls and their order. It implements both interfaces, and one override
// serves a method that both declare. Amounts are cut to whole numbers, so a test that uses
// fractions would not see them.
struct RecordingPlatform : IAnalyticsComponent, IAttribution {
    void Initialize() override {}
    void TrackInAppPurchaseEvent(const std::string& c, double a, const std::string& t, const std::string& id) override {
        calls.push_back("purchase " + c + " " + std::to_string(int(a)) + " " + t + " " + id);
    }
    void TrackResourceEvent(ResourceFlowType f, const std::string& c, float a, const std::string& t, const std::string& id) override {
        calls.push_back(std::string("resource ") + Kernel::Analysis::ResourceFlowTypeName(f) + " " + c + " " + std::to_string(int(a)) + " " + t + " " + id);
    }
    void TrackProgressionEvent(ProgressionStatus s, const std::string& p1, const std::string& p2, const std::string& p3) override {
        // The separators are written even around empty parts, so a missing level stays visible: a
        // call with only "World 1" is recorded as "World 1||".
        calls.push_back(std::string("progression ") + Kernel::Analysis::ProgressionStatusName(s) + " " + p1 + "|" + p2 + "|" + p3);
    }
    void TrackErrorEvent(const std::string& s, const std::string& m) override { calls.push_back("error " + s + " " + m); }
    void TrackDesignEvent(const std::string& n, std::optional<float> v) override {
        // The value is added only when one was given, which keeps an event without a value
        // distinct from one with the value 0.
        calls.push_back("design " + n + (v ? " " + std::to_string(int(*v)) : ""));
    }
    void TrackAdEvent(const std::string& a, const std::string& t, const std::string& p) override { calls.push_back("ad " + a + " " + t + " " + p); }
    void TrackAdRevenue(const std::string& n, const std::string& p, double r, const std::string& c) override {
        calls.push_back("revenue " + n + " " + p + " " + std::to_string(int(r)) + " " + c);
    }
    void TrackAttributionEvent(const std::string& n, const std::map<std::string, std::string>& v) override {
        // Only the number of values is recorded, not their keys or contents.
        calls.push_back("attribution " + n + " " + std::to_string(v.size()));
    }
    void SetCustomDimension(int i, const std::string& v) override { calls.push_back("dimension " + std::to_string(i) + " " + v); }
    std::vector<std::string> calls;
};

// Both kinds are one object here; the bridge owns it through one list and borrows it in the other.
struct BorrowedAttribution : IAttribution {
    explicit BorrowedAttribution(RecordingPlatform& p) : p_(p) {}
    void Initialize() override {}
    void TrackInAppPurchaseEvent(const std::string& c, double a, const std::string& t, const std::string& id) override {
        // The "attr:" mark shows that the call came through the attribution list. Without it the
        // two copies of a purchase would read the same, and a platform called twice could pass for
        // both being reached. Ad revenue is marked in the same way, on its currency.
        p_.TrackInAppPurchaseEvent(c, a, t, "attr:" + id);
    }
    void TrackAdRevenue(const std::string& n, const std::string& p, double r, const std::string& c) override { p_.TrackAdRevenue(n, p, r, "attr:" + c); }
    void TrackAttributionEvent(const std::string& n, const std::map<std::string, std::string>& v) override { p_.TrackAttributionEvent(n, v); }
    // A plain reference, so the recording platform must stay alive for as long as calls can arrive
    // here.
    RecordingPlatform& p_;
};

// Reads the analytics log back as one JSON object per line, in file order, and keeps just those
// written by the mediation layer's local platform. If the log cannot be opened the result is
// empty.
std::vector<nlohmann::json> MediationLines() {
    std::vector<nlohmann::json> out;
    std::ifstream in(Kernel::Analysis::AnalyticsSdk::Shared().LogPath());
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a line that does not parse becomes a discarded value. That
        // is not an object, so the next check drops it instead of ending the test.
        nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_object() && e.value("sdk", "") == LocalAnalyticsPlatform::kSource) out.push_back(e);
    }
    return out;
}

TEST_F(AdsTest, EveryTrackingForwardReachesItsPlatforms) {
    MakeStack(false);
    VelkBridge& bridge = *brix->velkBridge;
    // The platforms made with the stack are removed first, so that the recorder is the sole
    // receiver in both lists.
    bridge.analytics.clear();
    bridge.attributions.clear();
    auto* platform = new RecordingPlatform();
    // The list takes ownership; the raw pointer is kept just to read the calls afterwards and is
    // valid while the bridge holds the platform.
    bridge.analytics.emplace_back(platform);
    bridge.attributions.emplace_back(new BorrowedAttribution(*platform));

    brix->TrackInAppPurchaseEvent("CNY", 6, "coins", "pack1");
    brix->TrackResourceEvent(ResourceFlowType::Sink, "Virtual", 500, "Shop", "tape");
    brix->TrackProgressionEvent(ProgressionStatus::Start, "World 1");
    brix->TrackProgressionEvent(ProgressionStatus::Fail, "World 1", "Level 3");
    brix->TrackProgressionEvent(ProgressionStatus::Complete, "World 1", "Level 3", "Stage 2");
    brix->TrackErrorEvent("Error", "boom");
    brix->TrackDesignEvent("Plain");
    brix->TrackDesignEvent("Valued", 7.0f);
    brix->TrackAdEvent("Show", "Banner", "b1");
    brix->TrackAdRevenue("local", "i1", 2, "USD");
    brix->TrackAttributionEvent("install", {{"source", "store"}});
    brix->SetCustomDimension01("a");
    brix->SetCustomDimension02("b");
    brix->SetCustomDimension03("c");

    // Fourteen calls give sixteen lines, since the purchase and the ad revenue each go to both
    // lists. The analytics copy comes first and the marked attribution copy second. The
    // attribution event appears once, as it goes to the attribution list alone.
    const std::vector<std::string> expected = {
        "purchase CNY 6 coins pack1",          "purchase CNY 6 coins attr:pack1",
        "resource Sink Virtual 500 Shop tape", "progression Start World 1||",
        "progression Fail World 1|Level 3|",   "progression Complete World 1|Level 3|Stage 2",
        "error Error boom",                    "design Plain",
        "design Valued 7",                     "ad Show Banner b1",
        "revenue local i1 2 USD",              "revenue local i1 2 attr:USD",
        "attribution install 1",               "dimension 1 a",
        "dimension 2 b",                       "dimension 3 c"};
    EXPECT_EQ(platform->calls, expected);
}

TEST_F(AdsTest, TheHelperLogsTheSessionAdViewsAndPausesWithItsDimensions) {
    MakeStack(false);
    VelkBridge& bridge = *brix->velkBridge;
    ASSERT_TRUE(bridge.analyticsHelper);
    // The first launch counts as session 1, and the count is already in the settings store while
    // the session is running, not just at its end.
    EXPECT_EQ(bridge.analyticsHelper->Session(), 1);
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt(VelkAnalyticsHelper::kSessionCountKey), 1);

    hyper->ShowRewarded("Extra Coins");
    Settle();
    Settle();
    // One watched video counts as one view, although it logs two ad events, the show and the
    // reward.
    EXPECT_EQ(bridge.analyticsHelper->AdViews(), 1);
    brix->OnApplicationPause(true);
    brix->OnApplicationPause(true);  // a repeated pause is no second one
    brix->OnApplicationPause(false);

    std::vector<std::string> names;
    for (const nlohmann::json& e : MediationLines()) {
        // The entry is const, and on a const object this operator requires the key to exist, so
        // each mediation line must have "params".
        const nlohmann::json& p = e["params"];
        // The dimensions were set before anything was logged, so every line carries them.
        EXPECT_EQ(p.value("dimensions", nlohmann::json()), (nlohmann::json{{"dimension01", "desktop"}, {"dimension02", "new"}, {"dimension03", "1"}}))
            << e.dump();
        // Design events carry a name and give, for example, "design:VelkBrix:Session:Started". Ad
        // events have none, so their action and ad type are joined instead, as in "ad:Show
        // RewardedVideo".
        names.push_back(e.value("event", "") + ":" + (p.contains("name") ? p.value("name", "") : p.value("action", "") + " " + p.value("adType", "")));
    }
    // The first pause writes two lines, Paused and AdViews; the repeated one adds nothing, and the
    // resume writes one. A second Paused line here would mean that the repeat was not filtered
    // out.
    const std::vector<std::string> expected = {"design:VelkBrix:Session:Started", "ad:Show RewardedVideo", "ad:RewardReceived RewardedVideo",
                                               "design:VelkBrix:Session:Paused", "design:VelkBrix:Session:AdViews",
                                               "design:VelkBrix:Session:Resumed"};
    EXPECT_EQ(names, expected);

    // The next launch is a returning player's second session.
    VelkAnalyticsHelper next(bridge);
    // The stored count of 1 carries over to this fresh helper, which therefore reports 2.
    next.ConfigureCustomDimensions();
    EXPECT_EQ(next.Session(), 2);
}

TEST_F(AdsTest, AFailedShowIsAnAdEventAndAnErrorAndAFourthDimensionIsRefused) {
    MakeStack(false);
    Network().SetOffline(true);
    // The failure is raised inside this call, so the network can be switched back on right after
    // it without changing the outcome.
    brix->ShowInsterstitial("nowhere");  // no network: the failure event at once
    Network().SetOffline(false);
    std::vector<std::string> events;
    for (const nlohmann::json& e : MediationLines()) events.push_back(e.value("event", ""));
    // Lines logged before the failure come first. This check also keeps the step back from the end
    // within the list, and it must stop the test if it fails.
    ASSERT_GE(events.size(), 3u);
    // Just the last two lines matter: the failed show is logged as an ad event first and as an
    // error second.
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()), (std::vector<std::string>{"ad", "error"}));

    engine::LogCapture log;
    LocalAnalyticsPlatform platform;
    // The capture is already running when the fourth dimension is set, so the refusal is seen, and
    // it must be written once.
    platform.SetCustomDimension(4, "x");
    EXPECT_EQ(log.Count("[Velk Brix] No custom dimension 4; there are three"), 1u);
}

}  // namespace
