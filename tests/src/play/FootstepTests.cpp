// The hero's steps sound when his feet land in the walk cycle: about two a cycle while he walks,
// none while he stands at a stage.
#include <gtest/gtest.h>

#include "../screens/ShippedGameFixture.h"

#include "engine/anim/Animator.h"
#include "play/Player.h"

namespace {

class FootstepTest : public ShippedGameTest {};

TEST_F(FootstepTest, StepsFollowTheWalkCycleAndStopWhenHeStops) {
    BootFromSave("{\"Level\":1}", false);
    for (int i = 0; i < 600 && gc->GameModel().State != Models::GameState::StartMenu; ++i) app->Frame();
    gc->BeginGame();
    Player* p = Find<Player>();
    ASSERT_NE(p, nullptr);
    engine::Animator* anim = p->GetComponentInChildren<engine::Animator>();
    ASSERT_NE(anim, nullptr);

    // Walking: each step is one foot of the walk clip, so the count follows the clip's cycles.
    Seconds(0.5f);  // the walk fades in
    ASSERT_EQ(p->GetState(), Player::State::Move);
    const int stepsBefore = p->StepsTaken();
    double cycles = 0.0;
    for (int i = 0; i < 120 && p->GetState() == Player::State::Move; ++i) {
        app->Frame();
        // The walk state plays at 36 × WalkSpeed clip lengths a second (its authored speed).
        cycles += anim->GetFloat("WalkSpeed") * 36.0 / 60.0;
    }
    const int walked = p->StepsTaken() - stepsBefore;
    ASSERT_GT(cycles, 2.0) << "he walked for a while";
    EXPECT_NEAR(walked, 2.0 * cycles, 2.0) << "two steps a walk cycle";

    // At a stage he stands: no more steps.
    for (int i = 0; i < 1200 && p->GetState() == Player::State::Move; ++i) app->Frame();
    ASSERT_NE(p->GetState(), Player::State::Move);
    Seconds(0.3f);
    const int standing = p->StepsTaken();
    Seconds(1.0f);
    if (p->GetState() != Player::State::Move) EXPECT_EQ(p->StepsTaken(), standing);
}

}  // namespace
