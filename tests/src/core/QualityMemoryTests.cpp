#include <gtest/gtest.h>

#include <filesystem>

#include "core/kernel/QualityMemory.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"  // before ParticleSystem.h, whose handles need it
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualityLadder.h"
#include "engine/render/RenderSettings.h"
#include "engine/serialize/SettingsStore.h"

using engine::QualityLadder;

namespace {

struct QualityMemoryTest : ::testing::Test {
    // One file per test: ctest runs the tests of this folder side by side.
    std::string path = ::testing::TempDir() + "/quality_memory_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    void SetUp() override { std::filesystem::remove(path); }
    void TearDown() override {
        std::filesystem::remove(path);
        engine::RenderSettings::Reset();
        engine::RenderSettings::SetDecorationDensity(1.0f);
        engine::ParticleSystem::SetCountScale(1.0f);
    }
    // A launch: a store over the file, a ladder, the memory restoring it; then `frames` frames of
    // `seconds` each.
    struct Launch {
        engine::SettingsStore store;
        QualityLadder ladder{nullptr};
        Kernel::QualityMemory memory{store};
        explicit Launch(const std::string& p) : store(p) { memory.Restore(ladder); }
        void Run(float seconds, int frames) {
            for (int i = 0; i < frames; ++i) {
                ladder.Observe(seconds);
                memory.Update(ladder);
            }
        }
    };
};

}  // namespace

// A slow machine steps down once; the next launch starts where it settled, with no slow second at
// the top, and still climbs when the machine turns out faster.
TEST_F(QualityMemoryTest, TheNextLaunchStartsAtTheTierTheLastOneSettledOn) {
    {
        Launch first(path);
        for (int i = 0; i < 1000 && first.ladder.Tier() < 3; ++i) first.Run(0.040f, 1);
        ASSERT_STREQ(first.ladder.Current().name, "lowest");
        EXPECT_FALSE(first.store.HasKey(Kernel::QualityMemory::kKey)) << "not stored before it settled";
        first.Run(0.040f, 5 * 60);
        EXPECT_EQ(first.store.GetString(Kernel::QualityMemory::kKey), "lowest");
    }
    engine::LogCapture log;
    Launch second(path);
    EXPECT_STREQ(second.ladder.Current().name, "lowest");
    EXPECT_TRUE(log.Contains("quality tier lowest (remembered)", engine::LogLevel::Info));
    EXPECT_FLOAT_EQ(engine::RenderSettings::DecorationDensity(), 0.35f) << "the tier's settings are applied at once";
    second.Run(0.005f, 30 + 10 * 60);
    EXPECT_STREQ(second.ladder.Current().name, "low") << "a faster machine climbs from there";
    second.Run(0.005f, 30 + 5 * 60);
    EXPECT_EQ(engine::SettingsStore(path).GetString(Kernel::QualityMemory::kKey), "low") << "and that is remembered, on disk";
}

TEST_F(QualityMemoryTest, AFixedTierAndANameThisBuildDoesNotKnowChangeNothing) {
    {
        engine::SettingsStore store(path);
        store.SetString(Kernel::QualityMemory::kKey, "ultra");
    }
    {
        Launch unknown(path);
        EXPECT_STREQ(unknown.ladder.Current().name, "high");
        unknown.Run(0.040f, 30 + 60);
        EXPECT_EQ(unknown.store.GetString(Kernel::QualityMemory::kKey), "ultra") << "kept until a tier settles";
        unknown.store.SetString(Kernel::QualityMemory::kKey, "low");
    }
    engine::SettingsStore store(path);
    QualityLadder fixed(nullptr);
    fixed.Fix(QualityLadder::Find("high"));
    Kernel::QualityMemory memory(store);
    memory.Restore(fixed);
    EXPECT_STREQ(fixed.Current().name, "high") << "--quality wins over the memory";
    for (int i = 0; i < 2000; ++i) {
        fixed.Observe(0.1f);
        memory.Update(fixed);
    }
    EXPECT_EQ(store.GetString(Kernel::QualityMemory::kKey), "low") << "a fixed tier says nothing about the machine";
}
