/*
 * Runs the shipped prop templates in a test level, so one that fails to load or logs a warning is
 * caught here. One test walks the template folders; the other takes the explosive barrel from idle
 * to blast.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PropsFixture.h"
#include "engine/core/SceneLoader.h"
#include "engine/tween/TweenSubsystem.h"
#include "props/Explosion.h"

using namespace propstest;

namespace {

using PropTemplates = ShippedPropsTest;

// Every prop and effect template the levels place loads and runs a second without a warning.
TEST_F(PropTemplates, EveryShippedPropLoadsAndRunsCleanly) {
    engine::TweenSubsystem::Ensure();
    int loaded = 0;
    // The folder walk doesn't descend, so fx is listed separately.
    for (const char* dir : {"templates/props", "templates/props/fx"})
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(Content()) / dir)) {
            if (f.path().extension() != ".json") continue;
            const std::string path = std::string(dir) + "/" + f.path().filename().string();
            SCOPED_TRACE(path);
            // Capturing starts before the load so that its warnings count too. Earlier props stay
            // in the level, 3 units apart.
            engine::LogCapture log;
            engine::SceneObject* o = engine::Instantiate(path, nullptr, glm::vec3(3.0f * float(loaded), 0.0f, 20.0f));
            ASSERT_TRUE(o);
            Seconds(1.0f);
            for (const auto& line : log.Lines()) EXPECT_LT(int(line.level), int(engine::LogLevel::Warning)) << line.text;
            ++loaded;
        }
    // Without a minimum, nearly empty folders would pass with little checked.
    EXPECT_GE(loaded, 12);
}

TEST_F(PropTemplates, TheBarrelWaitsForTapeAndItsBlastIsShipped) {
    engine::SceneObject* o = engine::Instantiate(std::string("templates/props/ExplosiveBarrel.json"), nullptr, glm::vec3(0, 0.6f, 0));
    ASSERT_TRUE(o);
    Seconds(2.0f);
    auto* barrel = o->GetComponent<Explosion>();
    ASSERT_TRUE(barrel);
    EXPECT_FALSE(barrel->Activated()) << "left alone it never goes off";
    EXPECT_TRUE(barrel->fx && barrel->KillEnemies && barrel->damage > 0.0f);
    // Empty body lists are enough to set it off.
    barrel->OnTapeAttached({}, {}, Strip());
    Frames(2);
    EXPECT_TRUE(app.FindObjectByName("ExplosionFX"));
}

}  // namespace
