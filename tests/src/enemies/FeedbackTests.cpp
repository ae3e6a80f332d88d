// What makes an enemy readable and audible: its voice, its health bar, the kill and damage texts,
// the shock pose under electric tape, the tutorial enemy's slow run, billboards and the spinner
// that stops when its enemy dies.
#include <cmath>

#include <gtest/gtest.h>

#include <algorithm>

#include "EnemyFixture.h"
#include "enemies/BoneCollisionProvider.h"
#include "enemies/CameraFacingBillboard.h"
#include "enemies/DamagePopup.h"
#include "enemies/Electrocuted.h"
#include "enemies/EnemyFootsteps.h"
#include "enemies/EnemyHealthBar.h"
#include "enemies/EnemySounds.h"
#include "enemies/RotateEnemy.h"
#include "enemies/TutorialEnemy.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Asset.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "play/LevelController.h"

using namespace enemytest;

namespace {

// Points the opposite way to the constant of the same name in the enemy tests; both sit in unnamed
// namespaces and do not clash.
const glm::vec3 kForward{0, 0, -1};

// Adds 1 for each line at Error level, so warnings and notes do not disturb the counts.
size_t Errors(const engine::LogCapture& log) {
    size_t n = 0;
    for (const auto& l : log.Lines()) n += l.level == engine::LogLevel::Error;
    return n;
}

// A clip that outlasts every test, so each start stays counted.
std::shared_ptr<engine::AudioClip> Clip() { return std::make_shared<engine::AudioClip>(std::vector<int16_t>(44100 * 30, 800), 44100, 1); }

class FeedbackTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        // Voices dereferences the current audio system, so one must exist before a test asks for
        // the count.
        engine::AudioSystem::Ensure();
        // Layer names are global and may be set already; slot 9 is named only if the lookup finds
        // nothing.
        if (engine::Layers::NameToLayer("Obstacle") < 0) engine::Layers::SetName(9, "Obstacle");
    }
    size_t Voices() const { return engine::AudioSystem::Current()->VoiceCount(); }

    // An enemy whose sounds come from one list only, so every voice started is of that kind.
    Built<Enemy> Voiced(std::vector<std::shared_ptr<engine::AudioClip>> EnemySounds::*list, EnemySounds** out) {
        // The member pointer picks the one list to fill. The enemy is built detached so that the
        // sounds component and its clips are there before the hooks run.
        auto b = Make({0, 0, 0}, nullptr, nullptr, false);
        auto* s = b.root->AddComponent<EnemySounds>();
        (s->*list) = {Clip(), Clip()};
        app.Adopt({b.root});
        *out = s;
        return b;
    }
    // A hand-made contact with just the other collider and an upward impulse, for passing straight
    // to a limb's handler without a physics step.
    engine::Collision Touch(engine::Collider* other, float impulse) {
        engine::Collision c;
        c.collider = other;
        c.impulse = {0, impulse, 0};
        return c;
    }
    engine::Collider* Obstacle(const char* name, const char* layer = "Obstacle") {
        engine::SceneObject* o = app.CreateObject(name);
        o->SetLayer(engine::Layers::NameToLayer(layer));
        return o->AddComponent<engine::BoxCollider>();
    }
};

TEST_F(FeedbackTest, StruggleGruntsBeginAtTheFirstBindAndEndWithTheEnemy) {
    EnemySounds* sounds = nullptr;
    auto b = Voiced(&EnemySounds::struggleSounds, &sounds);
    // Equal ends turn the random wait into a fixed 0.5 s, so grunts can be counted by time.
    sounds->struggleDelay = {0.5f, 0.5f};
    // Six times the delay: a loop that began at creation would have been heard by now.
    Seconds(3.0f);
    EXPECT_EQ(Voices(), 0u) << "no struggle before the first bind";
    b.enemy->Bound(kForward);
    Seconds(0.4f);
    EXPECT_EQ(Voices(), 0u) << "the loop waits its delay first";
    Seconds(0.2f);
    EXPECT_EQ(Voices(), 1u);
    b.enemy->Bound(kForward);  // a second bind does not start a second loop
    Seconds(0.5f);
    // At 1.1 s after the first bind the single loop has grunted at about 0.5 s and 1.0 s.
    EXPECT_EQ(Voices(), 2u);
    b.enemy->Kill(kForward);
    // The clips last 30 s, so the two old voices still count, and a further grunt would show as a
    // third.
    Seconds(3.0f);
    EXPECT_EQ(Voices(), 2u) << "none after death";
}

