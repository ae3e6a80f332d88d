// State machine behaviour: transitions on parameters, cross-fades, triggers, exit times, speeds,
// variants and switching the animator off.
#include "AnimFixture.h"

#include <algorithm>
#include <vector>

#include "engine/core/Random.h"

namespace {
using namespace animtest;
using nlohmann::json;

// Steps an animator through small controllers written as JSON and checks its state, its
// transitions and the angles of a few bones. Three one-pose clips turn the same spine bone to 0,
// 40 and -30 degrees, so a single angle tells which state is showing and how far a fade has come.
// Most tests register any extra clips, build the controller with Animate, set parameters, step
// frames and then check; a parameter acts in the next stepped frame, not at the call that sets it.
// Frames given just a count steps a sixtieth of a second, so six frames are 0.1 s.
class StateMachine : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        Clip("idle", PoseClip({{"Hips/Spine", {0, 0, 0}}}));
        Clip("run", PoseClip({{"Hips/Spine", {40, 0, 0}}}));
        Clip("knock", PoseClip({{"Hips/Spine", {-30, 0, 0}}}, 0.5f, false));
    }
    // Angles read back in [0, 360), so the knock clip's -30 is expected as 330 in the tests below.
    float SpineX() const { return engine::Math::ToEuler(spine->GetTransform().LocalRotation()).x; }
};

TEST_F(StateMachine, BoolParameterCrossFadesBothWays) {
    Animate({{"Parameters", {{{"Name", "Move"}, {"Type", "bool"}}}},
             {"Layers",
              {{{"Name", "Base"},
                {"States",
                 {{{"Name", "Idle"}, {"Clip", "idle"},
                   {"Transitions", {{{"To", "Run"}, {"Duration", 0.2}, {"Conditions", {{{"Parameter", "Move"}, {"Mode", "If"}}}}}}}},
                  {{"Name", "Run"}, {"Clip", "run"},
                   {"Transitions", {{{"To", "Idle"}, {"Duration", 0.2}, {"Conditions", {{{"Parameter", "Move"}, {"Mode", "IfNot"}}}}}}}}}}}}}});
    Frames(3);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
    EXPECT_NEAR(SpineX(), 0.0f, 0.01f);

    animator->SetBool("Move", true);
    Frames(1);  // the fade starts this frame
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextStateInfo(0).IsName("Run"));
    Frames(6);  // 0.1 s of a 0.2 s fade: halfway
    EXPECT_NEAR(SpineX(), 20.0f, 0.5f);
    // With the six frames above this makes 13, about 0.217 s, one frame more than the 0.2 s fade
    // needs, so rounding in the summed steps can't leave it unfinished.
    Frames(7);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Run"));
    EXPECT_NEAR(SpineX(), 40.0f, 0.01f);

    animator->SetBool("Move", false);
    // Same split as on the way in: one frame starts the fade, six bring it halfway from 40 back to
    // 0.
    Frames(1 + 6);
    EXPECT_NEAR(SpineX(), 20.0f, 0.5f);
    Frames(7);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
    EXPECT_NEAR(SpineX(), 0.0f, 0.01f);
}

