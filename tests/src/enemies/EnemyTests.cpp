/*
 * Drives a built enemy through binds, taping, break-free, chase, attack and death, and checks what
 * it does at each stage. A test builds the enemy, runs a frame, calls the enemy's methods as the
 * game would, and steps time in fixed frames before it reads the state back from the fake coins,
 * fake player, mediator, animator, material and limbs. Checks made straight after a call pin
 * effects that happen inside that call; those after some frames pin delayed ones. No clip plays
 * here, so the moments a clip would report are called by hand, and a break-free ends only after
 * such a call and further time.
 */
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "enemies/DamagePopup.h"
#include "engine/core/Asset.h"
#include "engine/render/TextMesh.h"
#include "src/tape/TapeTestUtil.h"

using namespace enemytest;

namespace {
const glm::vec3 kForward{0, 0, 1};
// The colour the body must have right after a bind, before a frame has faded it; it is compared
// exactly.
const glm::vec4 kBlinkWhite{1, 1, 1, 0.62f};

// Each call builds a new template and registers it under the same path, which the level test does
// once per case.
std::shared_ptr<engine::Template> PopupTemplate() {
    auto t = std::make_shared<engine::Template>();
    t->document = nlohmann::json::parse(R"({"type": "Template", "object": {"name": "KillText", "position": [0, 2, 0],
        "components": [{"type": "TextMesh"}, {"type": "DamagePopup"}]}})");
    engine::Assets::Register("tests/enemies/KillText.json", t);
    return t;
}
}  // namespace

// With MaxBounds 3 the first two binds knock back, blink and drop coins; the third kills without a
// blink, drops coins once more, and the kill is reported before the bind.
TEST_F(EnemyTest, ThirdBindKillsAfterTwoBlinkingBinds) {
    // Make does not set MaxBounds, so this test leans on the enemy's own default being 3.
    auto b = Make();
    std::vector<std::string> order;
    // Both handlers write to one list, so it records the order between the two events and not just
    // their number.
    auto c1 = b.enemy->OnBound.Subscribe([&](Enemy*) { order.push_back("bound"); });
    auto c2 = b.enemy->OnKilled.Subscribe([&](Enemy*) { order.push_back("killed"); });
    Frames(1);

    for (int i = 1; i <= 2; ++i) {
        b.enemy->Bound(kForward);
        // No frame runs between the bind and these checks: blink, coin and state must change
        // inside Bound itself.
        EXPECT_EQ(b.Mat()->GetColor("_Color2"), kBlinkWhite) << "bind " << i;
        EXPECT_EQ(b.coins->spawned, i);
        EXPECT_FALSE(b.enemy->IsKilled());
        EXPECT_TRUE(b.enemy->Bounded());
        Seconds(0.5f);  // the blink fades to opaque black
        EXPECT_EQ(b.Mat()->GetColor("_Color2"), glm::vec4(0, 0, 0, 1));
    }
    // Health is the share of binds left: after 2 of 3 it is (3 - 2) / 3.
    EXPECT_FLOAT_EQ(b.enemy->Health(), 1.0f / 3.0f);
    // Drops the entries of the first two binds so that the comparison below sees the third alone.
    order.clear();

    b.enemy->Bound(kForward);
    EXPECT_TRUE(b.enemy->IsKilled());
    EXPECT_EQ(b.Mat()->GetColor("_Color2"), glm::vec4(0, 0, 0, 1)) << "the killing bind does not blink";
    EXPECT_EQ(b.coins->spawned, 3);
    EXPECT_EQ(order, (std::vector<std::string>{"killed", "bound"}));
    EXPECT_FLOAT_EQ(b.enemy->Health(), 0.0f);

    // The body greys out over 0.2 s; later binds and kills change nothing.
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(b.Mat()->GetFloat("_GrayScale"), 1.0f);
    b.enemy->Bound(kForward);
    b.enemy->Kill(kForward);
    EXPECT_EQ(b.enemy->BoundCount(), 3);
    // The two entries are still those of the killing bind, so neither late call raised an event.
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(b.coins->spawned, 3);
}

