#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TestDirs.h"
#include "core/kernel/DVR.h"
#include "engine/core/Log.h"

namespace {

using Kernel::DVR;

class DVRTest : public ::testing::Test {
protected:
    void SetUp() override { DVR::RestoreDefaults(); }
    void TearDown() override { DVR::RestoreDefaults(); }
};

TEST_F(DVRTest, Defaults) {
    EXPECT_TRUE(DVR::RR_SHADOWS);
    EXPECT_EQ(DVR::TAPE_SPEED, 0.5);
    EXPECT_TRUE(DVR::AD_BANNER);
    EXPECT_EQ(DVR::LEVEL_LOADER, "{}");
    EXPECT_TRUE(DVR::INT_AFTER);
    EXPECT_EQ(DVR::REVIEW_LEVEL, 3);
    EXPECT_EQ(DVR::EXTRA_TAPE_WIDTH_FREQ, 2);
    EXPECT_EQ(DVR::EXTRA_TAPE_WIDTH_LEVEL, 6);
    EXPECT_EQ(DVR::ENEMY_CONFIG, "{}");
    EXPECT_EQ(DVR::TAPE_WIDTH, 1.2000000476837158);
    EXPECT_FALSE(DVR::SOUN_MUTE);
    EXPECT_EQ(DVR::ADS_IS_FREQUENCY_SECONDS, 20);
}

TEST_F(DVRTest, AppliesGoodValuesAndLogsBadOnes) {
    engine::LogCapture logs;
    int applied = DVR::Apply(nlohmann::json::parse(R"({
        "INT_AFTER": false, "TAPE_SPEED": 2, "TAPE_WIDTH": 1.5, "REVIEW_LEVEL": 7.0, "LEVEL_LOADER": {"levels":[1,0]},
        "ENEMY_CONFIG": "{\"a\":1}",
        "RR_SHADOWS": "no", "ADS_IS_FREQUENCY_SECONDS": 12.5, "EXTRA_TAPE_WIDTH_LEVEL": "6", "SOUN_MUTE": 1,
        "NOT_A_VALUE": true})"),
                             "tuning.json");
    EXPECT_EQ(applied, 6);
    EXPECT_FALSE(DVR::INT_AFTER);
    EXPECT_EQ(DVR::TAPE_SPEED, 2.0);
    EXPECT_EQ(DVR::TAPE_WIDTH, 1.5);
    EXPECT_EQ(DVR::REVIEW_LEVEL, 7);
    EXPECT_EQ(DVR::LEVEL_LOADER, R"({"levels":[1,0]})");
    EXPECT_EQ(DVR::ENEMY_CONFIG, R"({"a":1})");
    // Bad values keep the defaults, each with an error naming the file and key.
    EXPECT_TRUE(DVR::RR_SHADOWS);
    EXPECT_EQ(DVR::ADS_IS_FREQUENCY_SECONDS, 20);
    EXPECT_EQ(DVR::EXTRA_TAPE_WIDTH_LEVEL, 6);
    EXPECT_FALSE(DVR::SOUN_MUTE);
    for (const char* key : {"RR_SHADOWS", "ADS_IS_FREQUENCY_SECONDS", "EXTRA_TAPE_WIDTH_LEVEL", "SOUN_MUTE"})
        EXPECT_TRUE(logs.Contains(std::string("tuning.json: ") + key, engine::LogLevel::Error)) << key;
    EXPECT_TRUE(logs.Contains("NOT_A_VALUE", engine::LogLevel::Warning));
}

TEST_F(DVRTest, UnreadableTuningFilesChangeNothing) {
    spinetest::TempDir dir;
    dir.Write("broken.json", R"({"INT_AFTER": false,)");
    dir.Write("list.json", R"([1, 2])");
    for (const char* f : {"broken.json", "list.json", "missing.json"}) {
        engine::LogCapture logs;
        EXPECT_FALSE(DVR::ApplyFile(dir.File(f))) << f;
        EXPECT_TRUE(DVR::INT_AFTER);
        EXPECT_TRUE(logs.Contains(dir.File(f), engine::LogLevel::Error)) << f;
    }
    dir.Write("good.json", R"({"SOUN_MUTE": true})");
    EXPECT_TRUE(DVR::ApplyFile(dir.File("good.json")));
    EXPECT_TRUE(DVR::SOUN_MUTE);
}

}  // namespace