TEST_F(StateMachine, TriggerIsConsumedOnceAndExitTimeReturns) {
    // Both transitions have Duration 0, so they cut instead of fading and the new state shows in
    // the same frame. The way back has no condition, just an exit time of 1.0, the end of the
    // clip.
    Animate({{"Parameters", {{{"Name", "Knock"}, {"Type", "trigger"}}}},
             {"Layers",
              {{{"Name", "Base"},
                {"States",
                 {{{"Name", "Idle"}, {"Clip", "idle"},
                   {"Transitions", {{{"To", "Knock"}, {"Duration", 0}, {"Conditions", {{{"Parameter", "Knock"}, {"Mode", "If"}}}}}}}},
                  {{"Name", "Knock"}, {"Clip", "knock"},
                   {"Transitions", {{{"To", "Idle"}, {"Duration", 0}, {"HasExitTime", true}, {"ExitTime", 1.0}}}}}}}}}}});
    Frames(2);
    animator->SetTrigger("Knock");
    animator->SetTrigger("Knock");  // setting twice before it is used is still one knock
    // Setting the trigger twice leaves one flag, readable through GetBool until a frame runs a
    // transition that uses it.
    EXPECT_TRUE(animator->GetBool("Knock"));
    Frames(1);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Knock"));
    EXPECT_FALSE(animator->GetBool("Knock"));
    EXPECT_NEAR(SpineX(), 330.0f, 0.01f);  // -30 reads back in [0, 360)

    // Counts entries into Knock, not frames spent there. It starts at 1 because the frame above
    // has already entered it, and `last` starts as "Knock" so that entry isn't counted again.
    int knocks = 1;
    std::string_view last = "Knock";
    for (int i = 0; i < 120; ++i) {  // 2 s: the 0.5 s knock ends and nothing brings it back
        Frames(1);
        auto name = animator->GetCurrentStateInfo(0).Name;
        if (name == "Knock" && last != "Knock") ++knocks;
        last = name;
    }
    EXPECT_EQ(knocks, 1);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));

    // A trigger waits until some transition can use it; ResetTrigger withdraws it.
    animator->Play("Knock", 0);
    animator->SetTrigger("Knock");
    // Knock leaves by exit time alone, so this frame finds no use for the trigger and must not
    // clear it.
    Frames(1);
    EXPECT_TRUE(animator->GetBool("Knock"));  // no transition out of Knock uses it
    animator->ResetTrigger("Knock");
    // One second, well past the 0.5 s clip, so the exit to Idle has happened. Without the reset,
    // the waiting trigger would send Idle straight back to Knock.
    Frames(60);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(StateMachine, OneTriggerReachesEveryLayerInTheSameFrame) {
    // Both layers are copies of this description and listen to the same trigger. Knock has no way
    // out here, so a layer that reached it stays there for the checks.
    json layer = {{"States",
                   {{{"Name", "Idle"}, {"Clip", "idle"},
                     {"Transitions", {{{"To", "Knock"}, {"Duration", 0}, {"Conditions", {{{"Parameter", "Go"}, {"Mode", "If"}}}}}}}},
                    {{"Name", "Knock"}, {"Clip", "knock"}}}}};
    json lower = layer, upper = layer;
    lower["Name"] = "Lower";
    upper["Name"] = "Upper";
    Animate({{"Parameters", {{{"Name", "Go"}, {"Type", "trigger"}}}}, {"Layers", {lower, upper}}});
    Frames(1);
    animator->SetTrigger("Go");
    // The trigger may be cleared only after both layers have looked at it. If layer 0 used it up
    // on the spot, layer 1 would still be in Idle.
    Frames(1);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Knock"));
    EXPECT_TRUE(animator->GetCurrentStateInfo(1).IsName("Knock"));
    EXPECT_FALSE(animator->GetBool("Go"));
}

TEST_F(StateMachine, AnyStateTransitionsSkipTheirOwnTarget) {
    Animate({{"Parameters", {{{"Name", "Attack"}, {"Type", "bool"}}}},
             {"Layers",
              {{{"Name", "Base"},
                {"AnyState", {{{"To", "Knock"}, {"Duration", 0.1}, {"Conditions", {{{"Parameter", "Attack"}, {"Mode", "If"}}}}}}},
                {"States", {{{"Name", "Idle"}, {"Clip", "idle"}}, {{"Name", "Knock"}, {"Clip", "knock"}}}}}}}});
    Frames(2);
    animator->SetBool("Attack", true);  // stays true, as the enemy's "Attack" does
    Frames(1);
    EXPECT_TRUE(animator->IsInTransition(0));
    Frames(3);
    EXPECT_TRUE(animator->IsInTransition(0));  // not restarted by the still-true condition
    // Fourteen frames since the condition became true, more than twice the 0.1 s fade. A fade
    // begun anew in each frame would still be running here.
    Frames(10);
    EXPECT_FALSE(animator->IsInTransition(0));
    float t0 = animator->GetCurrentStateInfo(0).NormalizedTime;
    // Knock has run for at most 20 frames by the end, a third of a second of its 0.5 s, so the
    // time still has room to grow. Re-entering the state would throw it back to the start.
    Frames(6);
    EXPECT_GT(animator->GetCurrentStateInfo(0).NormalizedTime, t0);  // keeps playing, never re-entered
}