TEST_F(FeedbackTest, FootstepsSwellWhileChasingAndFadeWhenHeldOrDead) {
    auto b = Make({0, 0, 0}, nullptr, nullptr, false);
    engine::SceneObject* o = app.CreateDetached("Footsteps", &b.root->GetTransform(), nullptr);
    auto* source = o->AddComponent<engine::AudioSource>();
    source->Clip = Clip();
    // The source does not start by itself, so the playing state checked below must come from the
    // footsteps component.
    source->PlayOnAwake = false;
    auto* steps = o->AddComponent<EnemyFootsteps>();
    app.Adopt({b.root});
    Seconds(1.0f);
    EXPECT_LT(steps->Level(), 0.01f) << "silent while dancing";
    EXPECT_TRUE(source->IsPlaying()) << "the loop runs, at no volume";
    b.enemy->Aggression();
    Seconds(1.0f);
    EXPECT_GT(steps->Level(), 0.99f);
    // The level runs from 0 to 1 and scales MaxVolume; the source's volume is their product.
    EXPECT_NEAR(source->Volume, steps->MaxVolume, 0.01f);
    // Calls the locker directly, so the steps must go by the body's lock state and not by the
    // enemy's binds.
    b.locker->OnBodyLocked(b.leg);  // taped legs stop the run
    Seconds(1.0f);
    EXPECT_LT(steps->Level(), 0.01f);
    b.locker->UnlockAll();
    // The steps come back after the release, so the fade is no one-way stop; one second is enough
    // for a full swing either way.
    Seconds(1.0f);
    EXPECT_GT(steps->Level(), 0.99f);
    b.enemy->Kill(kForward);
    Seconds(1.0f);
    EXPECT_LT(steps->Level(), 0.01f) << "a dead enemy runs no more";
}

TEST_F(FeedbackTest, AngerShoutsOnceAndDeathCriesAtItsVolume) {
    EnemySounds* sounds = nullptr;
    auto b = Voiced(&EnemySounds::angerSounds, &sounds);
    b.enemy->Aggression();
    // The second call finds the enemy angry already and must not shout again.
    b.enemy->Aggression();
    Frames(1);
    EXPECT_EQ(Voices(), 1u);

    EnemySounds* dying = nullptr;
    // This enemy has death sounds alone, so its kill adds exactly one voice to the one already
    // playing.
    auto d = Voiced(&EnemySounds::deathSounds, &dying);
    dying->deathVolume = 0.5f;
    d.enemy->Kill(kForward);
    Frames(1);
    EXPECT_EQ(Voices(), 2u);
    // Make puts no audio source on the root, so the one found here came with the sounds component.
    EXPECT_NEAR(engine::AudioSystem::Current()->VoiceGain(d.root->GetComponent<engine::AudioSource>()->Id()), 0.5f, 1e-4f);
    EXPECT_FALSE(dying->CanHit());
}

TEST_F(FeedbackTest, EachObstacleThudsOnceAndOnlyWhenHitHard) {
    EnemySounds* sounds = nullptr;
    auto b = Voiced(&EnemySounds::hitSounds, &sounds);
    // Make adds no such providers, so finding one on each limb shows that they were attached when
    // the enemy woke.
    for (engine::Rigidbody* rb : {b.spine, b.head, b.arm, b.leg})
        ASSERT_NE(rb->GetComponent<BoneCollisionProvider>(), nullptr) << "every ragdoll body reports its contacts";
    engine::Collider* wall = Obstacle("Wall");
    engine::Collider* crate = Obstacle("Crate", "Default");
    auto* arm = b.arm->GetComponent<BoneCollisionProvider>();
    // Being too soft must not use up the wall: the same wall is heard at its first hard hit below.
    arm->OnCollisionEnter(Touch(wall, 2.0f));
    EXPECT_EQ(Voices(), 0u) << "an impulse of 2 is a soft touch";
    arm->OnCollisionEnter(Touch(crate, 10.0f));
    EXPECT_EQ(Voices(), 0u) << "only obstacles thud";
    arm->OnCollisionEnter(Touch(wall, 10.0f));
    // The record of obstacles already heard belongs to the enemy as a whole, not to the single
    // limb.
    b.leg->GetComponent<BoneCollisionProvider>()->OnCollisionEnter(Touch(wall, 12.0f));
    EXPECT_EQ(Voices(), 1u) << "the same wall hitting another limb sounds once";
    b.enemy->Kill(kForward);
    // A new obstacle, so the silence is due to the death and not to the wall having sounded
    // before.
    arm->OnCollisionEnter(Touch(Obstacle("Wall2"), 10.0f));
    EXPECT_EQ(Voices(), 1u) << "a dead body thuds no more";
}

