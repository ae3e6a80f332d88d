// The ad network mediator: its configuration file, the banner's rectangle, foreground play time
// across pauses with its milestone, and the milestones of interstitial and rewarded shows kept in
// the settings store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "ads/PackageType.h"
#include "ads/ToponMediator.h"
#include "analytics/AnalyticsSdk.h"
#include "core/kernel/Services.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "tests/src/ads/AdsFixture.h"

using namespace adstest;

namespace {

class RecordingTracking : public Kernel::ITracking {
public:
    void RecordCustomEvent(const std::string& key) override {
        std::lock_guard<std::mutex> lock(mutex);
        keys.push_back(key);
    }
    std::vector<std::string> Keys() {
        std::lock_guard<std::mutex> lock(mutex);
        return keys;
    }
    std::mutex mutex;
    std::vector<std::string> keys;
};

// A content folder of its own holding only the mediator's configuration file.
class ConfigDir {
public:
    ConfigDir() {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() / ("wrap-topon-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(root_);
        engine::Assets::SetContentDir(root_.string());
    }
    ~ConfigDir() {
        engine::Assets::SetContentDir("content");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void Write(const std::string& text) {
        std::filesystem::path p = OzmoBrixToponConstants::CONFIG_FILE();
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

private:
    std::filesystem::path root_;
};

const char* kFullConfig = R"({"umeng_app_key": "u", "reyun_app_key": "r", "topon_app_id": "id", "topon_app_key": "key",
  "topon_interstitial_ad_unit_id": "inter", "topon_rewarded_video_ad_unit_id": "video", "topon_banner_ad_unit_id": "banner"})";

class ToponTest : public AdsTest {
protected:
    ToponTest() {
        Kernel::Analysis::AnalyticsSdk::Shared().Reset();
        Kernel::Services::SetTracking(tracking);
    }
    ~ToponTest() override {
        Kernel::Services::SetTracking(nullptr);
        Kernel::Analysis::AnalyticsSdk::Shared().Reset();
    }
    std::shared_ptr<RecordingTracking> tracking = std::make_shared<RecordingTracking>();
};

// The configuration's failures: each gives its warning and no ad unit loads; without the ad
// network's key the analytics and tracking SDKs still start.
TEST_F(ToponTest, ConfigurationFaultsWarnAndLoadNothing) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* warning;
        bool sdksStarted;
    };
    const Case cases[] = {
        {"no file", nullptr, "[Topon Mediator] Could not find configuration data for Topon", false},
        {"not JSON", "{ nope", "[Topon Mediator] Could not find configuration data for Topon", false},
        {"a list", "[1, 2]", "[Topon Mediator] Could not find configuration data for Topon", false},
        {"no app key", R"({"umeng_app_key": "u", "reyun_app_key": "r", "topon_app_id": "id",
           "topon_interstitial_ad_unit_id": "inter", "topon_rewarded_video_ad_unit_id": "video"})",
         "[Topon Mediator] Could not find appId or appKey for Topon", true},
        {"app key of the wrong type", R"({"topon_app_id": "id", "topon_app_key": 7, "topon_interstitial_ad_unit_id": "inter"})",
         "[Topon Mediator] Could not find appId or appKey for Topon", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigDir dir;
        if (c.text) dir.Write(c.text);
        Kernel::Analysis::AnalyticsSdk::Shared().Reset();
        Network().Reset();
        engine::LogCapture log;
        ToponMediator m;
        m.Initialize();
        EXPECT_TRUE(log.Contains(c.warning, engine::LogLevel::Warning));
        EXPECT_EQ(Kernel::Analysis::AnalyticsSdk::Shared().Started(), c.sdksStarted);
        Network().WaitIdle();
        EXPECT_FALSE(Network().Initialized());
        EXPECT_FALSE(m.IsInterstitialAvailable("inter"));
        EXPECT_FALSE(m.IsRewardedVideoAdAvailable("video"));
    }
}

TEST_F(ToponTest, FullConfigurationLoadsBothUnits) {
    ConfigDir dir;
    dir.Write(kFullConfig);
    ToponMediator m;
    m.Initialize();
    Network().WaitIdle();
    EXPECT_TRUE(m.IsInterstitialAvailable("inter"));
    EXPECT_TRUE(m.IsRewardedVideoAdAvailable("video"));
    EXPECT_EQ(m.ConfigValue("topon_banner_ad_unit_id"), "banner");
    EXPECT_EQ(m.ConfigValue("missing"), "");
}

