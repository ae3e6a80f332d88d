/*
 * Takes whole tape strips through sizing, throwing, sticking, freezing and removal against boxes
 * in a fake world, and checks what each stage reports. The fixture gives every test its own app,
 * world, haptics recorder and game model, and its throw helper builds, sizes and launches a strip
 * along +z. Tests then step 0.02 s frames by hand, so a time limit is checked by counting frames
 * on both sides of it. Listeners, subscriptions and a fake enemy record the strip's calls, and an
 * engine::Ref that turns false shows that the strip is gone.
 */
#include <gtest/gtest.h>

#include "TapeTestUtil.h"
#include "core/kernel/HyperCore.h"
#include "core/kernel/Services.h"
#include "core/kernel/Singleton.h"
#include "core/models/GameModel.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/physics/Joint.h"
#include "engine/render/MeshRenderer.h"

using namespace tapetest;

namespace {

// Keeps the pulses in order, so a test can check both how many were played and which came last.
struct FakeHaptics : Kernel::IHaptics {
    std::vector<Kernel::HapticTypes> played;
    void Initialize() override {}
    void Play(Kernel::HapticTypes t) override { played.push_back(t); }
};

// Records the tape's calls on a listener of a touched prop.
struct PropListener : engine::Component, ITapeAttachListener {
    int attached = 0;
    // Overwritten by each report, so they describe the latest one, while attached counts them all.
    size_t lastAll = 0, lastJust = 0;
    std::vector<TapeRigidbody*> connectedTo;
    void OnTapeConnected(TapeRigidbody* other, Tape*) override { connectedTo.push_back(other); }
    void OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>& just, Tape*) override {
        ++attached;
        lastAll = all.size();
        lastJust = just.size();
    }
};

class TapeTest : public ::testing::Test {
protected:
    // Reset runs before VibrationEnabled is set, so it cannot undo the setting. The model can only
    // be handed over after Init, because it is stored in the HyperCore instance.
    void SetUp() override {
        Kernel::Singleton<Kernel::HyperCore>::Init();
        Kernel::Services::SetHaptics(haptics);
        auto* core = Kernel::Singleton<Kernel::HyperCore>::Instance();
        model->Reset();
        model->VibrationEnabled = true;
        core->_gameModel = model;
    }
    // Services and HyperCore are reached through statics and outlive the fixture, so the recorder
    // is taken out and HyperCore is initialised again before the next test.
    void TearDown() override {
        Kernel::Services::SetHaptics(nullptr);
        Kernel::Singleton<Kernel::HyperCore>::Init();
    }
    // A strip thrown along +z at a wall (and whatever else the test placed) until it sticks.
    Tape* ThrowAtWalls(float width = 1.0f) {
        Tape* tape = MakeTape(app, world, skin);
        app.Frame(0.02f);
        tape->SetSize(width);
        // The strip covers 0.5 units per frame and the boxes in these tests stand at z 2, so
        // contact comes around the fourth frame after this call.
        tape->Throw({0, 0, 1});
        return tape;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.Frame(0.02f);
    }

    // Declared first and so destroyed last: objects still alive in the app go after the fixture
    // has dropped its own references to the world and the materials.
    engine::App app;
    std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
    std::shared_ptr<FakeHaptics> haptics = std::make_shared<FakeHaptics>();
    std::shared_ptr<Models::GameModel> model = std::make_shared<Models::GameModel>();
    Skin skin;
};

