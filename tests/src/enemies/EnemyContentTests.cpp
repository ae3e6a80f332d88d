// The shipped enemy templates, and what an enemy does with a template that lacks parts.
#include "WrapSourceDir.h"
#include <filesystem>

#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "enemies/DamagePopup.h"
#include "enemies/Electrocuted.h"
#include "enemies/EnemyFootsteps.h"
#include "enemies/EnemyHealthBar.h"
#include "enemies/EnemySounds.h"
#include "enemies/TutorialEnemy.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "stages/StageFinished.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Asset.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"

using namespace enemytest;

namespace {
// The path is built from the source directory, not the working directory, so the tests find the
// content wherever they are started from.
std::string ShippedContent() {
    return (std::filesystem::path(WRAP_SOURCE_DIR) / "content").string();
}
}  // namespace

class EnemyContentTest : public EnemyTest {
protected:
    // The content folder and the layer names are set before the base SetUp runs. If the layers
    // fail to load, the assertion returns early and GoogleTest skips the test body, so a bad layer
    // file shows up as one clear error.
    void SetUp() override {
        engine::Assets::Clear();
        engine::Assets::SetContentDir(ShippedContent());
        std::string error;
        ASSERT_TRUE(engine::Layers::Load(ShippedContent() + "/layers.json", error)) << error;
        EnemyTest::SetUp();
    }
    void TearDown() override {
        // Assets and layer names are shared by the whole process. Resetting them keeps the shipped
        // content from reaching tests that expect the defaults.
        engine::Assets::Clear();
        engine::Layers::ResetDefaults();
    }
};

TEST_F(EnemyContentTest, EnemyTemplateWiresItsBodyAndDiesAsARagdoll) {
    // The capture begins before the template is created, because problems with its wiring are
    // logged while it is being built.
    engine::LogCapture log;
    engine::SceneObject* o = engine::Instantiate("templates/enemies/Enemy.json", nullptr, glm::vec3(0, 0, 5));
    ASSERT_NE(o, nullptr);
    auto* e = o->GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(log.Contains("Enemy", engine::LogLevel::Warning)) << (log.Lines().empty() ? "" : log.Lines().front().text);
    EXPECT_TRUE(e->Popup);
    EXPECT_TRUE(e->ConfigBreakFree.Enabled);
    EXPECT_FLOAT_EQ(e->ConfigBreakFree.MinDelayAfterFirstTape, 2.5f) << "the character's delays are kept";
    ASSERT_TRUE(e->HeadRB);
    // Ownership isn't known right after creation. Code that asks for a limb's enemy in the same
    // frame gets null and has to cope with it.
    EXPECT_EQ(EnemyPartsLookup::GetOwnerEnemy(e->HeadRB.Get()), nullptr) << "parts register on the first frame";
    Frames(1);
    EXPECT_EQ(EnemyPartsLookup::GetOwnerEnemy(e->HeadRB.Get()), e);
    auto* locker = o->GetComponent<EnemyBodyLocker>();
    ASSERT_NE(locker, nullptr);
    EXPECT_FALSE(locker->UpperRBS.empty());
    EXPECT_FALSE(locker->LowerRBS.empty());
    // While the enemy lives, its head is kinematic and follows the animation. After the kill below
    // it has to be released to physics, which is what makes the body fall as a ragdoll.
    EXPECT_TRUE(e->HeadRB->IsKinematic());

    e->Bound({0, 0, -1});
    e->Bound({0, 0, -1});
    e->Bound({0, 0, -1});
    ASSERT_TRUE(e->IsKilled());
    EXPECT_FALSE(e->HeadRB->IsKinematic());
    // The grey tint is read from the body material only after 0.4 s, by which time it has to be
    // complete.
    Seconds(0.4f);
    auto* rig = o->GetComponentInChildren<engine::HumanoidRig>();
    ASSERT_NE(rig, nullptr);
    EXPECT_FLOAT_EQ(rig->BodyMaterial()->GetFloat("_GrayScale"), 1.0f);
    EXPECT_NE(o->GetComponentInChildren<DamagePopup>(), nullptr) << "level 1 shows a kill text";
}

