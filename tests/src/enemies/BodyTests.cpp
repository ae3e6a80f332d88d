/*
 * Drives enemies through binds, body locks, leaps and navigation, and checks their state after
 * simulated time. The enemy fixture supplies the app, the player and the helpers that build an
 * enemy and step frames; BossTest adds landing points and a camera shaker. Most tests build an
 * enemy, run a frame so its parts can set themselves up, then call Bound, OnBodyLocked or
 * Aggression directly and step on. Boss leaps are followed through their begin and complete
 * events. Tests that need walking build a navigation mesh before any agent is expected, because
 * the mediator makes its agent only when it is near one.
 */
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "enemies/ShakerShaker.h"
#include "engine/core/Log.h"
#include "engine/core/Layers.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshWorld.h"

using namespace enemytest;

TEST_F(EnemyTest, BodyHalvesLockOnceAndUnlockTogether) {
    auto b = Make();
    Frames(1);
    EnemyBodyLocker& l = *b.locker;
    // Speed 1 is the unhindered state of a half. The two halves are tracked apart, so each step
    // below also checks the half that should not have changed.
    EXPECT_FLOAT_EQ(l.UpperSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(l.LowerSpeed(), 1.0f);

    l.OnBodyLocked(b.arm);
    l.OnBodyLocked(b.arm);
    l.OnBodyLocked(b.head);  // another part of a locked half changes nothing
    EXPECT_TRUE(l.UpperLocked());
    EXPECT_FALSE(l.LowerLocked());
    // The speed is read after 0.3 s, which gives it time to settle. A locked upper half ends at 0,
    // a locked lower half at 0.2, so the legs still move a little.
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(l.UpperSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(l.LowerSpeed(), 1.0f);

    l.OnBodyLocked(b.leg);
    Seconds(0.3f);
    EXPECT_TRUE(l.LowerLocked());
    EXPECT_FLOAT_EQ(l.LowerSpeed(), 0.2f);

    // Unlocking restores both speeds within the call: nothing steps time before they are read.
    l.UnlockAll();
    EXPECT_FALSE(l.UpperLocked());
    EXPECT_FALSE(l.LowerLocked());
    EXPECT_FLOAT_EQ(l.UpperSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(l.LowerSpeed(), 1.0f);

    l.OnBodyLocked(b.arm);  // the same arm locks its half again after an unlock
    EXPECT_TRUE(l.UpperLocked());
}

TEST_F(EnemyTest, APartInBothHalvesLocksBoth) {
    auto b = Make();
    // The spine already belongs to the upper half. Adding it to the lower list as well means a
    // single lock call has to search both lists and not stop at the first match.
    b.locker->LowerRBS.push_back(b.spine);
    Frames(1);
    b.locker->OnBodyLocked(b.spine);
    EXPECT_TRUE(b.locker->UpperLocked());
    EXPECT_TRUE(b.locker->LowerLocked());
}

TEST_F(EnemyTest, PartsLookupKeepsTheFirstOwnerAndEmptiesPerLevel) {
    auto a = Make({0, 0, 0});
    auto b = Make({3, 0, 0});
    Frames(1);
    EXPECT_EQ(EnemyPartsLookup::GetOwnerEnemy(a.arm), a.enemy);
    EXPECT_EQ(EnemyPartsLookup::GetOwnerEnemy(b.leg), b.enemy);
    // The cast turns the enemy into the interface pointer the hook returns, so that both sides of
    // the comparison have the same type and address.
    EXPECT_EQ(TapeHooks::GetOwnerEnemy(a.leg), static_cast<ITapeEnemy*>(a.enemy)) << "the tape asks the same maps";

    // A second lookup over a's bodies (b's enemy claims them) does not take them over.
    auto* late = app.CreateObject("LateParts", &a.root->GetTransform())->AddComponent<EnemyPartsLookup>();
    // This lookup names b's enemy but is placed under a, and the arm is then moved beneath it.
    // When it registers on the next frame it finds a body that already has an owner, and the first
    // entry must stand.
    late->EnemyController = b.enemy;
    a.arm->GetTransform().SetParent(&late->GetTransform());
    Frames(1);
    EXPECT_EQ(EnemyPartsLookup::GetOwnerEnemy(a.arm), a.enemy);
    EXPECT_NE(EnemyPartsLookup::GetOwner(a.arm), late);

    // A rigidbody that belongs to no enemy yields null from both lookups, so callers have to
    // expect null for ordinary props.
    auto* prop = app.CreateObject("Crate")->AddComponent<engine::Rigidbody>();
    EXPECT_EQ(EnemyPartsLookup::GetOwnerEnemy(prop), nullptr);
    EXPECT_EQ(EnemyPartsLookup::GetOwner(prop), nullptr);

    // The maps are static and outlive the objects in them. Clearing empties them for all enemies
    // at once, which is why a body of a and one of b are both checked.
    EnemyPartsLookup::ClearCache();
    EXPECT_EQ(EnemyPartsLookup::GetOwnerEnemy(a.arm), nullptr);
    EXPECT_EQ(EnemyPartsLookup::GetOwner(b.leg), nullptr);
}

namespace {
// A boss with two landing points ahead, short jumps and no waits to speak of.
struct BossSetup {
    std::vector<engine::SceneObject*> points;
};
}  // namespace

class BossTest : public EnemyTest {
protected:
    // Builds a boss with its landing points 4 m apart along z, at 4, 8 and so on. The short hops
    // and the 0.1 s delay let a leap finish within the second or so that the tests wait. The
    // shaker is kept in a member so that a test can read its trauma.
    Built<EnemyBoss> MakeBoss(int maxBounds = 5, int boundsToRun = 2, int pointCount = 2) {
        std::vector<engine::Ref<engine::SceneObject>> pts;
        for (int i = 0; i < pointCount; ++i) {
            engine::SceneObject* p = app.CreateObject("Point");
            p->GetTransform().SetPosition({0, 0, 4.0f * float(i + 1)});
            pts.emplace_back(p);
        }
        shaker = app.CreateObject("CameraRig")->AddComponent<ShakerShaker>();
        return Make<EnemyBoss>({}, nullptr, [&](EnemyBoss& e) {
            e.MaxBounds = maxBounds;
            e.ConfigRunAway.BoundsToRun = boundsToRun;
            e.ConfigRunAway.Points = pts;
            e.ConfigRunAway.JumpSpeed = 10.0f;
            e.ConfigRunAway.JumpDelay = 0.1f;
            e.ConfigRunAway.EndAnimationOffset = 0.0f;
        });
    }
    ShakerShaker* shaker = nullptr;
};

// BoundsToRun 2 and MaxBounds 5: binds 2 and 4 make it run, bind 5 kills it where it stands.
TEST_F(BossTest, RunsAtEverySecondBindButNeverAtTheKillingOne) {
    auto b = MakeBoss();
    int begins = 0, completes = 0;
    auto c1 = b.enemy->OnRunAwayBegin.Subscribe([&] { ++begins; });
    auto c2 = b.enemy->OnRunAwayComplete.Subscribe([&] { ++completes; });
    Frames(1);

    for (int bind = 1; bind <= 4; ++bind) {
        b.enemy->Bound({0, 0, 1});
        const bool runs = bind % 2 == 0;
        EXPECT_EQ(b.enemy->RunAwayInProcess(), runs) << "bind " << bind;
        // Binds 1 and 3 only add to the count. The rest of the loop follows a leap from take-off
        // to landing.
        if (!runs) continue;
        Frames(1);
        EXPECT_FALSE(b.enemy->Attachable()) << "no tape while it runs";
        EXPECT_TRUE(b.animator->GetBool("PowerJump"));
        Seconds(1.0f);
        EXPECT_FALSE(b.enemy->RunAwayInProcess());
        EXPECT_EQ(b.enemy->GetState(), Enemy::State::Idle) << "landed idle";
        // Integer division gives the number of the leap: bind 2 lands on the first point at z = 4,
        // bind 4 on the second at z = 8.
        EXPECT_NEAR(b.root->GetTransform().Position().z, 4.0f * float(bind / 2), 1e-3f);
        // One more frame passes after the landing before the boss is checked as open to tape
        // again, with its earlier binding gone.
        Frames(1);
        EXPECT_TRUE(b.enemy->Attachable());
        EXPECT_FALSE(b.enemy->Bounded());
    }
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(begins, 2);
    b.enemy->Bound({0, 0, 1});
    EXPECT_TRUE(b.enemy->IsKilled());
    EXPECT_FALSE(b.enemy->RunAwayInProcess());
}

TEST_F(BossTest, BoundsToRunZeroNeverRunsAndOnlyANegativeCountIsAnError) {
    {
        engine::LogCapture log;
        auto b = MakeBoss(/*maxBounds*/ 6, /*boundsToRun*/ 0);
        Frames(1);
        // Five binds stay below the limit of 6, so the boss is alive throughout and death can't be
        // the reason it never runs.
        for (int bind = 1; bind <= 5; ++bind) {
            b.enemy->Bound({0, 0, 1});
            EXPECT_FALSE(b.enemy->RunAwayInProcess()) << "bind " << bind;
            Frames(1);
        }
        EXPECT_FALSE(log.Contains("BoundsToRun"));
    }
    engine::LogCapture log;
    auto b = MakeBoss(/*maxBounds*/ 6, /*boundsToRun*/ -3);
    // The error is already logged when the boss has been built, before a frame runs. Afterwards a
    // negative count behaves like zero: it disables running.
    EXPECT_TRUE(log.Contains("BoundsToRun", engine::LogLevel::Error));
    Frames(1);
    b.enemy->Bound({0, 0, 1});
    EXPECT_FALSE(b.enemy->RunAwayInProcess());
}

TEST_F(BossTest, KillingBindThatIsAlsoARunBindDoesNotRun) {
    auto b = MakeBoss(/*maxBounds*/ 2, /*boundsToRun*/ 2);
    Frames(1);
    b.enemy->Bound({0, 0, 1});
    // The second bind is both a multiple of BoundsToRun and the last one allowed. The kill has to
    // win, and no landing point may be used up, so the run number stays 0.
    b.enemy->Bound({0, 0, 1});
    EXPECT_TRUE(b.enemy->IsKilled());
    EXPECT_FALSE(b.enemy->RunAwayInProcess());
    EXPECT_EQ(b.enemy->CurRunAwayNum(), 0);
}

TEST_F(BossTest, OutOfPointsItStaysAndOnlyCountsBinds) {
    auto b = MakeBoss(/*maxBounds*/ 5, /*boundsToRun*/ 1, /*points*/ 1);
    Frames(1);
    b.enemy->Bound({0, 0, 1});
    Seconds(1.0f);
    EXPECT_EQ(b.enemy->CurRunAwayNum(), 1);
    // The only point was used by the first leap. This bind is a run bind too, but with nowhere
    // left to go the boss stays, and the bind still counts toward its death.
    b.enemy->Bound({0, 0, 1});
    EXPECT_FALSE(b.enemy->RunAwayInProcess());
    EXPECT_EQ(b.enemy->BoundCount(), 2);
}

// The landing shake comes 0.2 s after the routine moves on, not when the jump tween ends.
TEST_F(BossTest, LandingShakesTheCameraAFifthOfASecondLater) {
    auto b = MakeBoss(5, 1, 1);
    // Without recovery the trauma can't fade between frames, so the last check can expect exactly
    // 1.
    shaker->recoverySpeed = 0.0f;
    int completes = 0;
    auto c = b.enemy->OnRunAwayComplete.Subscribe([&] { ++completes; });
    Frames(1);
    b.enemy->Bound({0, 0, 1});
    while (completes == 0) Frames(1);
    EXPECT_FLOAT_EQ(shaker->Trauma(), 0.0f);
    // Time counts from the frame on which the completion event arrived. After 0.14 s the shake is
    // still due; another 0.1 s makes 0.24 s, just past the delay of 0.2 s.
    Seconds(0.14f);
    EXPECT_FLOAT_EQ(shaker->Trauma(), 0.0f);
    Seconds(0.1f);
    EXPECT_FLOAT_EQ(shaker->Trauma(), 1.0f);
}

TEST_F(BossTest, IdleBossTurnsTowardThePlayer) {
    auto b = MakeBoss();
    // The player stands 3 m up, so a boss aiming straight at it would tilt its forward vector to a
    // y of about 0.29. The check for y = 0 shows that the height is dropped.
    player->GetTransform().SetPosition({10, 3, 0});
    Seconds(3.0f);
    const glm::vec3 f = b.root->GetTransform().Forward();
    EXPECT_GT(f.x, 0.95f);
    EXPECT_NEAR(f.y, 0.0f, 1e-4f) << "turns in the horizontal plane only";
}

TEST(ShakerShaker, TraumaIsClampedAndWearsOff) {
    engine::App app;
    auto* s = app.CreateObject("Rig")->AddComponent<ShakerShaker>();
    // A stress of 4 is cut to 1, so a strong hit can't make the shake last longer. It then wears
    // off by 1 per second: 25 frames of 0.02 s take it to 0.5, and 30 more would pass zero but
    // stop there.
    s->InduceStress(4.0f);
    EXPECT_FLOAT_EQ(s->Trauma(), 1.0f);
    for (int i = 0; i < 25; ++i) app.Frame(0.02f);
    EXPECT_NEAR(s->Trauma(), 0.5f, 1e-3f);
    EXPECT_NE(s->GetTransform().LocalRotation(), glm::quat(1, 0, 0, 0));
    for (int i = 0; i < 30; ++i) app.Frame(0.02f);
    EXPECT_FLOAT_EQ(s->Trauma(), 0.0f);
    EXPECT_NEAR(glm::angle(s->GetTransform().LocalRotation()), 0.0f, 1e-4f) << "back to its rest";
}

namespace {
// A flat walkable square of 40 m around the origin.
void FlatGround() {
    // Four corners and two triangles wound to face up, all at y = 0. Tests that use this ground
    // measure heights against zero.
    engine::NavMeshWorld::Get()->BuildFromTriangles({{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}}, {0, 2, 1, 0, 3, 2});
}
}  // namespace

// A wish recorded before the agent exists takes effect on the frame the agent is made.
TEST_F(EnemyTest, MediatorAppliesEarlyWishesWhenItsAgentAppears) {
    FlatGround();
    ASSERT_TRUE(engine::NavMesh::HasMesh());
    auto* m = app.CreateObject("Walker")->AddComponent<NavMeshAgentMediator>();
    m->GetTransform().SetPosition({1, 0.5f, 1});
    m->SetEnabled(true);
    m->Speed = 3.0f;
    // There is no agent yet, so the mediator has to remember the enabled state, the speed and the
    // destination itself and hand them over later. Move is different: it is a step for the current
    // moment and is dropped.
    m->SetDestination({5, 0, 5});
    EXPECT_FALSE(m->isOnNavMesh());
    m->Move({1, 0, 0});  // no agent yet: nothing to move
    EXPECT_EQ(m->GetTransform().Position(), glm::vec3(1, 0.5f, 1));

    app.Frame(0.02f);
    ASSERT_TRUE(m->HasAgent());
    EXPECT_TRUE(m->Agent()->Enabled());
    EXPECT_FLOAT_EQ(m->Agent()->Speed(), 3.0f);
    EXPECT_TRUE(m->Agent()->HasDestination());
    // The walker started half a metre above the ground, and creating the agent pulled it down to
    // the mesh.
    EXPECT_NEAR(m->GetTransform().Position().y, 0.0f, 0.15f) << "placed on the mesh";
}

// An angry enemy standing on a tower, a ledge or a step, or a boss on one, comes down off its edge
// and runs at the player below instead of running in place on top.
TEST_F(EnemyTest, AnAngryEnemyOnARaisedPlatformComesDownAndReachesThePlayer) {
    engine::Layers::SetName(8, "Ground");
    engine::Layers::SetName(9, "Obstacle");
    struct Case {
        const char* what;
        float height;
        bool boss;
    } cases[] = {{"enemy on a tower", 2.2f, false}, {"enemy on a ledge", 1.4f, false}, {"enemy on a step", 0.8f, false},
                 {"boss on a tower", 2.6f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<engine::SceneObject*> made;
        engine::SceneObject* floor = app.CreateObject("Floor");
        floor->SetLayer(8);
        // The floor is 1 thick and centred at -0.5, so its top lies at y = 0. The tower is centred
        // at half its height and stands on it.
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({30, 1, 30});
        engine::SceneObject* tower = app.CreateObject("Tower");
        tower->SetLayer(9);
        tower->GetTransform().SetPosition({0, c.height / 2, 0});
        tower->AddComponent<engine::BoxCollider>()->SetSize({2.5f, c.height, 2.5f});
        tower->AddComponent<engine::NavMeshSource>();
        // The mesh is rebuilt for each case, once the floor and the tower of that height are in
        // place.
        ASSERT_TRUE(engine::NavMeshWorld::Get()->Build());
        player->GetTransform().SetPosition({1, 0, -9});
        Enemy* enemy = nullptr;
        if (c.boss) {
            // With BoundsToRun at 0 the boss has no leaps, so it has to come down the same way as
            // an ordinary enemy.
            auto b = Make<EnemyBoss>({0, c.height, 0}, nullptr, [](EnemyBoss& e) { e.ConfigRunAway.BoundsToRun = 0; });
            enemy = b.enemy;
            made.push_back(b.root);
        } else {
            auto b = Make({0, c.height, 0});
            enemy = b.enemy;
            made.push_back(b.root);
        }
        Frames(1);
        enemy->Aggression();
        float t = 0.0f;
        // Steps one frame at a time until the enemy attacks, for at most 8 s. The limit is looser
        // than the 5 s demanded below, so a slow descent and a stuck enemy give different
        // failures.
        for (; t < 8.0f && enemy->GetState() != Enemy::State::Attack; t += 0.02f) Frames(1);
        EXPECT_EQ(enemy->GetState(), Enemy::State::Attack) << "stuck at y " << enemy->GetTransform().Position().y;
        EXPECT_LT(t, 5.0f);
        EXPECT_NEAR(enemy->GetTransform().Position().y, 0.0f, 0.1f);
        // All cases share one app, so this round's enemy, floor and tower are removed at once,
        // before the next mesh is built. The player is marked alive again in case the attack
        // reached it.
        for (engine::SceneObject* o : made) app.DestroyImmediate(o);
        app.DestroyImmediate(floor);
        app.DestroyImmediate(tower);
        player->dead = false;
    }
}

TEST_F(EnemyTest, MediatorAwayFromTheMeshNeverMakesAnAgent) {
    FlatGround();
    auto* m = app.CreateObject("Floater")->AddComponent<NavMeshAgentMediator>();
    // The mesh is at y = 0 and the mediator 5 m above it, too far to be placed. It keeps running
    // without an agent and reports that it is off the mesh.
    m->GetTransform().SetPosition({0, 5, 0});
    m->SetEnabled(true);
    Frames(5);
    EXPECT_FALSE(m->HasAgent());
    EXPECT_FALSE(m->isOnNavMesh());
}

TEST_F(EnemyTest, KnockbackPushesTheEnemyAlongTheStrip) {
    FlatGround();
    auto b = Make({}, nullptr, [](Enemy& e) { e.MaxSpeed = e.BoundedSpeed = 0.0f; });  // only the push moves it
    Frames(1);
    b.enemy->Aggression();
    Frames(2);
    ASSERT_TRUE(b.mediator->isOnNavMesh());
    const glm::vec3 before = b.root->GetTransform().Position();
    // The bind direction is +z, so the knockback must show in z while x stays put.
    b.enemy->Bound({0, 0, 1});
    Seconds(0.2f);
    const glm::vec3 after = b.root->GetTransform().Position();
    EXPECT_GT(after.z - before.z, 0.2f);
    EXPECT_NEAR(after.x, before.x, 0.05f);
}

// Tape can still bind the boss in mid-air: that neither starts a second leap nor brings a boss
// killed in the air back to its feet.
TEST_F(BossTest, BindsInMidAirNeitherLeapAgainNorReviveIt) {
    auto b = MakeBoss(/*maxBounds*/ 4, /*boundsToRun*/ 1, /*points*/ 2);
    int completes = 0;
    auto c = b.enemy->OnRunAwayComplete.Subscribe([&] { ++completes; });
    Frames(1);
    b.enemy->Bound({0, 0, 1});
    ASSERT_TRUE(b.enemy->RunAwayInProcess());
    b.enemy->Bound({0, 0, 1});  // a run bind as well, but it is already leaping
    Seconds(1.5f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(b.enemy->CurRunAwayNum(), 1);

    // This is the third bind; the one in mid-air was counted although it started no leap. That
    // makes the next bind the fourth and last.
    b.enemy->Bound({0, 0, 1});  // off to the second point
    ASSERT_TRUE(b.enemy->RunAwayInProcess());
    b.enemy->Bound({0, 0, 1});  // the fourth bind kills it in the air
    EXPECT_TRUE(b.enemy->IsKilled());
    // The wait is longer than a leap takes. A landing that still ran to its end would have set the
    // boss back to idle by now.
    Seconds(1.5f);
    EXPECT_TRUE(b.enemy->IsKilled());
    EXPECT_FALSE(b.enemy->RunAwayInProcess());
}
