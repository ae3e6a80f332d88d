// The remote enemy tuning: the rule for the level about to be played sets binds and speeds of its
// ordinary enemies when the game returns to the start menu; bosses and bad configurations change
// nothing.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "core/kernel/DVR.h"
#include "enemies/ABEnemyTest.h"
#include "engine/core/Log.h"

using namespace enemytest;

namespace {

// Not exempt: the boss exemption is for the boss class itself.
class TrainingBoss : public EnemyBoss {};

// Adds the comparison itself, 0 or 1 per line, so only lines at exactly the Error level count;
// warnings and plain messages do not.
size_t Errors(const engine::LogCapture& log) {
    size_t n = 0;
    for (const auto& l : log.Lines()) n += l.level == engine::LogLevel::Error;
    return n;
}

class RemoteTuningTest : public EnemyTest {
protected:
    // The configuration is static and outlives a test, so the defaults come back before anything
    // is built. ForgetReported clears what was already logged, because a bad configuration is
    // reported once only and the error counts below must not depend on earlier tests.
    void SetUp() override {
        EnemyTest::SetUp();
        Kernel::DVR::RestoreDefaults();
        ABEnemyTest::ForgetReported();
        app.CreateObject("ABEnemyTest")->AddComponent<ABEnemyTest>();
        // Three binds is a count no rule in these tests hands out, so a grunt still at 3 was not
        // tuned.
        grunt = Make({0, 0, 0}, nullptr, [](Enemy& e) { e.MaxBounds = 3; }).enemy;
        // Speed 6 matches neither result of kTwoRules (4 or 8), so any tuning of the boss shows.
        // His 5 binds equal the second rule's, so for binds it is the level 0 rounds that tell.
        boss = Make<EnemyBoss>({3, 0, 0}, nullptr, [](EnemyBoss& e) {
                   e.MaxBounds = 5;
                   e.MaxSpeed = 6.0f;
               }).enemy;
        trainee = Make<TrainingBoss>({6, 0, 0}, nullptr, [](TrainingBoss& e) { e.MaxBounds = 5; }).enemy;
        Frames(1);
    }
    void TearDown() override { Kernel::DVR::RestoreDefaults(); }
    // The game comes back to the start menu of `lvl` with this configuration.
    void StartMenuOf(int lvl, const std::string& config) {
        // Both values must be in place before StartMenu, since that call is what applies the
        // tuning.
        Kernel::DVR::ENEMY_CONFIG = config;
        game->Level = lvl;
        game->StartMenu();
    }
    Enemy* grunt = nullptr;
    EnemyBoss* boss = nullptr;
    TrainingBoss* trainee = nullptr;
};

// Level 0 fits both rules, as -1 stands for any level, so the order decides: it gets 1 tape and
// speed 4 * 1 = 4. Level 3 falls through to the second: 5 tapes and 4 * 2 = 8.
const char* kTwoRules = R"({"data": [{"levels": [0], "tapes": 1, "speedMul": 1}, {"levels": [-1], "tapes": 5, "speedMul": 2}], "speedAbs": 4})";

TEST_F(RemoteTuningTest, FirstMatchingRuleSetsBindsAndSpeedOfOrdinaryEnemies) {
    struct Case {
        int level;
        int bounds;
        float speed;
    };
    // Going back to level 0 after level 3 must give 4 again: the speed is worked out from speedAbs
    // each time, not multiplied onto the speed already set.
    for (Case c : {Case{0, 1, 4.0f}, Case{3, 5, 8.0f}, Case{0, 1, 4.0f}, Case{17, 5, 8.0f}}) {
        SCOPED_TRACE(c.level);
        StartMenuOf(c.level, kTwoRules);
        EXPECT_EQ(grunt->MaxBounds, c.bounds);
        EXPECT_FLOAT_EQ(grunt->MaxSpeed, c.speed);
        EXPECT_FLOAT_EQ(grunt->Mediator()->Speed, c.speed) << "the navigation speed too";
        EXPECT_FLOAT_EQ(grunt->BoundedSpeed, 2.0f) << "the bound speed is not tuned";
        EXPECT_EQ(boss->MaxBounds, 5) << "the boss keeps its own";
        EXPECT_FLOAT_EQ(boss->MaxSpeed, 6.0f);
        EXPECT_EQ(trainee->MaxBounds, c.bounds) << "a class derived from the boss is tuned";
    }
}

TEST_F(RemoteTuningTest, TapeCountsAndSpeedsAreClamped) {
    struct Case {
        const char* config;
        int bounds;
        float speed;
    };
    // Binds stay within 1 to 8 and speeds within 0.01 to 100: 4 * 1000 = 4000 ends at 100, and 4 *
    // 0 ends at 0.01. The large negative count does not fit a 32-bit integer and must still end at
    // 1.
    const Case cases[] = {
        {R"({"data": [{"levels": [-1], "tapes": 34, "speedMul": 1}], "speedAbs": 4})", 8, 4.0f},
        {R"({"data": [{"levels": [-1], "tapes": 0, "speedMul": 1}], "speedAbs": 4})", 1, 4.0f},
        {R"({"data": [{"levels": [-1], "tapes": -9000000000, "speedMul": 1000}], "speedAbs": 4})", 1, 100.0f},
        {R"({"data": [{"levels": [-1], "tapes": 2, "speedMul": 0}], "speedAbs": 4})", 2, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        StartMenuOf(1, c.config);
        EXPECT_EQ(grunt->MaxBounds, c.bounds);
        EXPECT_FLOAT_EQ(grunt->MaxSpeed, c.speed);
    }
}

TEST_F(RemoteTuningTest, BadConfigurationsAreLoggedAndChangeNothing) {
    struct Case {
        const char* config;
        size_t errors;
    };
    // 1e400 is beyond the range of a double, so that text fails although its syntax is valid. The
    // last case logs one error for each unusable level entry.
    const Case cases[] = {
        {"", 0},
        {"{}", 0},
        {R"({"data": [{"levels": [5], "tapes": 1, "speedMul": 1}], "speedAbs": 4})", 0},  // no rule for level 1
        {R"({"data": [{"levels": [], "tapes": 1, "speedMul": 1}], "speedAbs": 4})", 0},   // an empty rule is skipped
        {R"({"data": [{"levels": [-1], "tapes": 1)", 1},                                 // cut short
        {R"({"data": [{"levels": [-1], "tapes": 1, "speedMul": 1}], "speedAbs": 1e400})", 1},
        {R"([1, 2, 3])", 1},
        {R"({"data": {"levels": [-1]}})", 1},
        {R"({"data": [7]})", 1},
        {R"({"data": [{"levels": [-5, "one", 2.5], "tapes": 1, "speedMul": 1}], "speedAbs": 4})", 3},  // no level left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        engine::LogCapture log;
        StartMenuOf(1, c.config);
        // The bind count is the telling check here: the rules that are spelled out ask for 1 tape,
        // while their speed of 4 * 1 equals the grunt's own.
        EXPECT_EQ(grunt->MaxBounds, 3);
        EXPECT_FLOAT_EQ(grunt->MaxSpeed, 4.0f);
        EXPECT_EQ(Errors(log), c.errors);
        Frames(1);  // the game goes on
        // A different level with the same text must stay silent as well.
        StartMenuOf(2, c.config);
        EXPECT_EQ(Errors(log), c.errors) << "said once, not at every start menu";
    }
}

TEST_F(RemoteTuningTest, AValueOfTheWrongKindLeavesOnlyThatValueAsAuthored) {
    engine::LogCapture log;
    StartMenuOf(1, R"({"data": [{"levels": [-1], "tapes": 2, "speedMul": "fast"}], "speedAbs": 4})");
    EXPECT_EQ(grunt->MaxBounds, 2);
    EXPECT_FLOAT_EQ(grunt->MaxSpeed, 4.0f);
    // The previous start menu left 2 binds, and the rejected 2.5 keeps that value rather than
    // going back to the 3 from SetUp. The speed is still applied: 1.5 * 2 = 3.
    StartMenuOf(1, R"({"data": [{"levels": [-1], "tapes": 2.5, "speedMul": 2}], "speedAbs": 1.5})");
    EXPECT_EQ(grunt->MaxBounds, 2) << "half a tape is no count";
    EXPECT_FLOAT_EQ(grunt->MaxSpeed, 3.0f);
    // Each factor fits a double but the product overflows, so the speed is dropped instead of
    // being clamped to 100.
    StartMenuOf(1, R"({"data": [{"levels": [-1], "tapes": 4, "speedMul": 1e308}], "speedAbs": 1e308})");
    EXPECT_EQ(grunt->MaxBounds, 4);
    EXPECT_FLOAT_EQ(grunt->MaxSpeed, 3.0f) << "an overflowing speed is no speed";
    EXPECT_EQ(Errors(log), 3u);
}

TEST_F(RemoteTuningTest, TheTuningFileMayGiveTheConfigurationAsAnObject) {
    EXPECT_EQ(Kernel::DVR::Apply(nlohmann::json::parse(R"({"ENEMY_CONFIG": {"data": [{"levels": [1], "tapes": 6, "speedMul": 0.5}], "speedAbs": 3}})"),
                                 "test"),
              1);
    // StartMenuOf would overwrite the configuration Apply has just stored, so the level is set by
    // hand. The expected speed is 3 * 0.5 = 1.5.
    game->Level = 1;
    game->StartMenu();
    EXPECT_EQ(grunt->MaxBounds, 6);
    EXPECT_FLOAT_EQ(grunt->MaxSpeed, 1.5f);
}

}  // namespace