TEST_F(EnemyContentTest, BossTemplateLandsOnItsOwnPoints) {
    // The template holds the boss and its landing points in one group. The references between them
    // have to resolve inside the new copy, so the points are checked by name and order.
    engine::SceneObject* group = engine::Instantiate("templates/enemies/BossWithLandings.json");
    ASSERT_NE(group, nullptr);
    auto* boss = group->GetComponentInChildren<EnemyBoss>();
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(boss->ConfigRunAway.Points.size(), 2u);
    EXPECT_EQ(boss->ConfigRunAway.Points[0]->GetName(), "Landing 1");
    EXPECT_EQ(boss->ConfigRunAway.Points[1]->GetName(), "Landing 2");
    EXPECT_EQ(boss->MaxBounds, 5);
    EXPECT_EQ(boss->ConfigRunAway.BoundsToRun, 2);
    EXPECT_FLOAT_EQ(boss->ConfigRunAway.JumpSpeed, 8.0f);
}

// Optional parts missing: the enemy still fights; a missing parts lookup (tape could never tell
// its limbs) is reported naming the object.
TEST_F(EnemyContentTest, TemplateWithoutItsPartsStillFightsAndNamesWhatIsMissing) {
    engine::LogCapture log;
    auto t = std::make_shared<engine::Template>();
    // The template is written in memory with an Enemy component and nothing else, so each helper
    // the enemy would look for is absent. Its limit of 2 makes the second bind the killing one.
    t->document = nlohmann::json::parse(R"({"type": "Template", "object": {"name": "Bare Grunt",
        "components": [{"type": "Enemy", "MaxBounds": 2}]}})");
    engine::Assets::Register("tests/enemies/BareGrunt.json", t);
    engine::SceneObject* o = engine::Instantiate(t);
    ASSERT_NE(o, nullptr);
    auto* e = o->GetComponent<Enemy>();
    // Both errors are expected before the first frame. They carry the object's name, so a designer
    // can tell which template to repair.
    EXPECT_TRUE(log.Contains("Bare Grunt: no EnemyPartsLookup", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("Bare Grunt: no EnemyBodyLocker", engine::LogLevel::Error));
    Frames(1);
    e->Aggression();
    Frames(2);  // no mediator: no chase, but the frame runs
    // There is neither a locker nor a body here. The call must do nothing, and the enemy must
    // still be able to take binds and die.
    e->LockBody(nullptr);
    e->Bound({0, 0, 1});
    e->Bound({0, 0, 1});
    EXPECT_TRUE(e->IsKilled());
}

