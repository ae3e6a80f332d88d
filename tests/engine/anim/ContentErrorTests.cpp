// Bad clips and controllers are reported with their file and field, and the character keeps going.
#include "AnimFixture.h"
#include "engine/core/Log.h"

namespace {
using namespace animtest;
using nlohmann::json;

// Feeds faulty clips and controllers to the animation code and checks two things: that the log
// names the source and the field, and that whatever is still usable goes on working. The tests
// open a LogCapture before loading anything, so messages from loading and from later frames are
// both collected, then search it with Logged. Field paths such as Tracks[0].Bone count from zero
// in the order of the JSON, so reordering the test data changes the expected text.
bool Logged(const engine::LogCapture& c, std::initializer_list<std::string> parts) {
    for (auto& l : c.Lines()) {
        // All the parts must stand in the same line; a file name in one message and the field in
        // another don't count as a match.
        bool all = true;
        for (auto& p : parts) all = all && l.text.find(p) != std::string::npos;
        if (all) return true;
    }
    return false;
}

using ContentErrors = AnimFixture;

TEST_F(ContentErrors, UnknownBoneIsReportedAndTheOtherTracksPlay) {
    engine::LogCapture capture;
    // The unknown bone comes first on purpose: the good track after it shows that loading didn't
    // stop at the fault.
    Clip("anim/tail.json", PoseClip({{"Hips/Tail", {10, 0, 0}}, {"Hips/Spine", {25, 0, 0}}}));
    Animate({{"Layers", {{{"Name", "Base"}, {"States", {{{"Name", "S"}, {"Clip", "anim/tail.json"}}}}}}}});
    Frames(2);
    EXPECT_TRUE(Logged(capture, {"anim/tail.json", "Tracks[0].Bone", "Hips/Tail"}));
    EXPECT_LT(AngleDeg(Rot(spine), E(25, 0, 0)), 0.01f);
}

TEST_F(ContentErrors, BadTransitionsAreDroppedAndNamed) {
    engine::LogCapture capture;
    Clip("a", PoseClip({{"Hips", {0, 0, 0}}}));
    Clip("b", PoseClip({{"Hips", {30, 0, 0}}}));
    // Gives a list holding one condition, hence the Conditions[0] in the paths below. The extra
    // braces matter: nlohmann reads a list of name and value pairs as an object, and the outer
    // pair wraps that object in an array.
    auto cond = [](const char* p, const char* m) { return json{{{"Parameter", p}, {"Mode", m}}}; };
    Animate({{"Parameters", {{{"Name", "Move"}, {"Type", "bool"}}, {{"Name", "Speed"}, {"Type", "float"}}}},
             {"Layers",
              {{{"Name", "Base"},
                {"States",
                 {{{"Name", "A"}, {"Clip", "a"},
                   {"Transitions",
                    {{{"To", "B"}, {"Duration", 0}, {"Conditions", cond("Mvoe", "If")}},        // misspelt parameter
                     {{"To", "Nowhere"}, {"Duration", 0}, {"Conditions", cond("Move", "If")}},  // unknown state
                     {{"To", "B"}, {"Duration", 0}, {"Conditions", cond("Speed", "If")}},       // mode of another type
                     {{"To", "B"}, {"Duration", 0}, {"Conditions", cond("Move", "Sometimes")}},
                     {{"To", "B"}, {"Duration", 0}, {"Conditions", cond("Speed", "Greater")}}}}},
                  {{"Name", "B"}, {"Clip", "b"}}}}}}}});
    EXPECT_TRUE(Logged(capture, {"test-controller", "Layers[0].States[0].Transitions[0].Conditions[0].Parameter", "Mvoe"}));
    EXPECT_TRUE(Logged(capture, {"Layers[0].States[0].Transitions[1].To", "Nowhere"}));
    EXPECT_TRUE(Logged(capture, {"Layers[0].States[0].Transitions[2].Conditions[0].Mode"}));
    EXPECT_TRUE(Logged(capture, {"Layers[0].States[0].Transitions[3].Conditions[0].Mode", "Sometimes"}));
    // Meets the condition that several of the broken transitions were aiming for. A bad condition
    // has to take its whole transition with it, or nothing would hold A back from B.
    animator->SetBool("Move", true);
    Frames(3);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("A"));  // none of the broken ones fired
    // The last transition gives no number to compare with. Speed at its starting value didn't pass
    // during the frames above, and 1 does.
    animator->SetFloat("Speed", 1.0f);
    Frames(1);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("B"));  // the good one still works
}