// The bar hangs below the enemy on a world-space canvas.
struct Bar {
    EnemyHealthBar* bar;
    engine::Canvas* canvas;
    engine::Image* fill;
    // Turns false once the object is destroyed. The plain pointers above do not, so they must not
    // be used after the bar is gone.
    engine::Ref<engine::SceneObject> obj;
};

TEST_F(FeedbackTest, HealthBarShowsAtTheFirstBindShrinksAndGoesAtTheKill) {
    auto b = Make({0, 0, 0}, nullptr, [](Enemy& e) { e.MaxBounds = 3; }, false);
    engine::SceneObject* o = app.CreateDetached("HealthBar", &b.root->GetTransform(), nullptr);
    // Canvas and object are known here; the two null pointers are filled in below, before the
    // enemy is adopted.
    Bar bar{nullptr, o->AddComponent<engine::Canvas>(), nullptr, o};
    bar.canvas->RenderMode = engine::CanvasRenderMode::WorldSpace;
    bar.fill = app.CreateDetached("Fill", &o->GetTransform(), nullptr)->AddComponent<engine::Image>();
    bar.bar = o->AddComponent<EnemyHealthBar>();
    bar.bar->Fill = bar.fill;
    app.Adopt({b.root});
    Frames(1);
    EXPECT_FALSE(bar.canvas->Enabled()) << "hidden until the first bind";
    // Each bind takes a third, and the fill must follow inside the call, as no frame runs before
    // the check.
    for (float expected : {2.0f / 3.0f, 1.0f / 3.0f}) {
        b.enemy->Bound(kForward);
        EXPECT_TRUE(bar.canvas->Enabled());
        EXPECT_NEAR(bar.fill->GetFillAmount(), expected, 1e-5f);
    }
    b.enemy->Bound(kForward);
    // The bar is checked one frame after the kill, when its removal has gone through.
    Frames(1);
    EXPECT_FALSE(bar.obj) << "the killing bind removes the bar";

    // Killed by an overstretched strip, with binds left: the bar goes all the same.
    auto c = Make({3, 0, 0}, nullptr, nullptr, false);
    engine::SceneObject* o2 = app.CreateDetached("HealthBar", &c.root->GetTransform(), nullptr);
    engine::Ref<engine::SceneObject> second(o2);
    auto* hb = o2->AddComponent<EnemyHealthBar>();
    hb->Fill = app.CreateDetached("Fill", &o2->GetTransform(), nullptr)->AddComponent<engine::Image>();
    app.Adopt({c.root});
    // One bind of several brings the bar up; the direct kill then has to remove it although the
    // bind count has not run out.
    c.enemy->Bound(kForward);
    c.enemy->Kill(kForward);
    Frames(1);
    EXPECT_FALSE(second);
}

TEST_F(FeedbackTest, HealthBarWithoutAnEnemyOrAFillStaysHiddenAndSaysSo) {
    // Starts before the adoption, so that an error logged by the hooks is captured.
    engine::LogCapture log;
    engine::SceneObject* o = app.CreateDetached("LooseBar", nullptr, nullptr);
    auto* canvas = o->AddComponent<engine::Canvas>();
    o->AddComponent<EnemyHealthBar>();
    app.Adopt({o});
    Frames(2);
    EXPECT_FALSE(canvas->Enabled());
    // Two things are missing and two frames pass, yet a single error is expected: the bar
    // complains once and then stays quiet.
    EXPECT_EQ(Errors(log), 1u);
}