// Every enemy the campaign places speaks, shows its bar and shocks under electric tape; the
// tutorial one also slows down.
TEST_F(EnemyContentTest, EnemyTemplatesCarryTheirFeedback) {
    for (const char* path : {"templates/enemies/Enemy.json", "templates/enemies/Boss.json", "templates/enemies/TutorialEnemy.json",
                             "templates/enemies/EnemyBrute.json", "templates/enemies/EnemyRunner.json", "templates/enemies/EnemyTough.json"}) {
        SCOPED_TRACE(path);
        engine::LogCapture log;
        engine::SceneObject* o = engine::Instantiate(path, nullptr, glm::vec3(0, 0, 5));
        ASSERT_NE(o, nullptr);
        Frames(1);
        // The capture is made anew for each template, so a message belongs to the path in the
        // trace. Anything at warning level or above fails, and its text is printed.
        for (const auto& l : log.Lines()) EXPECT_LT(l.level, engine::LogLevel::Warning) << l.text;
        auto* sounds = o->GetComponent<EnemySounds>();
        ASSERT_NE(sounds, nullptr);
        // The four lists are walked through pointers, so the clips aren't copied. Each list needs
        // at least one clip, and each clip has to peak below 0.9, which leaves room when several
        // voices overlap.
        for (const auto* list : {&sounds->angerSounds, &sounds->struggleSounds, &sounds->hitSounds, &sounds->deathSounds}) {
            ASSERT_FALSE(list->empty());
            for (const auto& clip : *list) {
                ASSERT_TRUE(clip);
                EXPECT_LT(clip->Peak(), 0.9f) << clip->GetName() << " has headroom";
            }
        }
        EXPECT_NE(o->GetComponent<Electrocuted>(), nullptr);
        EXPECT_NE(o->GetComponentInChildren<EnemyFootsteps>(), nullptr);
        auto* bar = o->GetComponentInChildren<EnemyHealthBar>(true);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->Fill);
        ASSERT_TRUE(bar->Canvas);
        EXPECT_EQ(bar->Canvas->RenderMode, engine::CanvasRenderMode::WorldSpace);
        // The bar is hidden on an unhurt enemy. The first bind has to show it and lower its fill
        // within the same call, since no frame runs before the checks.
        EXPECT_FALSE(bar->Canvas->Enabled());
        auto* e = o->GetComponent<Enemy>();
        e->Bound({0, 0, -1});
        EXPECT_TRUE(bar->Canvas->Enabled());
        EXPECT_LT(bar->Fill->GetFillAmount(), 1.0f);
        const bool tutorial = std::string(path).find("Tutorial") != std::string::npos;
        // Checked in both directions: the tutorial template must have the component and the other
        // five must not.
        EXPECT_EQ(o->GetComponent<TutorialEnemy>() != nullptr, tutorial);
        if (tutorial) {
            auto* animator = o->GetComponentInChildren<engine::Animator>();
            ASSERT_NE(animator, nullptr);
            EXPECT_TRUE(animator->HasParameter("Slow")) << "the tutorial clips carry the curve";
        }
        // Destroy is followed by a frame so that the removal is carried out before the next
        // template is created in the same place.
        engine::App::Current()->Destroy(o);
        Frames(1);
    }
}

TEST_F(EnemyContentTest, StageFinishedTemplateWiresItsConfettiTextAndSounds) {
    engine::LogCapture log;
    engine::SceneObject* o = engine::Instantiate("templates/stages/StageFinished.json");
    ASSERT_NE(o, nullptr);
    auto* f = o->GetComponent<StageFinished>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->fx);
    EXPECT_TRUE(f->text);
    EXPECT_TRUE(f->fxAudioSource);
    // The two clips are asserted, not just expected, because their peaks are read next and a
    // missing clip would be dereferenced.
    ASSERT_TRUE(f->confettiSound);
    ASSERT_TRUE(f->winSound);
    EXPECT_LT(f->confettiSound->Peak(), 0.9f);
    EXPECT_LT(f->winSound->Peak(), 0.9f);
    EXPECT_FALSE(f->strings.empty());
    // The praise text is looked at only after one frame, by which time the component must have
    // hidden it.
    Frames(1);
    EXPECT_FALSE(f->text->GetSceneObject()->ActiveSelf()) << "the praise is hidden until a stage is cleared";
    for (const auto& l : log.Lines()) EXPECT_LT(l.level, engine::LogLevel::Warning) << l.text;
}

TEST_F(EnemyContentTest, OnlyTheVoltGunsTapeShocks) {
    // Both pairs deduce to the same type, a C string and a bool, which the braced list needs. The
    // templates are only loaded and never instantiated: whether tape shocks is decided from the
    // template itself, with the ordinary tape as the counterexample.
    for (auto [path, electric] : {std::pair{"items/guns/GunVoltTape.json", true}, std::pair{"templates/tape/Tape.json", false}}) {
        auto tpl = engine::Assets::Load<engine::Template>(path);
        ASSERT_TRUE(tpl) << path;
        EXPECT_EQ(Electrocuted::IsElectricTape(tpl), electric) << path;
    }
}