TEST_F(EnemyTest, KillTextAndCoinsOnlyAfterTheFirstLevel) {
    struct Case {
        int level;
        bool drops;
    };
    // Level 0 is the first level. The enemy dies there as well, but without coins or text; 1 is
    // the lowest level that drops, and 4 shows that later ones do too.
    for (Case c : {Case{0, false}, Case{1, true}, Case{4, true}}) {
        // Set before the enemy is built and bound. The x offset of three units per level puts the
        // enemies at 0, 3 and 12, clear of one another.
        game->Level = c.level;
        auto b = Make({float(c.level) * 3.0f, 0, 0}, nullptr, [](Enemy& e) {
            // With two binds to die, a dropping level gives one coin drop per bind, hence the 2
            // expected below.
            e.MaxBounds = 2;
            // A single entry makes the text predictable, however the enemy picks from the list.
            e.announcers = {"漂亮!"};
            e.Popup = PopupTemplate();
        });
        Frames(1);
        b.enemy->Bound(kForward);
        b.enemy->Bound(kForward);
        ASSERT_TRUE(b.enemy->IsKilled());
        Frames(1);
        EXPECT_EQ(b.coins->spawned, c.drops ? 2 : 0) << "level " << c.level;
        DamagePopup* popup = b.root->GetComponentInChildren<DamagePopup>();
        // Compares presence with expectation, so a missing text and an unwanted one both fail; the
        // check below then skips the level without a popup.
        ASSERT_EQ(popup != nullptr, c.drops) << "level " << c.level;
        if (popup) {
            EXPECT_EQ(popup->TextMesh->Text, "漂亮!");
            EXPECT_EQ(popup->GetTransform().Parent(), &b.root->GetTransform());
        }
    }
}

TEST_F(EnemyTest, SpawnOnlyOnDeathDropsCoinsOnceAtDeath) {
    // With the flag set, the first two binds drop nothing and the third, which kills, drops once.
    // Without it the same three binds drop three times.
    auto b = Make({}, nullptr, [](Enemy& e) { e.SpawnOnlyOnDeath = true; });
    Frames(1);
    b.enemy->Bound(kForward);
    b.enemy->Bound(kForward);
    EXPECT_EQ(b.coins->spawned, 0);
    b.enemy->Bound(kForward);
    EXPECT_EQ(b.coins->spawned, 1);
}

// The enemy keeps each distinct strip once, however often it reports; a break-free dissolves them.
TEST_F(EnemyTest, StripsAreRecordedOnceAndDissolvedByABreakFree) {
    auto b = Make({}, nullptr, [](Enemy& e) { e.ConfigBreakFree.Enabled = true; });
    auto world = std::make_shared<tapetest::FakeWorld>();
    tapetest::Skin skin;
    Tape* first = tapetest::MakeTape(app, world, skin, {0, 5, 0});
    Tape* second = tapetest::MakeTape(app, world, skin, {1, 5, 0});
    Frames(1);
    b.enemy->Aggression();
    // The strip pointer is what tells reports apart: three reports of one strip count as 1, and a
    // second strip makes 2.
    for (int i = 0; i < 3; ++i) b.enemy->OnTapeAttached({}, {}, first);
    EXPECT_EQ(b.enemy->AttachedTapeCount(), 1u);
    b.enemy->OnTapeAttached({}, {}, second);
    EXPECT_EQ(b.enemy->AttachedTapeCount(), 2u);

    Frames(2);  // delays of 0 have passed: the break-free starts and waits for its clip's moment
    EXPECT_TRUE(b.enemy->BreakFreeInProcess());
    EXPECT_FALSE(first->Destroyed());
    // Stands in for the clip's event. The strips last until this moment, so starting a break-free
    // does not yet free the enemy.
    b.enemy->OnAnimationBrakeFree();
    Frames(2);
    EXPECT_TRUE(first->Destroyed());
    EXPECT_TRUE(second->Destroyed());
    EXPECT_EQ(b.enemy->AttachedTapeCount(), 0u);
}