TEST_F(FeedbackTest, DamageTextsSignColourAndWholePart) {
    // The object is not adopted, so no hook runs and Show has to work on its own.
    engine::SceneObject* o = app.CreateDetached("Popup", nullptr, nullptr);
    auto* text = o->AddComponent<engine::TextMesh>();
    auto* p = o->AddComponent<DamagePopup>();
    p->RegularColor = {1, 1, 1, 1};
    p->PositiveColor = {0, 1, 0, 1};
    p->NegativeColor = {1, 0, 0, 1};
    struct Case {
        float damage;
        const char* shown;
        glm::vec4 color;
    };
    // Fractions are cut toward zero, 12.9 to 12 and -3.7 to -3, while sign and colour come from
    // the value before the cut, so 0.4 gives "+0". NaN is neither above nor below zero and is
    // shown as a plain 0.
    const Case cases[] = {{12.9f, "+12", p->PositiveColor}, {0.4f, "+0", p->PositiveColor}, {-3.7f, "-3", p->NegativeColor},
                          {0.0f, "0", p->RegularColor},     {NAN, "0", p->RegularColor}};
    for (const Case& c : cases) {
        // The two flags are passed as opposites, so both have been on once for each value.
        for (bool flag : {false, true}) {
            p->Show(c.damage, flag, !flag);
            EXPECT_EQ(text->Text, c.shown) << c.damage;
            EXPECT_EQ(text->Color, c.color) << c.damage << ": the critical and stun flags change nothing";
        }
    }
    p->Show(std::string("漂亮！"));
    EXPECT_EQ(text->Text, "漂亮！");
    EXPECT_EQ(text->Color, p->RegularColor);
}

TEST_F(FeedbackTest, KillTextLandsNearItsPointAndVanishesAfterFloating) {
    // The landing point is random, so eight texts are tried against the limits.
    for (int i = 0; i < 8; ++i) {
        engine::SceneObject* o = app.CreateDetached("KillText", nullptr, nullptr);
        o->GetTransform().SetPosition({1, 1, 1});
        o->AddComponent<engine::TextMesh>();
        auto* p = o->AddComponent<DamagePopup>();  // the defaults: 2 up, ±0.3, 0.5 s, 2 s
        // After the text removes itself the plain pointers are stale; this reference is what may
        // still be asked.
        engine::Ref<engine::SceneObject> ref(o);
        app.Adopt({o});
        // Just past the flight of 0.5 s, so the text has landed.
        Seconds(0.52f);
        ASSERT_TRUE(ref);
        const glm::vec3 at = o->GetTransform().Position() - glm::vec3(1, 1, 1);
        EXPECT_LE(std::abs(at.x), 0.3f + 1e-4f);
        EXPECT_LE(std::abs(at.z), 0.3f + 1e-4f);
        // The random offset applies to the height as well: 2 up, give or take 0.3.
        EXPECT_NEAR(at.y, p->ExtraY, 0.3f + 1e-4f);
        // Now 2.42 s in total. The end is due at 0.5 + 2 = 2.5 s, so the text is still there here
        // and gone at 2.62 s.
        Seconds(1.9f);
        EXPECT_TRUE(ref) << "still floating";
        Seconds(0.2f);
        EXPECT_FALSE(ref) << "gone 2 s after landing";
    }
}

// Kills at one moment and one spot: their texts stack a line apart instead of running together
// ("完美太棒了！"); once they are gone, the next text lands at its own height again.
TEST_F(FeedbackTest, KillTextsLandingOnOneSpotStackALineApart) {
    auto make = [&](const char* words, glm::vec3 at) {
        engine::SceneObject* o = app.CreateDetached("KillText", nullptr, nullptr);
        o->GetTransform().SetPosition(at);
        auto* t = o->AddComponent<engine::TextMesh>();
        t->CharacterSize = 0.16f;
        t->FontSize = 48;
        auto* p = o->AddComponent<DamagePopup>();
        // Without the random offset a text lands exactly 2 above its start, at y 3 here.
        p->RandomPos = 0.0f;
        p->Show(std::string(words));
        app.Adopt({o});
        return engine::Ref<engine::SceneObject>(o);
    };
    // The height of one line for these sizes: 0.16 * 48 * 0.1 = 0.768.
    const float line = 0.16f * 48 * 0.1f;
    auto a = make("完美！", {0, 1, 5});
    auto b = make("太棒了！", {0.6f, 1, 5});
    // Sideways offsets of about half a unit still count as the same spot, while the text six units
    // away does not.
    auto c = make("粘住了！", {-0.5f, 1, 5.2f});
    auto far = make("漂亮！", {6, 1, 5});  // another spot: not moved
    Seconds(0.55f);
    ASSERT_TRUE(a && b && c && far);
    // Which text gets which height is left open, so the heights are sorted: 3, then at least
    // 3.768, then at least 4.536.
    std::vector<float> ys = {a->GetTransform().Position().y, b->GetTransform().Position().y, c->GetTransform().Position().y};
    std::sort(ys.begin(), ys.end());
    EXPECT_NEAR(ys[0], 3.0f, 1e-3f);
    EXPECT_GE(ys[1] - ys[0], line) << "the second text sits a line above the first";
    EXPECT_GE(ys[2] - ys[1], line);
    EXPECT_NEAR(far->GetTransform().Position().y, 3.0f, 1e-3f);
    // 2.75 s in total, past the end at 2.5 s, so the stacked texts have gone and must no longer
    // push up a new one.
    Seconds(2.2f);
    ASSERT_FALSE(a || b || c);
    auto d = make("完美！", {0, 1, 5});
    Seconds(0.55f);
    ASSERT_TRUE(d);
    EXPECT_NEAR(d->GetTransform().Position().y, 3.0f, 1e-3f);
}