TEST_F(StateMachine, SpeedParameterAndAnimatorSpeedScaleTime) {
    Clip("walk", PoseClip({{"Hips/Spine", {10, 0, 0}}}, 2.0f));
    Animate({{"Parameters", {{{"Name", "SpeedLower"}, {"Type", "float"}, {"Default", 1}}}},
             {"Layers", {{{"Name", "Base"}, {"States", {{{"Name", "Walk"}, {"Clip", "walk"}, {"Speed", 2}, {"SpeedParameter", "SpeedLower"}}}}}}}});
    struct Case {
        float param, animatorSpeed, expectAfterOneSecond;
    };
    // Expected time is seconds * state speed * parameter * animator speed / clip length. For the
    // last case: 1 * 2 * 0.5 * 2 / 2 = 1.0. A parameter of 0 freezes the state.
    for (Case c : {Case{1.0f, 1.0f, 1.0f}, Case{0.5f, 1.0f, 0.5f}, Case{0.0f, 1.0f, 0.0f}, Case{0.5f, 2.0f, 1.0f}}) {
        // Starting again at time 0 keeps the cases independent, as they share one animator.
        animator->Play("Walk", 0, 0.0f);
        animator->SetFloat("SpeedLower", c.param);
        animator->Speed = c.animatorSpeed;
        Frames(50, 0.02f);
        EXPECT_NEAR(animator->GetCurrentStateInfo(0).NormalizedTime, c.expectAfterOneSecond, 1e-3f)
            << "param " << c.param << " speed " << c.animatorSpeed;
    }
}

TEST_F(StateMachine, SwitchedOffAnimatorLeavesThePose) {
    Animate({{"Parameters", {{{"Name", "Move"}, {"Type", "bool"}}}},
             {"Layers",
              {{{"Name", "Base"},
                {"States",
                 {{{"Name", "Run"}, {"Clip", "run"},
                   {"Transitions", {{{"To", "Idle"}, {"Duration", 0}, {"Conditions", {{{"Parameter", "Move"}, {"Mode", "IfNot"}}}}}}}},
                  {{"Name", "Idle"}, {"Clip", "idle"}}}}}}}});
    // Must come before the first frame: Move starts false, and the IfNot transition would leave
    // Run at once.
    animator->SetBool("Move", true);
    Frames(3);
    EXPECT_NEAR(SpineX(), 40.0f, 0.01f);
    animator->SetEnabled(false);
    // Changed while the animator is off: the value is kept, but no transition may act on it until
    // the animator is on again.
    animator->SetBool("Move", false);
    Frames(30);
    EXPECT_NEAR(SpineX(), 40.0f, 0.01f);
    // Whatever moves the bones now (the ragdoll) is not overwritten.
    spine->GetTransform().SetLocalRotation(E(5, 0, 0));
    Frames(5);
    EXPECT_NEAR(SpineX(), 5.0f, 0.01f);
    animator->SetEnabled(true);
    // One frame is enough because the transition has no duration. It picks up the Move value set
    // while off and takes the bone back from the 5 degrees set by hand.
    Frames(1);
    EXPECT_NEAR(SpineX(), 0.0f, 0.01f);
}

TEST_F(StateMachine, VariantsFollowTheirIntParameter) {
    Clip("wave", PoseClip({{"ArmL", {0, 0, -80}}}));
    Clip("bow", PoseClip({{"Hips/Spine", {45, 0, 0}}}));
    // One state with three clips, chosen by the value of an int parameter. Changing the parameter
    // fades between variants inside the state, and that fade counts as a transition.
    Animate({{"Parameters", {{{"Name", "idle"}, {"Type", "int"}}}},
             {"Layers",
              {{{"Name", "Base"},
                {"States",
                 {{{"Name", "Idle"}, {"VariantParameter", "idle"}, {"VariantFade", 0.1},
                   {"Variants",
                    {{{"Value", 0}, {"Clip", "wave"}},
                     {{"Value", 1}, {"Clip", "wave"}, {"Mirror", true}},
                     {{"Value", 2}, {"Clip", "bow"}}}}}}}}}}});
    animator->SetInteger("idle", 1);  // set before the first frame: no fade from variant 0
    Frames(1);
    EXPECT_FALSE(animator->IsInTransition(0));
    // Mirroring swaps the side and flips the sign of this rotation: -80 about z on the left arm
    // becomes +80 on the right.
    EXPECT_LT(AngleDeg(Rot(armR), E(0, 0, 80)), 0.01f);  // the left arm's wave, on the right arm
    EXPECT_LT(AngleDeg(Rot(armL), glm::quat(1, 0, 0, 0)), 0.01f);

    animator->SetInteger("idle", 2);
    Frames(1);
    EXPECT_TRUE(animator->IsInTransition(0));
    // Ten frames outlast the 0.1 s variant fade, so the bow is fully in.
    Frames(10);
    EXPECT_EQ(animator->GetCurrentStateInfo(0).Variant, 2);
    EXPECT_LT(AngleDeg(Rot(spine), E(45, 0, 0)), 0.01f);
    // The bow has no arm track, so the arm must return to its rest rotation and not keep the wave.
    EXPECT_LT(AngleDeg(Rot(armR), glm::quat(1, 0, 0, 0)), 0.01f);

    animator->SetInteger("idle", 17);  // no such variant: the first one plays
    Frames(10);
    EXPECT_EQ(animator->GetCurrentStateInfo(0).Variant, 0);
}