// Spacing is 0.2 and the maximum width 8, both set by MakeTape. Nodes along the strip are width /
// spacing + 1: 0.2 gives 2, 4.0 gives 21 and 8.0 gives 41. The pulse depends on width / 8 rounded
// to tenths, so a call that stays in the same tenth is silent.
TEST_F(TapeTest, SizingFromTheDragClampsReadinessAndPulsesPerTenth) {
    Tape* tape = MakeTape(app, world, skin);
    app.Frame(0.02f);
    std::vector<float> changes;
    auto c = tape->OnSizeChanged.Subscribe([&](float d) { changes.push_back(d); });

    tape->SetSize(0.05f);  // under half a spacing: not ready, cloth untouched
    EXPECT_FALSE(tape->ReadyToThrow());
    EXPECT_FALSE(tape->Cloth()->IsGenerated());
    EXPECT_TRUE(haptics->played.empty());  // 0.05 / 8 rounds to 0: no step

    tape->SetSize(0.15f);  // at least half a spacing: clamped up to one spacing
    EXPECT_TRUE(tape->ReadyToThrow());
    EXPECT_EQ(tape->Cloth()->SizeX(), 2);

    tape->SetSize(4.0f);
    EXPECT_EQ(tape->Cloth()->SizeX(), 21);
    EXPECT_EQ(tape->Cloth()->SizeY(), 6);  // thickness from the tuning value 1.2
    ASSERT_EQ(haptics->played.size(), 1u);
    EXPECT_EQ(haptics->played.back(), Kernel::HapticTypes::LightImpact);  // 0.5 < 0.8

    tape->SetSize(4.0f);  // same width: no pulse, a change of 0
    EXPECT_EQ(haptics->played.size(), 1u);

    tape->SetSize(20.0f);  // past the maximum: clamped, fraction exactly 1
    EXPECT_EQ(tape->Cloth()->SizeX(), 41);
    ASSERT_EQ(haptics->played.size(), 2u);
    EXPECT_EQ(haptics->played.back(), Kernel::HapticTypes::MediumImpact);
    // Clamped to 8 again, so the fraction stays at 1 and no third pulse follows.
    tape->SetSize(30.0f);
    EXPECT_EQ(haptics->played.size(), 2u);

    // Each of the six SetSize calls reports once, even when the width stays the same. The
    // differences are taken between clamped widths, so the step from 4 to 20 counts as 8 - 4 = 4.
    ASSERT_EQ(changes.size(), 6u);
    EXPECT_FLOAT_EQ(changes[0], 0.05f);
    EXPECT_FLOAT_EQ(changes[1], 0.15f);  // 0.2 (clamped) - 0.05
    EXPECT_FLOAT_EQ(changes[3], 0.0f);
    EXPECT_FLOAT_EQ(changes[4], 4.0f);
    EXPECT_FLOAT_EQ(changes[5], 0.0f);
}

// No frame is run here, so these values must already be in place when AddComponent returns. That
// is also why the parts are added by hand: MakeTape would overwrite some of the tape's fields.
TEST_F(TapeTest, CreationTakesTuningValuesAndCopiesTheMask) {
    auto* o = app.CreateObject("Tape");
    auto* cloth = o->AddComponent<TapeCloth>();
    o->AddComponent<TapeClothMesh>();
    o->AddComponent<TapeJoint>();
    auto* tape = o->AddComponent<Tape>();
    (void)tape;
    EXPECT_FLOAT_EQ(cloth->ThrowSpeed, 0.5f);
    EXPECT_FLOAT_EQ(tape->Thickness, 1.2f);
    EXPECT_EQ(cloth->CollisionMask, tape->CollisionMask);
}

TEST_F(TapeTest, ThrowDetachesOnceAndStartsTheFlight) {
    auto* player = app.CreateObject("Player");
    player->GetTransform().SetPosition({0, 1, 0});
    // The strip starts as a child of the player, so the throw has a parent to detach from. Its
    // world z must still be 5 afterwards.
    Tape* tape = MakeTape(app, world, skin, {0, 1, 5}, &player->GetTransform());
    app.Frame(0.02f);
    tape->SetSize(1.0f);
    int throws = 0;
    auto c = tape->OnThrow.Subscribe([&] { ++throws; });
    tape->Throw({0, 0, 1});
    // Must be ignored: it raises no second event, and the x check below would see the strip drift
    // sideways if this direction were taken.
    tape->Throw({1, 0, 0});
    EXPECT_EQ(throws, 1);
    EXPECT_TRUE(tape->IsThrown());
    EXPECT_TRUE(tape->IsSimulated());
    EXPECT_EQ(tape->GetTransform().Parent(), nullptr);
    EXPECT_NEAR(tape->GetTransform().Position().z, 5.0f, 1e-5f);
    glm::vec3 p = tape->Cloth()->Grid(0, 0).position;
    app.Frame(0.02f);
    EXPECT_NEAR(tape->Cloth()->Grid(0, 0).position.z - p.z, 0.5f, 1e-4f);  // along the first direction
    EXPECT_NEAR(tape->Cloth()->Grid(0, 0).position.x, p.x, 1e-5f);
}

// 95 frames are 1.9 s and 105 frames are 2.1 s, so the limit has to lie between the two.
TEST_F(TapeTest, StripThatHitsNothingIsGoneAfterItsAliveTime) {
    Tape* tape = ThrowAtWalls();
    engine::Ref<Tape> ref(tape);
    Frames(95);  // 1.9 s
    EXPECT_TRUE(ref);
    Frames(10);
    EXPECT_FALSE(ref);
}