// A level controller whose tape template says whether strips are electric.
std::shared_ptr<engine::Template> TapeTemplate(bool electric, bool throughOverride) {
    // Builds either of two document shapes: the flag on the tape component itself, or in the
    // overrides of an object based on another template. The base named there is "nowhere.json", so
    // the flag has to be found in the override.
    auto t = std::make_shared<engine::Template>();
    if (throughOverride)
        t->document = {{"object", {{"name", "T"}, {"template", "nowhere.json"}, {"overrides", {{"", {{"Tape", {{"IsElectric", electric}}}}}}}}}};
    else
        t->document = {{"objects", {{{"name", "T"}, {"components", {{{"type", "Tape"}, {"IsElectric", electric}}}}}}}};
    return t;
}

TEST_F(FeedbackTest, ShockPoseOnlyUnderElectricTapeAndOnlyWhileBound) {
    engine::LogCapture log;  // the stand-in level has no player
    // Unlike the shared controller this one has an additive layer, with weight 0 at rest; the
    // shock pose shows as its weight going to 1.
    auto controller = engine::AnimatorController::FromJson(
        nlohmann::json::parse(R"({"Parameters": [{"Name": "SpeedUpper", "Type": "float"}, {"Name": "SpeedLower", "Type": "float"}],
            "Layers": [{"Name": "Base", "States": [{"Name": "Idle"}]},
                       {"Name": "Additive", "Weight": 0, "Blending": "additive", "States": [{"Name": "Shock"}]}]})"),
        "Shock");
    auto* level = app.CreateObject("LevelController")->AddComponent<LevelController>();
    for (bool electric : {false, true}) {
        SCOPED_TRACE(electric ? "electric" : "plain");
        // The plain strip uses the component shape and the electric one the override shape, so
        // both ways of reading the flag are covered.
        level->TapePrefab = TapeTemplate(electric, electric);
        auto b = Make({0, 0, 0}, nullptr, nullptr, false);
        // Replaced before adoption, so the hooks already see the controller with the additive
        // layer.
        b.animator->Controller = controller;
        b.root->AddComponent<Electrocuted>();
        app.Adopt({b.root});
        const int layer = b.animator->GetLayerIndex("Additive");
        ASSERT_GE(layer, 0);
        Frames(2);
        // Electric tape alone changes nothing: until the first bind the weight stays 0 in both
        // rounds.
        EXPECT_EQ(b.animator->GetLayerWeight(layer), 0.0f);
        b.enemy->Bound(kForward);
        Frames(2);
        EXPECT_EQ(b.animator->GetLayerWeight(layer), electric ? 1.0f : 0.0f);
        b.enemy->BreakFree();
        b.enemy->OnAnimationBrakeFree();
        // Time for the break-free to finish; the pose has to end with the bound state.
        Seconds(1.2f);
        ASSERT_FALSE(b.enemy->Bounded());
        EXPECT_EQ(b.animator->GetLayerWeight(layer), 0.0f) << "free again";
    }
    // A missing template counts as not electric.
    EXPECT_FALSE(Electrocuted::IsElectricTape(nullptr));
}

