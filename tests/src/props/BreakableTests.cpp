/*
 * Checks the three ways things break: grinding contact, direct hits and explosions. Contacts and
 * tape reports are handed straight to the components, so the timing depends on counted frames and
 * not on how bodies collide. Objects are mostly set up while inactive and then switched on,
 * because the components take up their values at activation. Removal takes effect over the
 * following frames, so the tests hold refs and run a frame or two before looking for what is gone.
 */
#include <gtest/gtest.h>

#include "PropsFixture.h"
#include "engine/physics/PhysicsTypes.h"
#include "props/DestroyOnCollision.h"
#include "props/Destroyable.h"
#include "props/Explosion.h"
#include "enemies/ShakerShaker.h"
#include "engine/render/ParticleSystem.h"

using namespace propstest;

namespace {

class BreakableTest : public PropsTest {
protected:
    // The setup runs while the object is inactive, so the values it changes are in place when the
    // component wakes.
    Destroyable* Crate(const glm::vec3& at, const std::function<void(Destroyable&)>& setup = nullptr) {
        engine::Rigidbody* rb = Loose(at, "Crate");
        engine::SceneObject* o = rb->GetSceneObject();
        o->SetActive(false);
        auto* d = o->AddComponent<Destroyable>();
        if (setup) setup(*d);
        o->SetActive(true);
        return d;
    }
    // The grinder's contact with `d` begins, as the physics world reports it after a step.
    static void Touch(DestroyOnCollision* grinder, Destroyable* d) {
        // Only the collider is filled in; the other fields of the contact keep their defaults.
        engine::Collision c;
        c.collider = d->GetComponent<engine::Collider>();
        grinder->OnCollisionEnter(c);
    }
};

TEST_F(BreakableTest, GrindingBreaksOnTimeWithFeedbackEveryFewPointsOfDamage) {
    struct Case {
        const char* name;
        float health, perSecond;
        bool invulnerable;
        float breaksAfter;  // seconds of contact; < 0: never
        // Over the 1.5 s of contact (or until it breaks). Feedback comes once the damage since the
        // last one passes 10: at 2 points a frame, every sixth frame.
        int feedbacks;
    } cases[] = {
        {"100 health under 100/s", 100, 100, false, 1.0f, 8},
        {"50 health under 100/s", 50, 100, false, 0.5f, 4},
        {"invulnerable", 100, 100, true, -1.0f, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Destroyable* d = Crate({0, 0, 0}, [&](Destroyable& x) {
            x.Health = c.health;
            x.Invulnerable = c.invulnerable;
        });
        // Held apart, so only the reported contact counts (the bodies would part at once).
        d->GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
        // The grinder stands five units away, so the physics world reports no contact of its own.
        auto* grinder = Loose({5, 0, 0}, "Saw")->GetSceneObject()->AddComponent<DestroyOnCollision>();
        grinder->DamagePerSecond = c.perSecond;
        engine::Ref<Destroyable> ref(d);
        Frames(1);
        Touch(grinder, d);
        // The second report of the same contact must not double the damage or the entry.
        Touch(grinder, d);
        EXPECT_EQ(grinder->Touching(), 1u) << "one entry per breakable";
        float brokeAt = -1.0f;
        int feedbacks = 0;
        for (int i = 1; i <= 75; ++i) {  // 1.5 s of 0.02 s frames
            // The count is read before the frame runs, because the frame that breaks the crate
            // takes the component with it.
            if (ref) feedbacks = ref->HitFeedbacks();
            Frames(1);
            if (!ref && brokeAt < 0) brokeAt = float(i) * 0.02f;
        }
        if (c.breaksAfter < 0) {
            EXPECT_TRUE(ref) << "never breaks";
            // Feedback was counted all along, yet no health was lost.
            EXPECT_FLOAT_EQ(ref->CurrentHealth(), c.health);
        } else {
            // The tolerance covers one frame of 0.02 s either way.
            EXPECT_NEAR(brokeAt, c.breaksAfter, 0.03f);
            EXPECT_EQ(grinder->Touching(), 0u) << "a broken one is let go";
        }
        EXPECT_EQ(feedbacks, c.feedbacks);
        engine::Destroy(grinder->GetSceneObject());
        // An unbroken crate is removed here, so that the next case starts in an empty scene.
        if (ref) engine::Destroy(ref->GetSceneObject());
        Frames(1);
    }
}

TEST_F(BreakableTest, BreakingReleasesTheStripsOnItAndSpawnsItsBurstOnce) {
    // The burst template is built in memory and registered under a name, so the test needs no
    // content file. Looping keeps the particle system from finishing by itself before it is
    // counted.
    auto made = std::make_shared<engine::Template>();
    made->document = nlohmann::json::parse(R"({"objects": [{"name": "Splinters", "components": [{"type": "ParticleSystem", "Looping": true}]}]})");
    engine::Assets::Register("test:splinters", made);
    auto burst = engine::Assets::Load<engine::Template>("test:splinters");
    Destroyable* d = Crate({0, 0, 0}, [&](Destroyable& x) { x.DestroyFX = burst; });
    Tape* stuck = Strip();
    Tape* elsewhere = Strip();
    Frames(1);
    d->OnTapeAttached({}, {}, stuck);
    engine::Ref<Tape> s(stuck), e(elsewhere);
    // The health is left at its default: one hit of 60 must not break it and two must, so the
    // default lies above 60 and no higher than 120.
    EXPECT_FALSE(d->Hit(60.0f));
    EXPECT_TRUE(d->Hit(60.0f)) << "the hit that reaches zero breaks it";
    // No frame has run since the crate broke, so the pointer still stands and this call meets the
    // broken crate itself.
    EXPECT_FALSE(d->Hit(60.0f)) << "broken, it takes no more hits";
    Frames(2);
    EXPECT_FALSE(s);
    EXPECT_TRUE(e);
    EXPECT_EQ(app.FindObjectsOfType<engine::ParticleSystem>().size(), 1u) << "one burst, not a second as the object goes";
}

TEST_F(BreakableTest, ExplosionGoesOffOnceAtTheFirstStripAndTakesItsStripsAlong) {
    auto* shaker = app.CreateObject("Camera")->AddComponent<ShakerShaker>();
    // He stands at x = 6, outside the radius of 3, so only being named in the barrel's list can
    // make him turn on the player.
    auto idle = Make({6, 0, 0});
    engine::Rigidbody* barrelBody = Loose({0, 0.5f, 0}, "Barrel");
    barrelBody->GetSceneObject()->SetActive(false);
    auto* barrel = barrelBody->GetSceneObject()->AddComponent<Explosion>();
    barrel->SetEnabled(false);  // waits for tape instead of going off on its first frame
    barrel->radius = 3.0f;
    barrel->force = 500.0f;
    barrel->enymies = {idle.enemy};
    // Activating the object leaves the component disabled, so no fuse runs and the two frames
    // below pass quietly.
    barrelBody->GetSceneObject()->SetActive(true);
    // Two bodies on the same side, at 1.5 within the radius and at 5 beyond it.
    engine::Rigidbody* near = Loose({1.5f, 0.5f, 0}, "Near");
    engine::Rigidbody* far = Loose({5, 0.5f, 0}, "Far");
    Tape* first = Strip();
    Tape* second = Strip();
    Frames(2);
    ASSERT_FALSE(barrel->Activated());

    engine::Ref<Tape> a(first), b(second);
    barrel->OnTapeAttached({}, {}, first);
    // Both reports come before any frame runs, so the barrel still exists and has to ignore the
    // second by itself.
    barrel->OnTapeAttached({}, {}, second);  // the same report's next body, or another strip at once
    EXPECT_TRUE(barrel->Activated());
    EXPECT_GT(shaker->Trauma(), 0.9f) << "the camera shakes";
    Frames(2);
    EXPECT_EQ(app.FindObjectByName("Barrel"), nullptr);
    EXPECT_FALSE(a) << "the strip that set it off goes with it";
    EXPECT_TRUE(b) << "a strip that reached it after the blast was never stuck to it";
    // The barrel is at x = 0 and this body at x = 1.5, so outward means a positive x.
    EXPECT_GT(near->Velocity().x, 0.5f) << "thrown outward";
    EXPECT_NEAR(glm::length(far->Velocity()), 0.0f, 1e-4f) << "out of range";
    EXPECT_EQ(idle.enemy->GetState(), Enemy::State::MoveToPlayer) << "the enemies it names turn on the player";
}

TEST_F(BreakableTest, BarrelBlastKillsEnemiesInRangeAndBreaksCratesThere) {
    auto inRange = Make({1.0f, 0, 0});
    auto outOfRange = Make({8.0f, 0, 0});
    Destroyable* crate = Crate({-1.0f, 0.5f, 0});
    // The crate is watched through a ref, since the blast destroys it and the raw pointer would
    // dangle.
    engine::Ref<Destroyable> crateRef(crate);
    auto* o = app.CreateObject("Barrel");
    o->SetActive(false);
    auto* barrel = o->AddComponent<Explosion>();
    barrel->radius = 3.0f;
    barrel->force = 800.0f;
    barrel->KillEnemies = true;
    // 150 is more than the crate's default health, so one blast is enough to break it.
    barrel->damage = 150.0f;
    barrel->autoExplosion = 0.3f;
    o->SetActive(true);
    // 0.2 s is short of the 0.3 s fuse; the next 0.2 s bring the total to 0.4 and carry it past.
    Seconds(0.2f);
    EXPECT_FALSE(barrel->Activated()) << "a fuse of 0.3 s";
    Seconds(0.2f);
    // Two more frames let the destroyed crate really go before its ref is tested.
    Frames(2);
    EXPECT_TRUE(inRange.enemy->IsKilled());
    EXPECT_FALSE(outOfRange.enemy->IsKilled());
    EXPECT_FALSE(crateRef) << "the crate in the blast breaks";
    EXPECT_GT(glm::length(inRange.spine->Velocity()), 0.5f) << "the ragdoll is thrown";
}

TEST_F(BreakableTest, ExplosionWithNothingInRangeJustGoesAndBadNumbersFallBack) {
    auto* o = app.CreateObject("Barrel");
    o->SetActive(false);
    auto* barrel = o->AddComponent<Explosion>();
    // Both values are unusable in a different way, one negative and one not a number, and each has
    // its own default to fall back to.
    barrel->radius = -2.0f;
    barrel->force = std::nanf("");
    std::vector<std::string> errors = ErrorsOf([&] {
        // Activation is inside the capture because the values are checked there; the two frames
        // let the barrel go off and be removed.
        o->SetActive(true);
        Frames(2);
    });
    EXPECT_EQ(errors.size(), 2u);
    // The object is already gone from the scene's search, but the component's fields are read back
    // to see which values the blast used.
    EXPECT_FLOAT_EQ(barrel->radius, 1.0f);
    EXPECT_FLOAT_EQ(barrel->force, 100.0f);
    EXPECT_EQ(app.FindObjectByName("Barrel"), nullptr) << "with the default fuse an enabled one goes off at once";
}

}  // namespace
