/*
 * Drives ParticleSystem components by hand and checks particle counts, positions and the billboard
 * mesh built from them. Each test makes its own App and takes its systems from MakeSystem, stopped
 * and without a rate, so particles come only from the bursts, rate or Emit calls that the test
 * sets. Particle time advances by the steps given to Simulate, which lets the expected counts be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {
// Stop with both flags set also clears the living particles, so a test starts from zero; with the
// rate at 0, Play adds nothing beyond the bursts.
ParticleSystem* MakeSystem(App& app, glm::vec3 pos = glm::vec3(0)) {
    SceneObject* o = app.CreateObject("Fx");
    o->GetTransform().SetPosition(pos);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->Stop(true, true);  // it started on creation (play on awake)
    ps->RateOverTime = 0;
    return ps;
}
}  // namespace

TEST(Particles, BurstsRatesAndLifetimes) {
    App app;
    ParticleSystem* ps = MakeSystem(app);
    ps->Duration = 1.0f;
    ps->Bursts = {{0.0f, 30, 30}, {0.5f, 10, 10}};
    ps->RateOverTime = 20;
    ps->StartLifetime = {2, 2};
    EXPECT_FALSE(ps->IsPlaying());
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->ParticleCount(), 32);  // burst + 0.1 s of rate
    // Time goes from 0.1 to 0.6 s: 0.5 s at 20 per second gives 10, and the burst at 0.5 s gives
    // 10 more.
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 32 + 10 + 10);
    ps->Simulate(0.5f);  // the cycle ends: not looping, so it stops emitting
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    const int count = ps->ParticleCount();
    // At 1.6 s even the first burst is younger than its 2 s lifetime, so an unchanged count proves
    // that emission has ended.
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->ParticleCount(), count);
    ps->Simulate(2.0f);  // everyone's life is over
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    // MaxParticles caps a burst.
    ps->MaxParticles = 5;
    // Emit works on a system that is no longer playing, but the cap still holds: 50 asked for, 5
    // made.
    ps->Emit(50);
    EXPECT_EQ(ps->ParticleCount(), 5);
    ps->Stop(true, true);
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST(Particles, LoopingRepeatsBurstsAndGravityPulls) {
    App app;
    ParticleSystem* ps = MakeSystem(app, {0, 10, 0});
    ps->Looping = true;
    ps->Duration = 0.5f;
    ps->Bursts = {{0.1f, 4, 4}};
    ps->StartLifetime = {10, 10};
    ps->StartSpeed = {0, 0};
    ps->GravityModifier = 1.0f;
    ps->Play();
    // 20 steps of 0.05 s make 1 s, so the burst fires at 0.1 s and 0.6 s: 4 + 4 = 8, all kept by
    // the 10 s lifetime.
    for (int i = 0; i < 20; ++i) ps->Simulate(0.05f);  // two cycles
    EXPECT_EQ(ps->ParticleCount(), 8);
    for (auto& p : ps->Particles()) {
        EXPECT_LT(p.position.y, 10.0f);
        EXPECT_LT(p.velocity.y, 0.0f);
    }
}

TEST(Particles, SimulationSpaceAndStopAction) {
    App app;
    ParticleSystem* world = MakeSystem(app, {5, 0, 0});
    world->Shape = ParticleShape::Point;
    world->StartSpeed = {0, 0};
    world->StartLifetime = {0.3f, 0.3f};
    world->StopAction = ParticleStopAction::Destroy;
    world->Emit(3);
    for (auto& p : world->Particles()) EXPECT_EQ(p.position, glm::vec3(5, 0, 0));
    world->GetTransform().SetPosition({0, 0, 0});  // world-space particles stay behind
    world->Simulate(0.1f);
    for (auto& p : world->Particles()) EXPECT_EQ(p.position, glm::vec3(5, 0, 0));
    ParticleSystem* local = MakeSystem(app, {5, 0, 0});
    local->SimulationSpace = ParticleSpace::Local;
    local->Shape = ParticleShape::Point;
    local->StartSpeed = {0, 0};
    local->Emit(1);
    // Local particles are stored relative to their object, so the origin is expected although the
    // object stands at x = 5.
    EXPECT_EQ(local->Particles()[0].position, glm::vec3(0));
    Ref<SceneObject> owner = world->GetSceneObject();
    // The age reaches 0.6 s, past the 0.3 s lifetime, so the system is empty before the frame
    // runs.
    world->Simulate(0.5f);
    app.Frame();
    EXPECT_FALSE(owner);  // destroyed once finished and empty
}

TEST(Particles, EmitsFromTheSurfaceOfAMeshRenderer) {
    App app;
    SceneObject* strip = app.CreateObject("Strip");
    strip->GetTransform().SetPosition({0, 3, 0});
    strip->GetTransform().SetLocalScale({4, 1, 1});
    strip->AddComponent<MeshFilter>()->Mesh = MeshPrimitives::Quad();
    auto* mr = strip->AddComponent<MeshRenderer>();
    ParticleSystem* ps = MakeSystem(app, {10, 0, 0});
    // The system itself stands at x = 10, so the ranges below hold only if the renderer's
    // transform places the particles: x within 2 of 0 (width 4), y within 0.5 of 3.
    ps->SetShapeMeshRenderer(mr);
    ps->StartSpeed = {0, 0};
    ps->Emit(100);
    ASSERT_EQ(ps->ParticleCount(), 100);
    for (auto& p : ps->Particles()) {
        EXPECT_NEAR(p.position.z, 0.0f, 1e-4f);
        EXPECT_NEAR(p.position.y, 3.0f, 0.5001f);
        EXPECT_NEAR(p.position.x, 0.0f, 2.0001f);
    }
}

TEST(Particles, BillboardsFaceTheCameraAndFadeOverLife) {
    App app;
    ParticleSystem* ps = MakeSystem(app);
    ps->Shape = ParticleShape::Point;
    ps->StartSpeed = {0, 0};
    ps->StartSize = {2, 2};
    ps->StartLifetime = {1, 1};
    ps->StartColor = ps->StartColor2 = {1, 0, 0, 1};
    ps->ColorOverLifetimeEnd = {1, 1, 1, 0};
    ps->SizeOverLifetimeEnd = 0.0f;
    ps->Emit(1);
    // Half of the 1 s life: size 2 shrinking to 0 is now 1, so corners lie 0.5 from the centre,
    // and alpha is halfway from 1 to 0.
    ps->Simulate(0.5f);
    Mesh* m = ps->BuildMesh({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    ASSERT_TRUE(m);
    ASSERT_EQ(m->VertexCount(), 4u);
    EXPECT_EQ(m->Triangles(0).size(), 6u);
    for (auto& v : m->Vertices()) {
        EXPECT_NEAR(v.z, 0.0f, 1e-5f);
        EXPECT_NEAR(std::abs(v.x), 0.5f, 1e-4f);  // half size at half life
    }
    EXPECT_NEAR(m->Colors()[0].a, 0.5f, 1e-4f);
    EXPECT_NEAR(m->Colors()[0].r, 1.0f, 1e-4f);
}