// Glued to a wall the enemy stands still; its break-free frees it, it chases again at full speed
// and keeps the health it had.
TEST_F(EnemyTest, WallBoundEnemyStandsUntilItBreaksFree) {
    auto b = Make({}, nullptr, [](Enemy& e) {
        e.ConfigBreakFree.Enabled = true;
        // Half a second is 25 frames, long enough to look at the glued enemy before the break-free
        // may start.
        e.ConfigBreakFree.MinDelayAfterFirstTape = 0.5f;
    });
    auto world = std::make_shared<tapetest::FakeWorld>();
    tapetest::Skin skin;
    Tape* tape = tapetest::MakeTape(app, world, skin, {0, 5, 0});
    Frames(1);
    b.enemy->Aggression();
    Frames(1);
    EXPECT_TRUE(b.mediator->IsEnabled());
    EXPECT_FLOAT_EQ(b.mediator->Speed, 4.0f);

    b.enemy->OnTapeAttached({}, {}, tape);
    // One bind takes health below full, so the comparison at the end can tell health that was kept
    // from health that was refilled.
    b.enemy->Bound(kForward);
    b.enemy->OnAttachedToFixedBody();
    Frames(1);
    EXPECT_FALSE(b.mediator->IsEnabled()) << "glued to a wall";
    EXPECT_FALSE(b.enemy->BreakFreeInProcess()) << "too early to break free";
    const float health = b.enemy->Health();

    // Together with the frame above this makes 0.62 s, past the delay of 0.5 s.
    Seconds(0.6f);
    ASSERT_TRUE(b.enemy->BreakFreeInProcess());
    // BreakFree is a trigger, yet it can still be read as set: the controller has no layers and so
    // no transition that would use it up.
    EXPECT_TRUE(b.animator->GetBool("BreakFree"));
    b.enemy->OnAnimationBrakeFree();
    int freed = 0;
    // Subscribed after the clip's moment and still called once, which shows that the event comes
    // at the end of the break-free and not inside the call above.
    auto c = b.enemy->OnBrakeFree.Subscribe([&](Enemy*) { ++freed; });
    Seconds(1.1f);
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(b.enemy->AttachedToFixedBody());
    EXPECT_FALSE(b.enemy->Bounded());
    EXPECT_FLOAT_EQ(b.enemy->Health(), health);
    Frames(1);
    EXPECT_TRUE(b.mediator->IsEnabled());
    // The break-free clears the bound state, so the speed is 4 and not the bound 2, although the
    // lost health stays lost.
    EXPECT_FLOAT_EQ(b.mediator->Speed, 4.0f) << "free again: full speed";
}

TEST_F(EnemyTest, ChaseSpeedFollowsBindsAndTapedLegs) {
    auto b = Make();
    Frames(1);
    b.enemy->Aggression();
    Frames(1);
    EXPECT_FLOAT_EQ(b.mediator->Speed, 4.0f);
    // The destination is the player's own position; the enemy is not sent to a point short of it.
    EXPECT_EQ(b.mediator->Destination(), player->GetTransform().Position());
    b.enemy->Bound(kForward);
    Frames(1);
    EXPECT_FLOAT_EQ(b.mediator->Speed, 2.0f);
    // The bind above halved the speed; locking the one lower body then overrides that with 0.
    b.enemy->LockBody(b.leg);
    Frames(1);
    EXPECT_FLOAT_EQ(b.mediator->Speed, 0.0f);
    // Unlike an enemy glued to a wall, whose mediator is switched off.
    EXPECT_TRUE(b.mediator->IsEnabled()) << "taped legs keep it in the chase at speed 0";
}

TEST_F(EnemyTest, AttacksWithinReachAndItsHitFrameKillsThePlayer) {
    auto b = Make();
    Frames(1);
    // A hit counts only in the attack state, so a stray clip event from an idle enemy must leave
    // the player unharmed.
    b.enemy->AnimationEventHit();
    EXPECT_EQ(player->hits, 0) << "an idle enemy's clip does not hurt";
    b.enemy->Aggression();
    Frames(1);
    EXPECT_EQ(b.enemy->GetState(), Enemy::State::MoveToPlayer);
    // One unit away, inside the reach of 1.5.
    player->GetTransform().SetPosition({0, 0, 1.0f});
    Frames(1);
    EXPECT_EQ(b.enemy->GetState(), Enemy::State::Attack);
    EXPECT_TRUE(b.animator->GetBool("Attack"));
    EXPECT_FALSE(b.icon->ActiveSelf());
    b.enemy->AnimationEventHit();
    EXPECT_EQ(player->hits, 1);
}

