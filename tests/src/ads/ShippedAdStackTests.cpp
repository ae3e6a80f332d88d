// The ad stack as the boot scene builds it from its template.
#include "WrapSourceDir.h"
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "tests/src/ads/AdsFixture.h"

using namespace adstest;

// Builds the boot scene's ad object from its template twice, once per launch mode, and checks
// which provider each build selects. One log capture spans both passes, so a warning from either
// build fails the test.
TEST_F(AdsTest, ShippedTemplateWiresTheSimulatingAndTheReleaseProvider) {
    engine::Assets::Clear();
    engine::Assets::SetContentDir((std::filesystem::path(WRAP_SOURCE_DIR) / "content").string());
    engine::LogCapture log;
    for (bool debug : {true, false}) {
        // Set before the template is instantiated, since the new component's Debug flag is
        // expected to match it without further setup.
        Rewarded::LaunchDebug = debug;
        engine::SceneObject* obj = engine::Instantiate("templates/boot/Ads.json");
        ASSERT_TRUE(obj);
        auto* r = obj->GetComponent<Rewarded>();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Debug, debug);
        ASSERT_TRUE(r->DebugProvider && r->ReleaseProvider);
        AdProviderBase* debugProvider = r->DebugProvider.Get();
        // Comparing typeid on the dereferenced pointer demands exactly the base class; a
        // dynamic_cast would also accept a derived provider.
        EXPECT_EQ(typeid(*debugProvider), typeid(AdProviderBase));
        EXPECT_TRUE(dynamic_cast<OzmoProvider*>(r->ReleaseProvider.Get()));
        EXPECT_EQ(r->Provider(), debug ? r->DebugProvider.Get() : r->ReleaseProvider.Get());
        EXPECT_TRUE(obj->GetComponent<HyperRewarded>());
        engine::Destroy(obj);
        app.Frame();
    }
    // The layer finds its mediator and its local analytics and attribution platforms: nothing warns.
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Warning) << line.text;
    // The content folder is static state, so it is pointed back to the relative default for tests
    // that run later in this process.
    engine::Assets::Clear();
    engine::Assets::SetContentDir("content");
}