// The full width of the screen (of the portrait field on a wide window), 0.1375 of it high, on
// the bottom edge.
TEST(ToponBanner, RectangleIsOnTheBottomEdge) {
    struct Case {
        int w, h;
        float maxAspect;
        ToponMediator::Rect want;
    };
    const Case cases[] = {
        {1080, 1920, 0.0f, {0, 1772, 1080, 148}},
        {540, 960, 9.0f / 16.0f, {0, 886, 540, 74}},
        {1280, 720, 9.0f / 16.0f, {437, 665, 405, 55}},
        {1280, 720, 0.0f, {0, 544, 1280, 176}},
    };
    float saved = engine::Canvas::DefaultFit.maxAspect;
    for (const Case& c : cases) {
        engine::Canvas::DefaultFit.maxAspect = c.maxAspect;
        ToponMediator::Rect r = ToponMediator::BannerRect(c.w, c.h);
        EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.want.height) << c.w << "x" << c.h;
    }
    engine::Canvas::DefaultFit.maxAspect = saved;
}

// Pause at 100 s after launch, resume at 130 s, pause at 300 s: 100 then 270 seconds. Past 480 the
// milestone goes once and the accounting stops, also in later runs.
TEST_F(ToponTest, PlayTimeCountsForegroundSecondsAcrossPausesAndReportsOnce) {
    int64_t launch = int64_t(63800000000) * Kernel::WallClock::kTicksPerSecond;
    int64_t clock = launch;
    Kernel::WallClock::Source = [&] { return clock; };
    MakeStack(false);
    Kernel::Services::SetTracking(tracking);  // over the tracking SDK the mediator started
    ASSERT_EQ(brix->GameLaunchedTime, launch);
    auto at = [&](int seconds) { clock = launch + int64_t(seconds) * Kernel::WallClock::kTicksPerSecond; };
    ToponMediator m;
    at(100);
    m.OnApplicationPause(true);
    EXPECT_DOUBLE_EQ(m.duration, 100.0);
    at(130);
    m.OnApplicationPause(false);
    at(300);
    m.OnApplicationPause(true);
    EXPECT_DOUBLE_EQ(m.duration, 270.0);
    at(310);
    m.OnApplicationPause(false);
    at(520);
    m.OnApplicationPause(true);  // 480 exactly: not more than 480
    EXPECT_DOUBLE_EQ(m.duration, 480.0);
    EXPECT_TRUE(tracking->Keys().empty());
    at(521);
    m.OnApplicationPause(false);
    at(522);
    m.OnApplicationPause(true);
    EXPECT_EQ(tracking->Keys(), std::vector<std::string>{"event_9"});
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt(ToponMediator::kReportedPlayTimeKey), 1);
    at(2000);
    m.OnApplicationPause(true);
    ToponMediator later;  // the next launch
    later.OnApplicationPause(true);
    EXPECT_DOUBLE_EQ(later.duration, 0.0);
    EXPECT_EQ(tracking->Keys(), std::vector<std::string>{"event_9"});
}

// Every interstitial shown sends event_1, the 3rd, 5th and 8th also event_4, 5 and 6; every
// rewarded video started sends event_2, the 3rd and 5th also event_7 and 8.
TEST_F(ToponTest, ShowMilestonesFollowTheCountsInTheSettingsStore) {
    MakeStack(false);
    Kernel::Services::SetTracking(tracking);  // over the tracking SDK the mediator started
    auto& m = *brix->velkBridge->mediators.at(0);
    std::vector<std::string> want;
    for (int n = 1; n <= 9; ++n) {
        ASSERT_TRUE(m.IsInterstitialAvailable("4e07b9c2d1a358")) << n;
        m.ShowInterstitial("4e07b9c2d1a358");
        Settle();  // the close reloads the unit
        Settle();
        want.push_back("event_1");
        if (n == 3) want.push_back("event_4");
        if (n == 5) want.push_back("event_5");
        if (n == 8) want.push_back("event_6");
    }
    EXPECT_EQ(tracking->Keys(), want);
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt(ToponMediator::kInterstitialShowCountKey), 8);
    tracking->keys.clear();
    want.clear();
    for (int n = 1; n <= 6; ++n) {
        ASSERT_TRUE(m.IsRewardedVideoAdAvailable("9a1c3f5e7b2d04")) << n;
        m.ShowRewardedVideoAd("9a1c3f5e7b2d04");
        Settle();
        Settle();
        want.push_back("event_2");
        if (n == 3) want.push_back("event_7");
        if (n == 5) want.push_back("event_8");
    }
    EXPECT_EQ(tracking->Keys(), want);
    EXPECT_EQ(engine::SettingsStore::Shared().GetInt(ToponMediator::kRewardedPlayCountKey), 5);
}

}  // namespace
