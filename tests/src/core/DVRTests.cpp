/*
 * Checks a set of tuning values held as statics: their defaults, the JSON that overrides them and
 * the input that must leave them alone. Apply judges an object key by key, so good entries take
 * effect beside bad ones, and it returns how many it took. ApplyFile gives a plain yes or no, and
 * refuses a file that does not hold a readable object. Refusals are seen through captured log
 * lines as well as through the unchanged values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TestDirs.h"
#include "core/kernel/DVR.h"
#include "engine/core/Log.h"

namespace {

using Kernel::DVR;

// The values outlive a test, so they are reset on both sides: before, against changes made by
// earlier tests in the process, and after, for tests that do not use this fixture.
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
    // This is the float nearest to 1.2 widened to a double; an exact comparison with plain 1.2
    // would fail.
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
    // Eleven keys go in: six are taken, four have a wrong type or a fraction, and one is unknown.
    // Neither of the last two kinds counts.
    EXPECT_EQ(applied, 6);
    EXPECT_FALSE(DVR::INT_AFTER);
    EXPECT_EQ(DVR::TAPE_SPEED, 2.0);
    EXPECT_EQ(DVR::TAPE_WIDTH, 1.5);
    // 7.0 passes for a whole number because it has no fraction, while 12.5 is refused below.
    EXPECT_EQ(DVR::REVIEW_LEVEL, 7);
    // A nested object is stored as compact JSON text; a string, as in the next check, is stored as
    // it stands.
    EXPECT_EQ(DVR::LEVEL_LOADER, R"({"levels":[1,0]})");
    EXPECT_EQ(DVR::ENEMY_CONFIG, R"({"a":1})");
    // Bad values keep the defaults, each with an error naming the file and key.
    EXPECT_TRUE(DVR::RR_SHADOWS);
    EXPECT_EQ(DVR::ADS_IS_FREQUENCY_SECONDS, 20);
    EXPECT_EQ(DVR::EXTRA_TAPE_WIDTH_LEVEL, 6);
    EXPECT_FALSE(DVR::SOUN_MUTE);
    for (const char* key : {"RR_SHADOWS", "ADS_IS_FREQUENCY_SECONDS", "EXTRA_TAPE_WIDTH_LEVEL", "SOUN_MUTE"})
        EXPECT_TRUE(logs.Contains(std::string("tuning.json: ") + key, engine::LogLevel::Error)) << key;
    // An unknown key is only a warning, unlike a bad value for a known one.
    EXPECT_TRUE(logs.Contains("NOT_A_VALUE", engine::LogLevel::Warning));
}

TEST_F(DVRTest, ValuesOutsideTheirRangeAreLoggedAndIgnored) {
    struct Case {
        const char* json;
        const char* key;
    };
    // Each of these made every level unplayable or wrapped through a narrowing cast.
    const Case cases[] = {
        {R"({"TAPE_SPEED": 0})", "TAPE_SPEED"},
        {R"({"TAPE_SPEED": 0.05})", "TAPE_SPEED"},
        {R"({"TAPE_SPEED": -0.5})", "TAPE_SPEED"},
        {R"({"TAPE_SPEED": 40})", "TAPE_SPEED"},
        {R"({"TAPE_SPEED": 1e6})", "TAPE_SPEED"},
        {R"({"TAPE_WIDTH": 0})", "TAPE_WIDTH"},
        {R"({"ADS_IS_FREQUENCY_SECONDS": 4294967396})", "ADS_IS_FREQUENCY_SECONDS"},
        {R"({"ADS_IS_FREQUENCY_SECONDS": -5})", "ADS_IS_FREQUENCY_SECONDS"},
        {R"({"REVIEW_LEVEL": 1e300})", "REVIEW_LEVEL"},
        {R"({"REVIEW_LEVEL": 3000000000})", "REVIEW_LEVEL"},
        {R"({"EXTRA_TAPE_WIDTH_FREQ": 0})", "EXTRA_TAPE_WIDTH_FREQ"},
        {R"({"EXTRA_TAPE_WIDTH_LEVEL": -1})", "EXTRA_TAPE_WIDTH_LEVEL"},
    };
    // The range has to be checked before narrowing: 4294967396 is 2^32 + 100, so cut to 32 bits it
    // would pass as a harmless 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        DVR::RestoreDefaults();
        // A new capture for each case keeps an earlier row's message from satisfying this one.
        engine::LogCapture logs;
        EXPECT_EQ(DVR::Apply(nlohmann::json::parse(c.json), "tuning.json"), 0);
        EXPECT_TRUE(logs.Contains(std::string("tuning.json: ") + c.key + ": expected", engine::LogLevel::Error));
        // All the numeric values are compared, so a refused key cannot disturb another one
        // unnoticed.
        EXPECT_EQ(DVR::TAPE_SPEED, 0.5);
        EXPECT_EQ(DVR::TAPE_WIDTH, 1.2000000476837158);
        EXPECT_EQ(DVR::ADS_IS_FREQUENCY_SECONDS, 20);
        EXPECT_EQ(DVR::REVIEW_LEVEL, 3);
        EXPECT_EQ(DVR::EXTRA_TAPE_WIDTH_FREQ, 2);
        EXPECT_EQ(DVR::EXTRA_TAPE_WIDTH_LEVEL, 6);
    }
    // The ends of a range are valid.
    EXPECT_EQ(DVR::Apply(nlohmann::json::parse(R"({"TAPE_SPEED": 0.2, "ADS_IS_FREQUENCY_SECONDS": 86400})"), "t"), 2);
    EXPECT_EQ(DVR::TAPE_SPEED, 0.2);
}

TEST_F(DVRTest, UnreadableTuningFilesChangeNothing) {
    spinetest::TempDir dir;
    // The text breaks off after a complete entry; that entry must not be applied either, which the
    // INT_AFTER check below shows.
    dir.Write("broken.json", R"({"INT_AFTER": false,)");
    dir.Write("list.json", R"([1, 2])");
    for (const char* f : {"broken.json", "list.json", "missing.json"}) {
        engine::LogCapture logs;
        EXPECT_FALSE(DVR::ApplyFile(dir.File(f))) << f;
        EXPECT_TRUE(DVR::INT_AFTER);
        EXPECT_TRUE(logs.Contains(dir.File(f), engine::LogLevel::Error)) << f;
    }
    // SOUN_MUTE is false by default, so a true afterwards can only come from this file.
    dir.Write("good.json", R"({"SOUN_MUTE": true})");
    EXPECT_TRUE(DVR::ApplyFile(dir.File("good.json")));
    EXPECT_TRUE(DVR::SOUN_MUTE);
}

}  // namespace