// Far from the player and untouched, an idle enemy poses every few frames; near, angry or taped
// it animates every frame.
TEST_F(EnemyTest, OnlyAnIdleEnemyFarFromThePlayerAnimatesLessOften) {
    struct Case {
        const char* what;
        glm::vec3 at;
        bool angry;
        int interval;
    };
    // The player stands at z -10, so the near enemy is 20 units away and the far ones about 50.
    // The angry one is just as far but must animate at each frame.
    for (const Case& c : {Case{"near", {0, 0, 10}, false, 1}, Case{"far", {0, 0, 40}, false, 4},
                          Case{"far but angry", {5, 0, 40}, true, 1}}) {
        auto b = Make(c.at);
        Frames(1);
        if (c.angry) b.enemy->Aggression();
        Frames(2);
        EXPECT_EQ(b.animator->UpdateInterval, c.interval) << c.what;
    }
    auto b = Make({-5, 0, 40});
    Frames(1);
    // The distance drops from about 50 to about 11, the root of 5² + 10², and one frame has to be
    // enough to return to full rate.
    player->GetTransform().SetPosition({0, 0, 30});  // the player walks up to its stop
    Frames(1);
    EXPECT_EQ(b.animator->UpdateInterval, 1) << "reached";
}

TEST_F(EnemyTest, RagdollFallsFreeOnlyWhenAllowed) {
    for (bool allowed : {true, false}) {
        // Gives the enemy a parent to lose, so that the check for a null parent below proves
        // something.
        engine::SceneObject* holder = app.CreateObject("Holder");
        auto b = Make({}, &holder->GetTransform(), [allowed](Enemy& e) { e.RagdollAllowed = allowed; });
        Frames(1);
        EXPECT_TRUE(b.leg->IsKinematic()) << "alive: kinematic";
        b.enemy->Kill(kForward);
        // The animator stops in both cases; the flag decides only whether the limbs fall and the
        // root leaves its parent.
        EXPECT_FALSE(b.animator->Enabled());
        EXPECT_EQ(b.leg->IsKinematic(), !allowed);
        EXPECT_EQ(b.root->GetTransform().Parent() == nullptr, allowed);
    }
}

// A settled ragdoll turns kinematic where it lies; one still moving, or dead for less than the
// delay, keeps falling.
TEST_F(EnemyTest, ADeadRagdollFreezesOnlyOnceItHasSettled) {
    auto b = Make();
    Frames(1);
    b.enemy->OnAttachedToFixedBody();  // no death push: the limbs are still from the start
    b.enemy->Kill(kForward);
    Seconds(0.5f);
    EXPECT_FALSE(b.enemy->RagdollFrozen()) << "dead for less than the delay";
    EXPECT_FALSE(b.leg->IsKinematic());

    b.arm->SetAngularVelocity({0, 0.8f, 0});  // above twice the speed in rad/s
    // The enemy has now been dead for 1.2 s. That it freezes within two frames of the arm stopping
    // shows that the arm was what held it back.
    Seconds(0.7f);
    EXPECT_FALSE(b.enemy->RagdollFrozen()) << "one limb still turning";
    b.arm->SetAngularVelocity({0, 0, 0});
    // Settled means slow, not motionless: a limb at 0.2 must not block the freeze.
    b.head->SetVelocity({0, 0, 0.2f});  // slow enough
    Frames(2);
    ASSERT_TRUE(b.enemy->RagdollFrozen());
    for (engine::Rigidbody* rb : {b.spine, b.head, b.arm, b.leg}) EXPECT_TRUE(rb->IsKinematic()) << rb->GetSceneObject()->GetName();
    const glm::vec3 at = b.head->GetTransform().Position();
    Seconds(0.5f);
    // A limb still drifting at 0.2 would have moved about 0.1 units in this half second.
    EXPECT_EQ(b.head->GetTransform().Position(), at) << "frozen where it lay";
}

