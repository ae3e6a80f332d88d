#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "enemies/ShakerShaker.h"
#include "engine/core/Time.h"

using namespace playtest;

namespace {

struct GunModel : engine::Component {};

class PlayerTest : public ::testing::Test, public LevelFixture {
protected:
    // A straight 50-unit path along +x from the origin.
    // The level is being played (on the start screen he waits).
    Player* Walker(float speed = 5.0f) {
        Frames(1);  // the game controller's first frame puts up the start screen
        model->BeginGame();
        path = AddPath({{0, 0, 0}, {50, 0, 0}});
        return AddPlayer([speed](Player& p) {
            p.MoveSpeed = speed;
            p.LookSpeed = 10.0f;
            p.MoveDamping = 10.0f;
            p.DelayAfterBattle = 1.0f;
            p.MaxDelayAfterBattle = 2.0f;
        });
    }
    WalkableSpline* path = nullptr;
};

TEST_F(PlayerTest, WalksAtConstantSpeedAlongThePathAndStopsAtItsEnd) {
    Player* p = Walker();
    Frames(1);  // first frame: facing set from the path's start
    EXPECT_NEAR(p->TotalSplineLength(), 50.0f, 1e-3f);
    EXPECT_NEAR(p->GetTransform().Forward().x, 1.0f, 1e-4f);
    const float walked = p->TraveledDist();
    Frames(100);  // 2 s
    EXPECT_NEAR(p->TraveledDist() - walked, 10.0f, 1e-3f);
    EXPECT_NEAR(p->TargetPosition().x, walked + 10.0f, 1e-3f) << "the point at 0.2 of the path after 2 s from the start";
    EXPECT_GT(p->StepsVolume(), 0.99f) << "footsteps up while walking";

    Frames(500);
    EXPECT_EQ(p->TargetPosition(), glm::vec3(50, 0, 0));
    EXPECT_NEAR(p->GetTransform().Position().x, 50.0f, 1e-2f);
    EXPECT_NEAR(p->TargetLookRotation().x, 1.0f, 1e-4f) << "keeps facing at the end";
    EXPECT_EQ(p->GetState(), Player::State::Move);
}

// He walks only once the level is played: on the start screen, while a level loads and while the
// shop opened from the start screen is up he stays where he stands.
TEST_F(PlayerTest, WaitsOnTheStartScreenAndInTheShopAndWalksInPlay) {
    Player* p = Walker();
    Frames(1);
    struct Case {
        Models::GameState state;
        bool walks;
    };
    for (Case c : {Case{Models::GameState::StartMenu, false}, Case{Models::GameState::Shop, false},
                   Case{Models::GameState::Loading, false}, Case{Models::GameState::Game, true}}) {
        model->SetState(c.state);
        const float before = p->TraveledDist();
        Frames(50);
        if (c.walks) EXPECT_GT(p->TraveledDist() - before, 4.0f) << int(c.state);
        else EXPECT_EQ(p->TraveledDist(), before) << int(c.state);
    }
}

TEST_F(PlayerTest, FootstepsCloseAFixedShareOfTheGapEachFrame) {
    Player* p = Walker();
    Frames(1, 0.05f);
    EXPECT_NEAR(p->StepsVolume(), 0.4f, 1e-5f);  // 0.05 s × 8 of the way up
    p->BeginStage(nullptr);
    Frames(1, 0.05f);
    EXPECT_NEAR(p->StepsVolume(), 0.24f, 1e-5f);  // and 0.4 of the way back down
}

TEST_F(PlayerTest, StageTriggerFiresOnceInTheFrameItIsCrossed) {
    OpenStage* stage = AddStage("Stage A");
    AddTrigger(stage, {5.05f, 3, 0});  // off the path: projected onto it, at 5.05 units
    Player* p = Walker();
    ASSERT_EQ(path->Spline().TriggerGroups().size(), 1u);
    EXPECT_EQ(path->Spline().TriggerGroups()[0].Name, WalkableSpline::kTriggerGroup);
    EXPECT_EQ(path->Spline().TriggerGroups()[0].Triggers[0].Name, "Stage A");
    while (p->TraveledDist() + 0.1f < 5.05f) Frames(1);
    EXPECT_EQ(stage->beginTriggers, 0);
    Frames(1);  // 0.1 units per frame: this step crosses 5.05
    EXPECT_EQ(stage->beginTriggers, 1);
    EXPECT_TRUE(stage->IsBegin());
    Frames(200);
    EXPECT_EQ(stage->beginTriggers, 1);
}

struct PendingCase {
    const char* what;
    float throwAgo;       // seconds since the last throw when the stage ends (< 0: never thrown)
    bool keepThrowing;
    float expectedWait;   // seconds from the stage's end to walking on
};

class PlayerPendingTest : public PlayerTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PlayerPendingTest, WalksOnAfterTheDelaySinceTheLastThrowCappedByTheLongestWait) {
    const PendingCase c = GetParam();
    Player* p = Walker();
    Frames(1);
    p->BeginStage(nullptr);
    const int before = c.throwAgo < 0 ? 200 : int(c.throwAgo / 0.02f + 0.5f);
    if (c.throwAgo >= 0) p->OnTapeThrow();
    Frames(before);
    p->BeginMove();
    ASSERT_EQ(p->GetState(), Player::State::PendingMove);
    const double ended = engine::Time::TimeSinceLevelLoad();
    int frames = 0;
    while (p->GetState() == Player::State::PendingMove && frames < 500) {
        if (c.keepThrowing) p->OnTapeThrow();
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(p->GetState(), Player::State::Move);
    EXPECT_NEAR(engine::Time::TimeSinceLevelLoad() - ended, c.expectedWait, 0.021) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Delays, PlayerPendingTest,
                         ::testing::Values(PendingCase{"thrown 0.3 s ago", 0.3f, false, 0.7f},
                                           PendingCase{"no throw for long", -1.0f, false, 0.02f},
                                           PendingCase{"throwing all the time", 0.0f, true, 2.0f}));

TEST_F(PlayerTest, HitTakesTheDeathPoseOnceAndDeathIsFinal) {
    auto* shaker = app.CreateObject("Shaker")->AddComponent<ShakerShaker>();
    shaker->recoverySpeed = 0.0f;
    Player* p = AddPlayer([](Player& pl) {
        pl.deathGunPos = {0.1f, -0.5f, 0.3f};
        pl.deathGunRot = {60, 0, 0};
    });
    auto* gunObj = app.CreateObject("Gun", &p->GetTransform());
    gunObj->GetTransform().SetLocalPosition({0.3f, 1.2f, 0.5f});
    p->SetTapeGun(gunObj->AddComponent<GunModel>());
    int deaths = 0;
    engine::ScopedConnection c = p->OnDeadEvent.Subscribe([&] { ++deaths; });
    Frames(1);
    p->BeginStage(nullptr);

    p->Hit();
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(deaths, 1);
    EXPECT_FLOAT_EQ(shaker->Trauma(), 1.0f);
    Frames(10);
    EXPECT_NE(gunObj->GetTransform().LocalPosition(), glm::vec3(0.1f, -0.5f, 0.3f)) << "still on its way at 0.2 s";
    Frames(12);
    EXPECT_NEAR(glm::distance(gunObj->GetTransform().LocalPosition(), glm::vec3(0.1f, -0.5f, 0.3f)), 0.0f, 1e-4f);
    EXPECT_LT(engine::Math::Angle(gunObj->GetTransform().LocalRotation(), engine::Math::Euler(60, 0, 0)), 0.01f);

    p->Hit();
    p->BeginMove();
    p->Complete();
    EXPECT_EQ(p->GetState(), Player::State::Dead);
    EXPECT_EQ(deaths, 1);
}

}  // namespace