TEST_F(ContentErrors, MalformedClipIsRejectedWithItsFieldAndTheStateHoldsTheRestPose) {
    engine::LogCapture capture;
    std::string error;
    // Rotation should be a list of keys, and a word can't be read as one. The clip comes back null
    // and the reason goes to `error`, with the file name and the field in it.
    auto bad = engine::AnimationClip::FromJson({{"Tracks", {{{"Bone", "Hips"}, {"Rotation", "fast"}}}}}, "anim/bad.json", &error);
    EXPECT_FALSE(bad);
    EXPECT_NE(error.find("anim/bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("Rotation"), std::string::npos) << error;

    // Set before the animator exists, so the rest pose differs from no rotation at all and a bone
    // reset to zero would be noticed.
    hips->GetTransform().SetLocalRotation(E(12, 0, 0));
    Clip("ok", PoseClip({{"Hips/Spine", {5, 0, 0}}}));
    Animate({{"Layers", {{{"Name", "Base"}, {"States", {{{"Name", "Gone"}, {"Clip", "anim/missing.json"}}, {{"Name", "Ok"}, {"Clip", "ok"}}}}}}}});
    // The missing clip is reported while the controller is being set up, before any frame runs.
    EXPECT_TRUE(Logged(capture, {"test-controller", "Layers[0].States[0].Clip", "anim/missing.json"}));
    Frames(2);
    // Gone is listed first and so is the starting state. Without a clip it leaves the hips at
    // their 12 degrees.
    EXPECT_LT(AngleDeg(Rot(hips), E(12, 0, 0)), 0.01f);
    animator->Play("Ok");
    Frames(1);
    EXPECT_LT(AngleDeg(Rot(spine), E(5, 0, 0)), 0.01f);
}

TEST_F(ContentErrors, UnknownParametersAndMissingControllerOnlyWarn) {
    engine::LogCapture capture;
    // Added by hand instead of through Animate, so there is no controller yet. Setting a parameter
    // is then ignored, and reading one gives false.
    animator = root->AddComponent<engine::Animator>();
    animator->SetBool("Move", true);
    EXPECT_FALSE(animator->GetBool("Move"));
    Frames(2);
    EXPECT_TRUE(Logged(capture, {"Root", "no controller"}));

    Clip("a", PoseClip({{"Hips", {0, 0, 0}}}));
    animator->Controller = engine::AnimatorController::FromJson(
        {{"Parameters", {{{"Name", "idle"}, {"Type", "int"}}}}, {"Layers", {{{"Name", "Base"}, {"States", {{{"Name", "A"}, {"Clip", "a"}}}}}}}},
        "c");
    animator->SetFloat("idle", 3.0f);  // wrong type
    animator->SetInteger("Idle", 3);   // wrong case
    // Neither call got through: a float is not converted for an int parameter, and names are
    // matched with their case.
    EXPECT_EQ(animator->GetInteger("idle"), 0);
    EXPECT_TRUE(Logged(capture, {"\"idle\"", "int"}));
    EXPECT_TRUE(Logged(capture, {"no parameter \"Idle\""}));
    // The controller arrived after frames had already run without one; stepping on must still
    // work.
    Frames(2);
}

TEST_F(ContentErrors, UnknownEnumsFallBackWithAMessage) {
    engine::LogCapture capture;
    // A key is its time followed by three angles. The rotation is well formed, so the
    // interpolation name is the one fault in this clip.
    Clip("anim/odd.json", {{"Tracks", {{{"Bone", "Hips"}, {"Interpolation", "bouncy"}, {"Rotation", {{0, 1, 0, 0}}}}}}});
    auto c = engine::AnimatorController::FromJson(
        {{"Parameters", {{{"Name", "x"}, {"Type", "double"}}}},
         {"Layers", {{{"Name", "Base"}, {"Blending", "multiply"}, {"DefaultState", "Nope"}, {"States", {{{"Name", "A"}, {"Clip", "anim/odd.json"}}}}}}}},
        "anim/odd-controller.json");
    // Three wrong names in one controller and it is still built, unlike the clip with the
    // malformed Rotation, which is refused. The checks below would mean little without this.
    ASSERT_TRUE(c);
    EXPECT_TRUE(Logged(capture, {"anim/odd.json", "Tracks[0].Interpolation", "bouncy"}));
    EXPECT_TRUE(Logged(capture, {"anim/odd-controller.json", "Parameters[0].Type", "double"}));
    EXPECT_TRUE(Logged(capture, {"anim/odd-controller.json", "Layers[0].Blending", "multiply"}));
    EXPECT_TRUE(Logged(capture, {"anim/odd-controller.json", "Layers[0].DefaultState", "Nope"}));
}

}  // namespace