TEST_F(TapeTest, EnemyWithSeveralLimbsInOneStepIsBoundOnceAndEveryLimbLocked) {
    // Its destructor resets the tape's lookups, which point into this object, so it has to live as
    // long as frames are being run.
    EnemyRegistry enemies;
    std::vector<TapeRigidbody*> limbs;
    FakeEnemy* enemy = enemies.Make(app, {0, 0, 2}, 2, limbs);
    // Both limbs stand at z 2, side by side, so the flight meets them in the same step and
    // OnBodyAttached fires once with two bodies.
    world->Add({0.2f, 0, 2}, {0.4f, 2, 0.2f}, limbs[0]);
    world->Add({0.8f, 0, 2}, {0.4f, 2, 0.2f}, limbs[1]);
    Tape* tape = ThrowAtWalls();
    std::vector<size_t> reported;
    auto c = tape->OnBodyAttached.Subscribe([&](const std::vector<TapeBodyRef>& b) { reported.push_back(b.size()); });
    Frames(10);
    EXPECT_EQ(enemy->bound, 1);
    EXPECT_EQ(enemy->locked.size(), 2u);
    EXPECT_EQ(enemy->attachedToFixed, 0);
    EXPECT_EQ(enemy->attachedCalls, 2);  // once per stuck body of the enemy
    EXPECT_EQ(reported, std::vector<size_t>{2});
}

TEST_F(TapeTest, PropsArePushedAndEnemiesLearnTheStripAlsoHoldsScenery) {
    EnemyRegistry enemies;
    std::vector<TapeRigidbody*> limbs;
    FakeEnemy* enemy = enemies.Make(app, {0, 0, 2}, 1, limbs);
    TapeRigidbody* prop = MakeBody(app, {0.8f, 0, 2}, "Prop");
    // MakeBody returns a kinematic body; it is made loose here so that the push can show up in its
    // velocity.
    prop->SetIsKinematic(false);
    auto* listener = prop->GetSceneObject()->AddComponent<PropListener>();
    world->Add({0.2f, 0, 2}, {0.4f, 2, 0.2f}, limbs[0]);
    world->Add({0.8f, 0, 2}, {0.4f, 2, 0.2f}, prop);
    ThrowAtWalls();
    Frames(4);
    EXPECT_EQ(enemy->bound, 1);
    EXPECT_EQ(enemy->attachedToFixed, 1);
    EXPECT_EQ(listener->attached, 1);
    // Both bodies stick in the same step, so the full list and the newly stuck list have the same
    // two entries.
    EXPECT_EQ(listener->lastAll, 2u);
    EXPECT_EQ(listener->lastJust, 2u);
    EXPECT_GT(prop->Velocity().z, 0.0f);  // pushed along the throw
    EXPECT_GT(prop->Velocity().y, 0.0f);  // and lifted
}

// No boxes are added to the world, so the strip itself touches nothing and the connection is
// reported by hand. Each side's listener is told about the body on the other side. The prop has no
// listener of its own, so its report must climb to the parent, Holder.
TEST_F(TapeTest, SpringJointsReachListenersOnBothSidesAndTheirAncestors) {
    TapeRigidbody* wall = MakeBody(app, {0, 0, 2}, "Wall");
    auto* holder = app.CreateObject("Holder");
    auto* holderListener = holder->AddComponent<PropListener>();
    TapeRigidbody* prop = MakeBody(app, {0.9f, 0, 2}, "Prop", &holder->GetTransform());
    auto* wallListener = wall->GetSceneObject()->AddComponent<PropListener>();
    Tape* tape = ThrowAtWalls();
    tape->OnBodiesConnected(wall, prop);
    ASSERT_EQ(wallListener->connectedTo.size(), 1u);
    EXPECT_EQ(wallListener->connectedTo[0], prop);
    ASSERT_EQ(holderListener->connectedTo.size(), 1u);
    EXPECT_EQ(holderListener->connectedTo[0], wall);
    holder->SetActive(false);  // inactive objects are skipped
    tape->OnBodiesConnected(wall, prop);
    EXPECT_EQ(holderListener->connectedTo.size(), 1u);
}