TEST_F(FeedbackTest, TutorialEnemyRunsAtTheSlowCurve) {
    auto controller = engine::AnimatorController::FromJson(
        nlohmann::json::parse(R"({"Parameters": [{"Name": "Slow", "Type": "float", "Default": 1},
            {"Name": "SpeedUpper", "Type": "float"}, {"Name": "SpeedLower", "Type": "float"}], "Layers": []})"),
        "Tutorial");
    auto b = Make({0, 0, 0}, nullptr, nullptr, false);
    b.animator->Controller = controller;
    b.root->AddComponent<TutorialEnemy>();
    app.Adopt({b.root});
    Frames(1);
    EXPECT_FLOAT_EQ(b.enemy->animationSpeed, 1.0f);
    // Takes the place of the animation curve that would drive this parameter.
    b.animator->SetFloat("Slow", 0.3f);
    // Two frames give the value time to pass from the parameter to animationSpeed and on to the
    // animator's own speeds.
    Frames(2);
    EXPECT_FLOAT_EQ(b.enemy->animationSpeed, 0.3f);
    EXPECT_NEAR(b.animator->GetFloat("SpeedUpper"), 0.3f, 1e-5f) << "the enemy's own speeds follow";

    // Without the curve the enemy keeps its speed rather than freezing at 0.
    engine::LogCapture log;
    auto plain = Make({3, 0, 0}, nullptr, nullptr, false);
    // Make's controller has no "Slow" parameter. One error over two frames means that the lack is
    // reported once and not per frame.
    plain.root->AddComponent<TutorialEnemy>();
    app.Adopt({plain.root});
    Frames(2);
    EXPECT_FLOAT_EQ(plain.enemy->animationSpeed, 1.0f);
    EXPECT_EQ(Errors(log), 1u);
}

TEST_F(FeedbackTest, BillboardFacesAlongTheCameraAndLockYKeepsItUpright) {
    engine::SceneObject* camObj = app.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->AddComponent<engine::Camera>();
    camObj->GetTransform().SetPosition({0, 8, -10});
    // The camera looks down along {0, -8, 15} / 17, so its forward is tilted and the two modes
    // give different answers.
    camObj->GetTransform().LookAt({0, 0, 5});
    for (bool lockY : {false, true}) {
        engine::SceneObject* o = app.CreateObject("Bar");
        o->GetTransform().SetPosition({2, 2, 4});
        // Starts turned well away, so the check cannot pass unless the billboard turns the object.
        o->GetTransform().SetEulerAngles({0, 130, 0});
        o->AddComponent<CameraFacingBillboard>()->LockY = lockY;
        Frames(2);
        glm::vec3 want = camObj->GetTransform().Forward();
        // Locked, the camera's direction is flattened to the ground and scaled back to length 1,
        // here {0, 0, 1}.
        if (lockY) want = glm::normalize(glm::vec3(want.x, 0, want.z));
        // The board copies the camera's direction and does not point along the line from the
        // camera to itself: that line would give a dot product of about 0.988 for this spot and
        // fail.
        EXPECT_GT(glm::dot(o->GetTransform().Forward(), want), 0.9999f) << "lockY " << lockY;
        if (lockY) EXPECT_NEAR(o->GetTransform().Forward().y, 0.0f, 1e-5f);
    }
}

TEST_F(FeedbackTest, SpinnerTurnsUntilOneOfItsEnemiesDies) {
    auto a = Make({0, 0, 0});
    auto c = Make({2, 0, 0});
    auto* spinner = app.CreateObject("Turntable")->AddComponent<RotateEnemy>();
    spinner->speed = {0, 90, 0};
    // Two enemies are listed and the second one is killed, so a spinner that watched just the
    // first would keep turning.
    spinner->enemies = {a.enemy, c.enemy};
    auto* loose = app.CreateObject("Fan")->AddComponent<RotateEnemy>();
    loose->speed = {0, 0, 45};
    Seconds(1.0f);
    EXPECT_NEAR(spinner->GetTransform().EulerAngles().y, 90.0f, 1.0f);
    c.enemy->Kill(kForward);
    const glm::quat stopped = spinner->GetTransform().Rotation();
    Seconds(1.0f);
    // A rotation and its negated quaternion are the same pose, so the sign of the dot product is
    // dropped.
    EXPECT_GT(std::abs(glm::dot(spinner->GetTransform().Rotation(), stopped)), 0.99999f) << "stops where it is";
    // 45 degrees per second over the two seconds of the whole test.
    EXPECT_NEAR(loose->GetTransform().EulerAngles().z, 90.0f, 1.0f) << "with no enemies listed it always turns";
}

}  // namespace