TEST_F(EnemyTest, DeathImpulseOnlyWhenNotGlued) {
    for (bool glued : {false, true}) {
        // Five units between the two enemies keep the first one's loose limbs away from the
        // second.
        auto b = Make({glued ? 5.0f : 0.0f, 0, 0});
        Frames(1);
        if (glued) b.enemy->OnAttachedToFixedBody();
        b.enemy->Kill(kForward);
        // The push is the direction plus a lift of 0.3, times 100: {0, 30, 100}. It is read before
        // a frame runs, so drag has not yet reduced it.
        const glm::vec3 expected = glued ? glm::vec3(0) : (kForward + glm::vec3(0, 0.3f, 0)) * 100.0f;
        const glm::vec3 v = b.head->Velocity();
        EXPECT_NEAR(v.y, expected.y, 1e-3f) << "glued " << glued;
        EXPECT_NEAR(v.z, expected.z, 1e-3f) << "glued " << glued;
        EXPECT_FLOAT_EQ(b.arm->Drag(), 10.0f) << "limbs drag hard at first";
        Frames(2);
        if (!glued) {
            // A loose bound, because the high drag quickly eats into the initial 100.
            EXPECT_GT(b.head->Velocity().z, 10.0f) << "the push survives the physics steps";
        }
    }
}

TEST_F(EnemyTest, AngerShowsOnceAndItsIconGoesAfterItsDuration) {
    auto b = Make({}, nullptr, [](Enemy& e) {
        e.AngryDuration = 0.5f;
        e.ConfigBreakFree.Enabled = true;
    });
    int angers = 0;
    auto c = b.enemy->OnAnger.Subscribe([&](Enemy*) { ++angers; });
    Frames(1);
    EXPECT_FALSE(b.icon->ActiveSelf()) << "hidden at creation";

    b.enemy->Bound(kForward);
    // Anger from a bind is delayed: the enemy is still idle after 0.3 s and must chase by 0.6 s.
    EXPECT_EQ(b.enemy->GetState(), Enemy::State::Idle) << "the bound enemy itself follows later";
    Seconds(0.3f);
    EXPECT_EQ(b.enemy->GetState(), Enemy::State::Idle);
    Seconds(0.3f);
    EXPECT_EQ(b.enemy->GetState(), Enemy::State::MoveToPlayer);
    EXPECT_EQ(angers, 1);
    // Anger came less than 0.3 s ago, inside the duration of 0.5 s; the further second below is
    // well past it.
    EXPECT_TRUE(b.icon->ActiveSelf());
    EXPECT_FLOAT_EQ(b.Mat()->GetFloat("_Blend"), 1.0f);
    EXPECT_TRUE(b.animator->GetBool("Move"));
    Seconds(1.0f);
    EXPECT_FALSE(b.icon->ActiveSelf());

    // Started directly, without strips. The 1.2 s below let it finish, so the next bind meets a
    // free enemy that has been angry before.
    b.enemy->BreakFree();
    b.enemy->OnAnimationBrakeFree();
    Seconds(1.2f);
    b.enemy->Bound(kForward);
    // Longer than the delay seen after the first bind, so a second show of anger would have
    // happened by now.
    Seconds(0.7f);
    EXPECT_EQ(angers, 1);
    EXPECT_FALSE(b.icon->ActiveSelf());
}

// The clips reach the enemy through the caster on the animator's object by their event names.
TEST_F(EnemyTest, ClipEventsReachTheEnemyByName) {
    auto b = Make({}, nullptr, [](Enemy& e) { e.ConfigBreakFree.Enabled = true; });
    auto world = std::make_shared<tapetest::FakeWorld>();
    tapetest::Skin skin;
    Tape* tape = tapetest::MakeTape(app, world, skin, {0, 5, 0});
    Frames(1);
    b.enemy->Aggression();
    b.enemy->OnTapeAttached({}, {}, tape);
    Frames(2);
    ASSERT_TRUE(b.enemy->BreakFreeInProcess());
    // The return value says whether the name was recognised, and an unknown event is simply
    // refused.
    EXPECT_FALSE(b.caster->OnAnimationEvent("Footstep", {}));
    // Event names must match to the letter, including this spelling and the underscore, which the
    // hit event does not have.
    EXPECT_TRUE(b.caster->OnAnimationEvent("AnimationEvent_BrakeFree", {}));
    // The break-free has to end first; the attack below is checked on a free enemy.
    Seconds(1.1f);
    EXPECT_FALSE(b.enemy->BreakFreeInProcess());

    player->GetTransform().SetPosition({0, 0, 1});
    Frames(1);
    ASSERT_EQ(b.enemy->GetState(), Enemy::State::Attack);
    EXPECT_TRUE(b.caster->OnAnimationEvent("AnimationEventHit", {}));
    EXPECT_EQ(player->hits, 1);
}