// One row of the freeze table. The second body's fields are read only when secondExists is true.
struct FreezeCase {
    const char* name;
    bool firstKinematic;
    bool secondExists;
    bool secondKinematic;
    const char* secondTag;
    bool freezes;
};

class TapeFreezeTest : public TapeTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(TapeFreezeTest, RestingStripFreezesOnlyOnStillScenery) {
    const FreezeCase& c = GetParam();
    // One body alone spans the whole strip; two share it.
    TapeRigidbody* a = MakeBody(app, {0.2f, 0, 2}, "A");
    a->SetIsKinematic(c.firstKinematic);
    // Without gravity even a loose body stays in place, so movement of the body is not what
    // decides the case.
    a->SetUseGravity(false);
    if (c.secondExists) world->Add({0.2f, 0, 2}, {0.4f, 2, 0.2f}, a);
    else world->Add({0.5f, 0, 2}, {2, 2, 0.2f}, a);
    if (c.secondExists) {
        TapeRigidbody* b = MakeBody(app, {0.8f, 0, 2}, "B");
        b->SetIsKinematic(c.secondKinematic);
        b->SetUseGravity(false);
        b->GetSceneObject()->SetTag(c.secondTag);
        world->Add({0.8f, 0, 2}, {0.4f, 2, 0.2f}, b);
    }
    Tape* tape = ThrowAtWalls();
    // 0.1 s is five frames. With about four frames of flight, the 30 frames below leave ample time
    // for a freeze that is allowed.
    tape->WaitToFreezeTime = 0.1f;
    Frames(30);
    EXPECT_EQ(tape->Cloth()->IsFreezed(), c.freezes) << c.name;
    EXPECT_EQ(tape->IsSimulated(), !c.freezes);
}

