// What the animator writes and tells: clip sampling, layer weights and masks, additive layers,
// events, curves and look-at.
#include <cmath>

#include "AnimFixture.h"
#include "engine/core/Log.h"

namespace {
using namespace animtest;
using nlohmann::json;

// Records the events it accepts, with their arguments, so tests can count and compare them.
struct EventLog : engine::Component, engine::IAnimationEventReceiver {
    struct Got {
        std::string function;
        float time;
        int32_t i;
        float f;
        std::string s;
    };
    std::vector<Got> got;
    bool OnAnimationEvent(const std::string& function, const engine::AnimationEventArgs& a) override {
        // Finds names that begin with "Ignored". Returning false leaves such an event unanswered,
        // which the warning test relies on.
        if (function.rfind("Ignored", 0) == 0) return false;
        // The text is copied into a std::string so the record does not depend on the arguments
        // after the callback.
        got.push_back({function, a.Time, a.Int, a.Float, std::string(a.String)});
        return true;
    }
    int Count(const std::string& f) const {
        int n = 0;
        for (auto& g : got) n += g.function == f;
        return n;
    }
};

// Smallest controller: one layer with one state, S, playing the named clip. The extra brace level
// around the layer and around the state makes each a one-element JSON array instead of a bare
// object.
json OneState(const std::string& clip) {
    return {{"Layers", {{{"Name", "Base"}, {"States", {{{"Name", "S"}, {"Clip", clip}}}}}}}};
}

using ClipSampling = AnimFixture;

TEST_F(ClipSampling, InterpolationModes) {
    // Each key is a time followed by three Euler angles. The turn takes the first second; the
    // second one is flat.
    json keys = {{0, 0, 0, 0}, {1, 90, 0, 0}, {2, 90, 0, 0}};
    auto linear = Clip("l", {{"Length", 2}, {"Tracks", {{{"Bone", "Hips"}, {"Interpolation", "linear"}, {"Rotation", keys}}}}});
    auto smooth = Clip("s", {{"Length", 2}, {"Tracks", {{{"Bone", "Hips"}, {"Interpolation", "smooth"}, {"Rotation", keys}}}}});
    auto step = Clip("t", {{"Length", 2}, {"Tracks", {{{"Bone", "Hips"}, {"Interpolation", "step"}, {"Rotation", keys}}}}});
    const auto& lt = linear->Tracks[0];
    // A quarter of the way from 0 to 90 degrees is 22.5; at 1.5 s both neighbouring keys hold 90.
    EXPECT_NEAR(linear->SampleRotation(lt, 0.25f).x, 22.5f, 1e-4f);
    EXPECT_NEAR(linear->SampleRotation(lt, 1.5f).x, 90.0f, 1e-4f);
    const auto& st = smooth->Tracks[0];
    // Smoothing may change the path between keys but must still pass through them.
    for (float t : {0.0f, 1.0f, 2.0f}) EXPECT_NEAR(smooth->SampleRotation(st, t).x, linear->SampleRotation(lt, t).x, 1e-4f);
    EXPECT_LT(smooth->SampleRotation(st, 0.25f).x, 22.5f);  // eases out of the flat first key
    // Step mode holds the earlier key right up to the next one.
    EXPECT_NEAR(step->SampleRotation(step->Tracks[0], 0.99f).x, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(linear->Duration(), 2.0f);
}

TEST_F(ClipSampling, SmoothLoopCarriesThroughTheSeam) {
    // A sway: keys at 0, 0.5 and 1 with the end equal to the start.
    auto c = Clip("sway", {{"Length", 1}, {"Loop", true},
                           {"Tracks", {{{"Bone", "Hips"}, {"Rotation", {{0, 0, 0, 0}, {0.25, 20, 0, 0}, {0.75, -20, 0, 0}, {1, 0, 0, 0}}}}}}});
    const auto& tr = c->Tracks[0];
    const float h = 1e-3f;
    // Slopes in degrees per second, measured over the last and the first millisecond. The keys
    // rise from -20 to 0 before the seam and from 0 to 20 after it, 80 degrees per second on
    // average on both sides, so the two slopes should agree.
    float slopeEnd = (c->SampleRotation(tr, 1.0f).x - c->SampleRotation(tr, 1.0f - h).x) / h;
    float slopeStart = (c->SampleRotation(tr, h).x - c->SampleRotation(tr, 0.0f).x) / h;
    EXPECT_NEAR(slopeEnd, slopeStart, 1.0f);
    EXPECT_GT(slopeStart, 10.0f);  // not an ease-in stop at the seam
}

TEST_F(ClipSampling, EulerKeysSpinPastHalfATurn) {
    // As orientations 0 and 360 degrees are the same, so blending quaternions would leave the bone
    // still. Passing this test takes interpolation of the angles themselves.
    Clip("flip", {{"Length", 1}, {"Tracks", {{{"Bone", "Hips"}, {"Interpolation", "linear"}, {"Rotation", {{0, 0, 0, 0}, {1, 360, 0, 0}}}}}}});
    Animate(OneState("flip"));
    Frames(15, 1.0f / 60.0f);  // a quarter second: a quarter turn, not the short way back
    // A frame turns the bone by 6 degrees, so the half-degree tolerance also proves that the very
    // first frame advances time.
    EXPECT_LT(AngleDeg(Rot(hips), E(90, 0, 0)), 0.5f);
    Frames(15, 1.0f / 60.0f);
    EXPECT_LT(AngleDeg(Rot(hips), E(180, 0, 0)), 0.5f);
}

TEST_F(ClipSampling, RotationsAndPositionsReachTheBonesInTheEngineConvention) {
    // A single key holds for the whole clip, so one frame is enough to see the final pose.
    Clip("pose", {{"Tracks", {{{"Bone", "Hips"}, {"Rotation", {{0, 30, 45, 60}}}, {"Position", {{0, 0, 0.8, 0.1}}}},
                              {{"Bone", "Head"}, {"Rotation", {{0, -10, 20, 5}}}}}}});
    Animate(OneState("pose"));
    Frames(1);
    EXPECT_LT(AngleDeg(Rot(hips), engine::Math::Euler(30, 45, 60)), 0.01f);
    EXPECT_LT(AngleDeg(Rot(head), engine::Math::Euler(-10, 20, 5)), 0.01f);  // found by name below Root
    EXPECT_NEAR(glm::length(hips->GetTransform().LocalPosition() - glm::vec3(0, 0.8f, 0.1f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(spine->GetTransform().LocalPosition() - glm::vec3(0, 0.2f, 0)), 0.0f, 1e-6f);  // untouched
}

// ---------------------------------------------------------------------------------------------

class Layers : public AnimFixture {
protected:
    // Builds a base layer with a masked layer and an additive layer above it, both at weight 0, so
    // a test sees the plain base pose until it raises one. The bones are named by path here, while
    // other tests use the bare name.
    void SetUp() override {
        AnimFixture::SetUp();
        Clip("base", PoseClip({{"Hips", {10, 0, 0}}, {"Hips/Spine", {20, 0, 0}}, {"Hips/Spine/Head", {30, 0, 0}}}));
        // These angles differ from the base on all three bones, so a layer leaking past its mask
        // shows up on the hips or the head.
        Clip("upper", PoseClip({{"Hips", {-50, 0, 0}}, {"Hips/Spine", {60, 0, 0}}, {"Hips/Spine/Head", {-70, 0, 0}}}));
        Clip("shock", PoseClip({{"Hips/Spine", {0, 0, 30}}}));
        Animate({{"Layers",
                  {{{"Name", "Base"}, {"States", {{{"Name", "A"}, {"Clip", "base"}}}}},
                   {{"Name", "Upper"}, {"Weight", 0}, {"MaskInclude", {"Spine"}}, {"MaskExclude", {"Head"}},
                    {"States", {{{"Name", "B"}, {"Clip", "upper"}}}}},
                   {{"Name", "Additive"}, {"Weight", 0}, {"Blending", "additive"}, {"States", {{{"Name", "Shock"}, {"Clip", "shock"}}}}}}}});
    }
};

TEST_F(Layers, WeightBlendsOnlyTheMaskedBones) {
    const int upper = animator->GetLayerIndex("Upper");
    ASSERT_EQ(upper, 1);
    // Base 20 and upper 60 lie on the same axis, so the expected angle is 20 + w * 40: 20, 40 and
    // 60 degrees.
    for (auto [w, spineX] : {std::pair{0.0f, 20.0f}, std::pair{0.5f, 40.0f}, std::pair{1.0f, 60.0f}}) {
        animator->SetLayerWeight(upper, w);
        // A new weight shows in the bones only after a frame has been evaluated.
        Frames(1);
        EXPECT_FLOAT_EQ(animator->GetLayerWeight(upper), w);
        EXPECT_LT(AngleDeg(Rot(spine), E(spineX, 0, 0)), 0.05f) << "weight " << w;
        EXPECT_LT(AngleDeg(Rot(hips), E(10, 0, 0)), 0.05f) << "hips are outside the mask";
        EXPECT_LT(AngleDeg(Rot(head), E(30, 0, 0)), 0.05f) << "the head is cut out of the mask";
    }
}

TEST_F(Layers, AdditiveLayerAddsOnTop) {
    const int add = animator->GetLayerIndex("Additive");
    Frames(1);
    const glm::quat base = Rot(spine);
    animator->SetLayerWeight(add, 1.0f);
    Frames(1);
    // The additive rotation is multiplied on the right, in the bone's own space after the base
    // rotation.
    EXPECT_LT(AngleDeg(Rot(spine), base * E(0, 0, 30)), 0.05f);
    EXPECT_LT(AngleDeg(Rot(hips), E(10, 0, 0)), 0.05f);  // bones the additive clip leaves alone stay
    animator->SetLayerWeight(add, 0.0f);
    Frames(1);
    // Back at weight 0 the base pose must return exactly, which shows that the added turn does not
    // build up from frame to frame.
    EXPECT_LT(AngleDeg(Rot(spine), base), 0.05f);
    EXPECT_EQ(animator->GetLayerIndex("Missing"), -1);
}

// ---------------------------------------------------------------------------------------------

class Events : public AnimFixture {
protected:
    EventLog* log = nullptr;
    void SetUp() override {
        AnimFixture::SetUp();
        // The log sits on Root, the same object that Animate gives the animator.
        log = root->AddComponent<EventLog>();
        // The events are listed out of time order on purpose of coverage: Hit at 0.5 comes before
        // Start at 0.
        Clip("loop", {{"Length", 1}, {"Loop", true}, {"Tracks", json::array()},
                      {"Events", {{{"Time", 0.5}, {"Function", "Hit"}, {"Int", 7}, {"Float", 0.25}, {"String", "left"}},
                                  {{"Time", 0.0}, {"Function", "Start"}}}}});
        Clip("once", {{"Length", 0.4}, {"Tracks", json::array()}, {"Events", {{{"Time", 0.3}, {"Function", "Hit"}}}}});
    }
};

// Checks that events depend on the time passed and not on the number of frames. The first three
// cases cover 3.33, 3.29 and 3.15 s: Hit at 0.5, 1.5 and 2.5, Start at 0, 1, 2 and 3. The last
// covers 3.9 s and so adds the Hit at 3.5; its second step, from 1.3 to 2.6, has to fire Hit
// twice.
TEST_F(Events, FireOncePerLoopAtTheirTimeWhateverTheFrameStep) {
    struct Case {
        float dt;
        int frames;  // total time kept clear of event times
        int hits, starts;
    };
    for (Case c : {Case{1.0f / 60.0f, 200, 3, 4}, Case{1.0f / 7.0f, 23, 3, 4}, Case{0.35f, 9, 3, 4}, Case{1.3f, 3, 4, 4}}) {
        log->got.clear();
        // One animator serves all cases; Play puts it back to time 0 and the log is emptied before
        // each.
        if (!animator) Animate(OneState("loop"));
        animator->SetEnabled(false);  // stepped by hand: the App caps its frames at 0.25 s
        animator->Play("S", 0, 0.0f);
        for (int i = 0; i < c.frames; ++i) animator->Evaluate(c.dt);
        EXPECT_EQ(log->Count("Hit"), c.hits) << "dt " << c.dt;
        EXPECT_EQ(log->Count("Start"), c.starts) << "dt " << c.dt;
        for (auto& g : log->got)
            if (g.function == "Hit") {
                // The reported time is the event's place in the clip, not the moment the frame
                // reached.
                EXPECT_FLOAT_EQ(g.time, 0.5f);
                EXPECT_EQ(g.i, 7);
                EXPECT_FLOAT_EQ(g.f, 0.25f);
                EXPECT_EQ(g.s, "left");
            }
    }
}

TEST_F(Events, NonLoopingClipFiresOnceEvenWhenItHolds) {
    Animate(OneState("once"));
    Frames(1, 0.1f);
    EXPECT_EQ(log->Count("Hit"), 0);
    Frames(1, 0.25f);  // steps from 0.1 over 0.3 to 0.35
    EXPECT_EQ(log->Count("Hit"), 1);
    // Three more seconds on a clip of 0.4 s: holding the last pose must not fire the event again.
    Frames(30, 0.1f);
    EXPECT_EQ(log->Count("Hit"), 1);
}

TEST_F(Events, LayersWithoutEventsStaySilentAndUnansweredEventsWarnOnce) {
    // EventLog turns this name down, so nobody on Root answers the event.
    Clip("ignored", {{"Length", 1}, {"Loop", true}, {"Tracks", json::array()}, {"Events", {{{"Time", 0.5}, {"Function", "IgnoredByAll"}}}}});
    Animate({{"Layers",
              {{{"Name", "Lower"}, {"States", {{{"Name", "S"}, {"Clip", "loop"}}}}},
               {{"Name", "Upper"}, {"Events", false}, {"States", {{{"Name", "S"}, {"Clip", "loop"}}}}},
               {{"Name", "Extra"}, {"States", {{{"Name", "S"}, {"Clip", "ignored"}}}}}}}});
    engine::LogCapture capture;
    Frames(160);  // 2.67 s
    // Hits fall at 0.5, 1.5 and 2.5 s. The upper layer plays the same clip, so without its Events
    // switch the count would be 6.
    EXPECT_EQ(log->Count("Hit"), 3);  // from the lower layer only
    int warnings = 0;
    for (auto& l : capture.Lines()) warnings += l.text.find("IgnoredByAll") != std::string::npos;
    // The unanswered event also comes up three times in this span, yet it may be reported just
    // once.
    EXPECT_EQ(warnings, 1);
}

TEST_F(Events, HandlerThatSwitchesTheAnimatorOffStopsItCleanly) {
    struct Killer : engine::Component, engine::IAnimationEventReceiver {
        bool OnAnimationEvent(const std::string& f, const engine::AnimationEventArgs&) override {
            // Switches the animator off from inside its own event call, while it is still being
            // evaluated.
            if (f == "Hit") GetComponent<engine::Animator>()->SetEnabled(false);
            return true;
        }
    };
    root->AddComponent<Killer>();
    Animate(OneState("loop"));
    // Two seconds would hold hits at 0.5 and 1.5; the second must not arrive.
    Frames(120);
    EXPECT_EQ(log->Count("Hit"), 1);
    EXPECT_FALSE(animator->Enabled());
}

// ---------------------------------------------------------------------------------------------

TEST_F(AnimFixture, CurvesDriveFloatParametersAndFadeBackToTheDefault) {
    // The curve falls from 1 to 0.2 over one second and writes to the parameter Slow, whose
    // default is 1.
    Clip("slowing", {{"Length", 1}, {"Tracks", json::array()},
                     {"Curves", {{{"Parameter", "Slow"}, {"Interpolation", "linear"}, {"Keys", {{0, 1}, {1, 0.2}}}}}}});
    Clip("plain", PoseClip({{"Hips", {0, 0, 0}}}));
    Animate({{"Parameters", {{{"Name", "Slow"}, {"Type", "float"}, {"Default", 1}}, {{"Name", "Go"}, {"Type", "trigger"}}}},
             {"Layers",
              {{{"Name", "Base"},
                {"States",
                 {{{"Name", "Slowing"}, {"Clip", "slowing"},
                   {"Transitions", {{{"To", "Plain"}, {"Duration", 0.2}, {"Conditions", {{{"Parameter", "Go"}, {"Mode", "If"}}}}}}}},
                  {{"Name", "Plain"}, {"Clip", "plain"}}}}}}}});
    Frames(25, 0.02f);
    // After 25 frames of 0.02 s, half the clip has played: 1 - 0.5 * 0.8 = 0.6.
    EXPECT_NEAR(animator->GetFloat("Slow"), 0.6f, 1e-3f);
    animator->SetTrigger("Go");
    Frames(1, 0.02f);
    // The fade lasts 0.2 s, or ten frames, so twenty leave it well behind. The plain clip has no
    // curve for Slow, so the parameter must be back at its default.
    Frames(20, 0.02f);
    EXPECT_NEAR(animator->GetFloat("Slow"), 1.0f, 1e-4f);
}

// ---------------------------------------------------------------------------------------------

struct LookAtTarget : engine::Component, engine::IAnimatorIkReceiver {
    glm::vec3 target{0.0f};
    // With body at 0 the head does all the turning. The clamp of 0.5 goes with the 90-degree limit
    // checked below.
    float weight = 1.0f, body = 0.0f, clamp = 0.5f;
    // Asks again on every IK call; once this component is disabled the request lapses and the head
    // goes back to the animation.
    void OnAnimatorIK(int) override {
        auto* a = GetComponent<engine::Animator>();
        a->SetLookAtWeight(weight, body, 1.0f, 0.0f, clamp);
        a->SetLookAtPosition(target);
    }
};

class LookAt : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        // The clip keys all three bones to zero rotation, so a turn left by one frame is
        // overwritten before the next look-at.
        Clip("stand", PoseClip({{"Hips", {0, 0, 0}}, {"Hips/Spine", {0, 0, 0}}, {"Hips/Spine/Head", {0, 0, 0}}}));
        Animate(OneState("stand"));
        ik = root->AddComponent<LookAtTarget>();
    }
    // The rig faces +Z, so an unturned head gives (0, 0, 1).
    glm::vec3 HeadForward() const { return head->GetTransform().Rotation() * glm::vec3(0, 0, 1); }
    LookAtTarget* ik = nullptr;
};

TEST_F(LookAt, HeadTurnsTowardTheTargetWithinItsLimit) {
    const glm::vec3 headPos = head->GetTransform().Position();
    // Targets are set relative to the head, so the expected angle follows from the offset alone.
    ik->target = headPos + glm::vec3(5, 0, 5);  // 45 degrees to the right
    Frames(1);
    EXPECT_LT(engine::Math::Angle(HeadForward(), glm::normalize(glm::vec3(1, 0, 1))), 0.5f);
    EXPECT_LT(AngleDeg(Rot(spine), glm::quat(1, 0, 0, 0)), 0.01f);  // body weight 0

    // This offset is about 169 degrees away from straight ahead, far past the limit.
    ik->target = headPos + glm::vec3(1, 0, -5);  // almost behind: limited to 90 degrees
    Frames(1);
    EXPECT_NEAR(engine::Math::Angle(HeadForward(), glm::vec3(0, 0, 1)), 90.0f, 0.5f);

    ik->body = 1.0f;
    ik->target = headPos + glm::vec3(5, 0, 0);
    Frames(1);
    // The body's share must not add to the head's: together they still end at 90 degrees, with the
    // spine taking more than 10 of them.
    EXPECT_LT(engine::Math::Angle(HeadForward(), glm::vec3(1, 0, 0)), 0.5f);
    EXPECT_GT(AngleDeg(Rot(spine), glm::quat(1, 0, 0, 0)), 10.0f);  // the body helps

    ik->SetEnabled(false);  // nobody asks this frame: the animation's own head returns
    Frames(1);
    EXPECT_LT(engine::Math::Angle(HeadForward(), glm::vec3(0, 0, 1)), 0.01f);
}

TEST_F(LookAt, HalfWeightTurnsPartWay) {
    ik->weight = 0.5f;
    ik->target = head->GetTransform().Position() + glm::vec3(5, 0, 0);
    Frames(1);
    // The target is 90 degrees to the side, so half weight stops at 45.
    EXPECT_NEAR(engine::Math::Angle(HeadForward(), glm::vec3(0, 0, 1)), 45.0f, 0.5f);
}

}  // namespace

namespace {
using Slowed = AnimFixture;

// An animator evaluated every Nth frame poses less often but never falls behind: each pose it
// writes is the one of the time reached, and going back to every frame catches up at once.
TEST_F(Slowed, EveryNthFramePosesOnTimeAndCatchesUpWhenBackToEveryFrame) {
    // The hips turn at a steady 90 degrees per second, 1.5 per frame, so the angle tells which
    // time a pose belongs to.
    Clip("turn", {{"Length", 1}, {"Loop", false},
                  {"Tracks", {{{"Bone", "Hips"}, {"Interpolation", "linear"}, {"Rotation", {{0, 0, 0, 0}, {1, 90, 0, 0}}}}}}});
    Animate(OneState("turn"));
    const float dt = 1.0f / 60.0f;
    Frames(1, dt);  // bound and posed at once
    animator->UpdateInterval = 4;
    int changes = 0;
    glm::quat last = Rot(hips);
    // f is the number of frames run since the start, counting the one before the interval was set.
    for (int f = 2; f <= 25; ++f) {
        Frames(1, dt);
        // Skipped frames leave the bone unchanged, and a written pose moves it by degrees, so a
        // change marks an evaluated frame without fixing which of the four it is.
        if (AngleDeg(Rot(hips), last) > 1e-3f) {
            ++changes;
            EXPECT_NEAR(AngleDeg(Rot(hips), glm::quat(1, 0, 0, 0)), 90.0f * dt * f, 0.05f) << "frame " << f;
        }
        last = Rot(hips);
    }
    EXPECT_EQ(changes, 6) << "24 frames at one pose in four";
    animator->UpdateInterval = 1;
    Frames(1, dt);
    // Frame 26 must show 26 * 1.5 = 39 degrees at once, with no time lost to the skipped frames.
    EXPECT_NEAR(AngleDeg(Rot(hips), glm::quat(1, 0, 0, 0)), 90.0f * dt * 26, 0.05f);
}
}  // namespace