TEST_F(StateMachine, InterruptedFadeContinuesFromThePoseOnScreen) {
    Animate({{"Parameters", {{{"Name", "Move"}, {"Type", "bool"}}, {{"Name", "Hit"}, {"Type", "trigger"}}}},
             {"Layers",
              {{{"Name", "Base"},
                {"AnyState", {{{"To", "Knock"}, {"Duration", 0.2}, {"Conditions", {{{"Parameter", "Hit"}, {"Mode", "If"}}}}}}},
                {"States",
                 {{{"Name", "Idle"}, {"Clip", "idle"},
                   {"Transitions", {{{"To", "Run"}, {"Duration", 0.2}, {"Conditions", {{{"Parameter", "Move"}, {"Mode", "If"}}}}}}}},
                  {{"Name", "Run"}, {"Clip", "run"}},
                  {{"Name", "Knock"}, {"Clip", "knock"}}}}}}}});
    Frames(2);
    animator->SetBool("Move", true);
    Frames(1 + 6);  // halfway to Run: 20 degrees
    float before = SpineX();
    animator->SetTrigger("Hit");
    // The first frame of the new fade still shows its starting pose. Blending from Idle or Run
    // instead of the mixed pose would make the spine jump from 20 to 0 or 40.
    Frames(1);
    EXPECT_NEAR(SpineX(), before, 0.5f);  // no jump when the second fade takes over
    EXPECT_TRUE(animator->GetNextStateInfo(0).IsName("Knock"));
    Frames(13);
    EXPECT_NEAR(SpineX(), 330.0f, 0.01f);
}

TEST_F(StateMachine, RandomOffsetSpreadsACrowdButKeepsEachBodyInStep) {
    // No tracks are needed, as this test reads the phase and not the pose.
    Clip("dance", {{"Length", 1.0}, {"Loop", true}, {"Tracks", json::array()}});
    const json layer = {{"States", {{{"Name", "Dance"}, {"Clip", "dance"}, {"RandomOffset", true}}}}};
    json upper = layer;
    upper["Name"] = "Upper";
    json doc = {{"Layers", {layer, upper}}};
    // One controller serves all the dancers, so the random phase has to belong to the animator and
    // not to the shared data.
    auto shared = engine::AnimatorController::FromJson(doc, "crowd");
    engine::Random::InitState(7);
    std::vector<float> phases;
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject* o = app.CreateObject("Dancer");
        auto* a = o->AddComponent<engine::Animator>();
        a->Controller = shared;
        // A step of zero starts the states without moving time on, so NormalizedTime is the random
        // offset itself.
        a->Evaluate(0.0f);
        const float lower = a->GetCurrentStateInfo(0).NormalizedTime, top = a->GetCurrentStateInfo(1).NormalizedTime;
        EXPECT_FLOAT_EQ(lower, top) << "both layers of one body start at the same phase";
        phases.push_back(lower);
    }
    std::sort(phases.begin(), phases.end());
    EXPECT_GT(phases.back() - phases.front(), 0.2f) << "the dancers are spread over the loop";
    // The same seed gives the same crowd.
    engine::Random::InitState(7);
    engine::SceneObject* o = app.CreateObject("Again");
    auto* a = o->AddComponent<engine::Animator>();
    a->Controller = shared;
    a->Evaluate(0.0f);
    // The phases were sorted above, so the first dancer's place is lost and the whole list is
    // searched. The floats are compared exactly, since the same seed must repeat the same value.
    EXPECT_TRUE(std::find(phases.begin(), phases.end(), a->GetCurrentStateInfo(0).NormalizedTime) != phases.end());
}

}  // namespace