// A single body allows the freeze even when it is loose. With two bodies both must be kinematic,
// and the DynamicObstacle tag rules the freeze out even then.
INSTANTIATE_TEST_SUITE_P(Rules, TapeFreezeTest,
                         ::testing::Values(FreezeCase{"two kinematic walls", true, true, true, "Untagged", true},
                                           FreezeCase{"wall and loose prop", true, true, false, "Untagged", false},
                                           FreezeCase{"single loose prop", false, false, false, "", true},
                                           FreezeCase{"wall and moving platform", true, true, true, "DynamicObstacle", false}),
                         [](const auto& info) {
                             // Test names cannot contain spaces, so "two kinematic walls" becomes
                             // two_kinematic_walls.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST_F(TapeTest, StripOnAnEnemyNeverFreezes) {
    EnemyRegistry enemies;
    std::vector<TapeRigidbody*> limbs;
    enemies.Make(app, {0, 0, 2}, 1, limbs);
    world->Add({0.5f, 0, 2}, {2, 2, 0.2f}, limbs[0]);
    Tape* tape = ThrowAtWalls();
    tape->WaitToFreezeTime = 0.1f;
    Frames(40);
    // Shows that the strip has come to rest, so it is the enemy and not leftover motion that holds
    // the freeze back.
    EXPECT_EQ(tape->Cloth()->AverageSpeed(), 0.0f);
    EXPECT_FALSE(tape->FreezePending());
    EXPECT_FALSE(tape->Cloth()->IsFreezed());
}

TEST_F(TapeTest, FrozenStripFollowsItsFirstBody) {
    TapeRigidbody* wall = MakeBody(app, {0.5f, 0, 2}, "Wall");
    world->Add({0.5f, 0, 2}, {2, 2, 0.2f}, wall);
    Tape* tape = ThrowAtWalls();
    tape->WaitToFreezeTime = 0.1f;
    Frames(20);
    ASSERT_TRUE(tape->Cloth()->IsFreezed());
    glm::vec3 p = tape->GetTransform().Position();
    // The wall is moved directly, with a rise of 2 units, and one frame must be enough for the
    // frozen strip to rise by the same amount.
    wall->GetTransform().SetPosition({0.5f, 2, 2});
    app.Frame(0.02f);
    EXPECT_NEAR(tape->GetTransform().Position().y, p.y + 2.0f, 1e-4f);
}

TEST_F(TapeTest, DissolvingTwiceRunsTheEffectOnceThenTheStripIsGone) {
    TapeRigidbody* wall = MakeBody(app, {0.5f, 0, 2}, "Wall");
    world->Add({0.5f, 0, 2}, {2, 2, 0.2f}, wall);
    Tape* tape = ThrowAtWalls();
    Frames(5);
    engine::Ref<Tape> ref(tape);
    // Two separate components run the routine, as when two owners ask for the same strip to
    // dissolve.
    auto* enemyA = app.CreateObject("A")->AddComponent<PropListener>();
    auto* enemyB = app.CreateObject("B")->AddComponent<PropListener>();
    enemyA->StartRoutine(tape->PlayDestroy({0, 0, -1}));
    auto* renderer = tape->ClothMesh()->MeshRenderer();
    // Taken before the second request, so the comparison below would notice if that request
    // swapped the material again.
    auto dissolveCopy = renderer->SharedMaterials()[0];
    enemyB->StartRoutine(tape->PlayDestroy({0, 0, -1}));
    EXPECT_EQ(renderer->SharedMaterials()[0], dissolveCopy);
    EXPECT_EQ(renderer->SharedMaterials().size(), 2u);
    EXPECT_EQ(renderer->SharedMaterials()[1], dissolveCopy);
    EXPECT_EQ(dissolveCopy->ShaderName(), "Dissolve");
    EXPECT_TRUE(tape->Destroyed());
    EXPECT_FALSE(tape->Cloth()->AttachEnabled);
    for (const Node& n : tape->Cloth()->Nodes()) EXPECT_FALSE(n.isAttached);
    // The effect starts within StartRoutine, before any frame. 45 frames are 0.9 s and 55 are 1.1
    // s, so the strip must go between those times.
    Frames(45);
    EXPECT_TRUE(ref);
    Frames(10);
    EXPECT_FALSE(ref);
}

TEST_F(TapeTest, DestroyedAnchorTakesTheStripWithIt) {
    TapeRigidbody* wall = MakeBody(app, {0.5f, 0, 2}, "Wall");
    world->Add({0.5f, 0, 2}, {2, 2, 0.2f}, wall);
    Tape* tape = ThrowAtWalls();
    Frames(5);
    engine::Ref<Tape> ref(tape);
    tape->OnAttachedDestroyed(wall);
    // The list is emptied at once, but the object itself is only expected to be gone after the
    // next frame.
    EXPECT_TRUE(tape->Cloth()->AllAttachedBodies.empty());
    tape->OnAttachedDestroyed(wall);  // a second report is harmless
    app.Frame(0.02f);
    EXPECT_FALSE(ref);
}

TEST_F(TapeTest, OffScreenStripIsRemovedOnceMarked) {
    TapeRigidbody* wall = MakeBody(app, {0.5f, 0, 2}, "Wall");
    world->Add({0.5f, 0, 2}, {2, 2, 0.2f}, wall);
    Tape* tape = ThrowAtWalls();
    engine::Ref<Tape> ref(tape);
    Frames(100);  // stuck, so not lost; no camera sees it, but nobody asked for removal yet
    ASSERT_TRUE(ref);
    // The wait starts with this call: the 2 s already spent out of sight do not count. The strip
    // is still there after 0.9 s and gone by 1.1 s.
    tape->SetDestroyOnUnvisible(true);
    Frames(45);
    EXPECT_TRUE(ref);
    Frames(10);
    EXPECT_FALSE(ref);
}

TEST_F(TapeTest, TemplateInContentBuildsAWorkingStrip) {
    engine::SceneObject* o = engine::Instantiate("templates/tape/Tape.json");
    ASSERT_NE(o, nullptr);
    Tape* tape = o->GetComponent<Tape>();
    ASSERT_NE(tape, nullptr);
    ASSERT_NE(o->GetComponent<TapeCloth>(), nullptr);
    ASSERT_NE(o->GetComponent<TapeJoint>(), nullptr);
    ASSERT_NE(o->GetComponent<TapeClothMesh>(), nullptr);
    ASSERT_NE(o->GetComponent<TapeClothMesh>()->DissolveMaterial, nullptr);
    app.Frame(0.02f);
    // Far wider than the strip may be, so the width comes from the template's own maximum.
    tape->SetSize(100.0f);  // a full-screen drag gives the longest strip
    EXPECT_GE(tape->Cloth()->SizeX(), 30);
    EXPECT_TRUE(tape->ClothMesh()->IsReady());
    auto* r = tape->ClothMesh()->MeshRenderer();
    ASSERT_EQ(r->SharedMaterials().size(), 1u);
    tape->Throw({0, 0, 1});
    // The throw changes the renderer from one material to two.
    EXPECT_EQ(r->SharedMaterials().size(), 2u);
}

}  // namespace
