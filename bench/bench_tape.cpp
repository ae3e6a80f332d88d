// Cost of one tape strip's physics step (41 columns x 7 rows, the longest strip) in a level like a
// real one: 8 ragdolls of 11 bodies, 60 loose crates, a static floor and walls. A strip flying in
// the open must cost next to nothing (the column bisection asks two overlap tests and no sweep), a
// strip wrapping a ragdoll pays for its sweeps, and forty strips resting on bodies must fit in a
// millisecond together. Beside it the same grid as a Bullet soft-body cloth against the same
// shapes, for the ratio of our step to theirs. Allocations are counted per step: only a step in
// which a node stuck may allocate (the report handed to listeners).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btDefaultSoftBodySolver.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "engine/core/App.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "tape/Tape.h"
#include "tape/TapeCloth.h"
#include "tape/TapeClothMesh.h"
#include "tape/TapeJoint.h"

namespace {

constexpr float kStep = 0.02f;
constexpr float kThrowSpeed = 0.5f;  // the tuning default: 25 units per second
const glm::vec2 kStripSize{8.0f, 1.4f};
constexpr float kSpacing = 0.2f;  // 41 x 7 nodes

// One shape of the level, kept so the Bullet cloth world can be given the very same ones.
struct Shape {
    enum Kind { Box, Capsule } kind;
    glm::vec3 pos;
    glm::vec3 size;  // box: full extents; capsule: radius, height (total), unused
};

// The level: floor and walls without bodies, ragdolls of kinematic limbs, crates that are loose
// bodies at rest.
struct Level {
    engine::App app;
    std::vector<Shape> shapes;
    std::vector<engine::Rigidbody*> crates;
    std::vector<glm::vec3> ragdollChests;

    Level() {
        engine::PhysicsWorld::Get()->SetGravity({0, -9.81f, 0});
        StaticBox({0, -0.5f, 5}, {60, 1, 80});
        StaticBox({-30, 1.5f, 5}, {1, 3, 80});
        StaticBox({30, 1.5f, 5}, {1, 3, 80});
        StaticBox({0, 1.5f, 45}, {60, 3, 1});
        for (int i = 0; i < 8; ++i) Ragdoll({-21.0f + 6.0f * float(i), 0, 20});
        for (int i = 0; i < 60; ++i) {
            const glm::vec3 p(-22.0f + 4.0f * float(i % 12), 0.5f, 28.0f + 3.0f * float(i / 12));
            auto* o = app.CreateObject("Crate");
            o->GetTransform().SetPosition(p);
            o->AddComponent<engine::Rigidbody>()->SetMass(1.0f);
            o->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
            crates.push_back(o->GetComponent<engine::Rigidbody>());
            shapes.push_back({Shape::Box, p, {1, 1, 1}});
        }
        for (int i = 0; i < 40; ++i) app.Frame(kStep);  // crates settle on the floor
    }
    void StaticBox(glm::vec3 p, glm::vec3 s) {
        auto* o = app.CreateObject("Wall");
        o->GetTransform().SetPosition(p);
        o->AddComponent<engine::BoxCollider>()->SetSize(s);
        shapes.push_back({Shape::Box, p, s});
    }
    // Eleven limbs of a standing figure: hips, belly, chest, head, two arms and two legs in two parts.
    void Ragdoll(glm::vec3 at) {
        struct Limb { glm::vec3 p; float r, h; };
        const Limb limbs[11] = {{{0, 1.0f, 0}, 0.18f, 0.5f},     {{0, 1.25f, 0}, 0.17f, 0.45f},  {{0, 1.5f, 0}, 0.2f, 0.5f},
                                {{0, 1.85f, 0}, 0.14f, 0.3f},   {{-0.35f, 1.45f, 0}, 0.07f, 0.35f}, {{-0.35f, 1.12f, 0}, 0.06f, 0.35f},
                                {{0.35f, 1.45f, 0}, 0.07f, 0.35f}, {{0.35f, 1.12f, 0}, 0.06f, 0.35f}, {{-0.12f, 0.7f, 0}, 0.09f, 0.45f},
                                {{-0.12f, 0.25f, 0}, 0.08f, 0.45f}, {{0.12f, 0.7f, 0}, 0.09f, 0.45f}};
        auto* root = app.CreateObject("Ragdoll");
        root->GetTransform().SetPosition(at);
        for (const Limb& l : limbs) {
            auto* o = app.CreateObject("Limb", &root->GetTransform());
            o->GetTransform().SetLocalPosition(l.p);
            auto* rb = o->AddComponent<engine::Rigidbody>();
            rb->SetIsKinematic(true);
            auto* c = o->AddComponent<engine::CapsuleCollider>();
            c->SetRadius(l.r);
            c->SetHeight(l.h);
            shapes.push_back({Shape::Capsule, at + l.p, {l.r, l.h, 0}});
        }
        ragdollChests.push_back(at + glm::vec3(0, 1.35f, 0));
    }

    // A thrown strip: its left end at `origin`, running along +x, flying along `dir`.
    TapeCloth* Strip(glm::vec3 origin, glm::vec3 dir) {
        auto* o = app.CreateObject("Tape");
        o->GetTransform().SetPosition(origin);
        auto* cloth = o->AddComponent<TapeCloth>();
        cloth->ThrowSpeed = kThrowSpeed;
        cloth->Generate(kStripSize, kSpacing);
        cloth->Throw(dir);
        return cloth;
    }
    void Drop(TapeCloth* cloth) { app.DestroyImmediate(cloth->GetSceneObject()); }
};

// Allocations of the steps in which no node stuck, and of those in which one did.
struct AllocTally {
    long quietAllocs = 0, stickAllocs = 0, stickSteps = 0, steps = 0;
    void Step(TapeCloth* cloth) {
        const size_t before = cloth->AttachedNodes.size();
        long n;
        {
            benchalloc::Scope count;
            cloth->Step();
            n = count.Count();
        }
        ++steps;
        if (cloth->AttachedNodes.size() != before) {
            ++stickSteps;
            stickAllocs += n;
        } else {
            quietAllocs += n;
        }
    }
    void Report(benchmark::State& state) const {
        state.counters["allocs_quiet_steps"] = double(quietAllocs);
        state.counters["stick_steps"] = double(stickSteps);
        state.counters["allocs_per_stick_step"] = stickSteps ? double(stickAllocs) / double(stickSteps) : 0.0;
    }
};

using Clock = std::chrono::steady_clock;

// A strip flying the length of the level high over the ragdolls and crates.
void BM_ClothStepInFlight(benchmark::State& state) {
    Level level;
    TapeCloth* cloth = nullptr;
    int stepsLeft = 0;
    AllocTally tally;
    int64_t sweeps = 0, overlaps = 0;
    for (auto _ : state) {
        if (stepsLeft == 0) {
            state.PauseTiming();
            if (cloth) level.Drop(cloth);
            cloth = level.Strip({-4, 6, -30}, {0, 0, 1});
            stepsLeft = 140;
            state.ResumeTiming();
        }
        cloth->ResetStats();
        tally.Step(cloth);
        sweeps += cloth->Stats().sweeps;
        overlaps += cloth->Stats().overlaps;
        --stepsLeft;
    }
    if (cloth && (cloth->SizeX() != 41 || cloth->SizeY() != 7)) state.SkipWithError("the strip is not 41 x 7");
    tally.Report(state);
    state.counters["sweeps_per_step"] = double(sweeps) / double(tally.steps);
    state.counters["overlaps_per_step"] = double(overlaps) / double(tally.steps);
}
BENCHMARK(BM_ClothStepInFlight)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The steps right after a strip meets a ragdoll's chest: sweeps near the limbs, new contacts and
// the constraints waking up. Timed per step over the 30 steps that follow the first contact.
void BM_ClothStepWrappingRagdoll(benchmark::State& state) {
    Level level;
    constexpr int kWrapSteps = 30;
    AllocTally tally;
    int ragdoll = 0;
    for (auto _ : state) {
        const glm::vec3 chest = level.ragdollChests[size_t(ragdoll++ % 8)];
        TapeCloth* cloth = level.Strip(chest + glm::vec3(-4.0f, 0, -3.0f), {0, 0, 1});
        for (int i = 0; i < 40 && cloth->AttachedNodes.empty(); ++i) cloth->Step();
        cloth->ResetStats();
        auto t0 = Clock::now();
        for (int i = 0; i < kWrapSteps; ++i) tally.Step(cloth);
        auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() / kWrapSteps);
        state.counters["sweeps_per_step"] = double(cloth->Stats().sweeps) / kWrapSteps;
        state.counters["overlaps_per_step"] = double(cloth->Stats().overlaps) / kWrapSteps;
        if (cloth->AttachedNodes.empty()) state.SkipWithError("the strip missed the ragdoll");
        state.counters["stuck_nodes"] = double(cloth->AttachedNodes.size());
        state.counters["bodies"] = double(cloth->AllAttachedBodies.size());
        level.Drop(cloth);
    }
    tally.Report(state);
}
BENCHMARK(BM_ClothStepWrappingRagdoll)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Forty strips that hit crates and ragdolls and have come to rest on them (not frozen: frozen
// strips cost nothing), stepped together.
void BM_FortyStripsAtRest(benchmark::State& state) {
    Level level;
    std::vector<TapeCloth*> strips;
    for (int i = 0; i < 40; ++i) {
        if (i < 32) {
            engine::Rigidbody* crate = level.crates[size_t(i)];
            const glm::vec3 c = crate->GetTransform().Position();
            strips.push_back(level.Strip(c + glm::vec3(-4.0f, 0.1f, -2.5f), {0, 0, 1}));
        } else {
            strips.push_back(level.Strip(level.ragdollChests[size_t(i - 32)] + glm::vec3(-4.0f, 0, -2.5f), {0, 0, 1}));
        }
    }
    for (int i = 0; i < 200; ++i)
        for (TapeCloth* s : strips) s->Step();
    long stuck = 0;
    for (TapeCloth* s : strips) stuck += long(s->AttachedNodes.size());
    AllocTally tally;
    for (TapeCloth* s : strips) s->ResetStats();
    for (auto _ : state)
        for (TapeCloth* s : strips) tally.Step(s);
    tally.Report(state);
    int64_t sweeps = 0, overlaps = 0;
    for (TapeCloth* s : strips) {
        sweeps += s->Stats().sweeps;
        overlaps += s->Stats().overlaps;
    }
    state.counters["sweeps_per_step"] = double(sweeps) / double(state.iterations());
    state.counters["overlaps_per_step"] = double(overlaps) / double(state.iterations());
    state.counters["stuck_nodes_of_11480"] = double(stuck);
    float speed = 0.0f;
    for (TapeCloth* s : strips) speed = std::max(speed, s->AverageSpeed());
    state.counters["max_avg_speed"] = speed;
}
BENCHMARK(BM_FortyStripsAtRest)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Re-posing a strip's mesh from its nodes, as every frame does until the strip freezes.
void BM_MeshRepose(benchmark::State& state) {
    Level level;
    TapeCloth* cloth = level.Strip({-4, 6, -30}, {0, 0, 1});
    auto* mesh = cloth->GetSceneObject()->AddComponent<TapeClothMesh>();
    mesh->Generate();
    cloth->Step();
    mesh->Repose();  // the first re-pose after a rebuild sizes the mesh's arrays once
    long allocs = 0;
    for (auto _ : state) {
        cloth->Step();
        benchalloc::Scope count;
        mesh->Repose();
        allocs += count.Count();
    }
    state.counters["allocs_per_repose"] = double(allocs) / double(state.iterations());
}
BENCHMARK(BM_MeshRepose)->Unit(benchmark::kMicrosecond);

// A whole strip as the game makes one (cloth, mesh, joints, controller), pulled out over forty
// frames to the longest width, thrown at a ragdoll and left to wrap and bind it, with the
// allocations of every frame counted at the C allocator. The frame that makes the strip may
// allocate; a frame that adds a joint to a body allocates the joint component itself (the
// engine makes components on the heap); every other frame must not.
void BM_StripLifeFrameAllocations(benchmark::State& state) {
    Level level;
    auto front = std::make_shared<engine::Material>("Tape"), back = std::make_shared<engine::Material>("Tape");
    auto overlay = std::make_shared<engine::Material>("Tape");
    long dragAllocs = 0, dragFrames = 0, throwAllocs = 0, throws = 0, flightAllocs = 0, flightFrames = 0;
    long jointAllocs = 0, jointFrames = 0, joints = 0;
    int ragdoll = 0;
    for (auto _ : state) {
        const glm::vec3 chest = level.ragdollChests[size_t(ragdoll++ % 8)];
        auto* o = level.app.CreateObject("Tape");
        o->GetTransform().SetPosition(chest + glm::vec3(-4.0f, 0, -3.0f));
        o->AddComponent<TapeCloth>();
        o->AddComponent<TapeClothMesh>();
        auto* joint = o->AddComponent<TapeJoint>();
        auto* tape = o->AddComponent<Tape>();
        tape->DefaultOverlayMaterial = overlay;
        tape->DefaultSkinMaterial = front;
        tape->DefaultSkinBackMaterial = back;
        level.app.Frame(kStep);  // the strip is made
        auto frame = [&](long& allocs, long& frames) {
            const size_t before = joint->SpringJoints().size() + joint->FixedJoints().size();
            long n;
            {
                benchalloc::Scope count;
                level.app.Frame(kStep);
                n = count.Count();
            }
            const size_t made = joint->SpringJoints().size() + joint->FixedJoints().size() - before;
            if (made) {
                jointAllocs += n;
                ++jointFrames;
                joints += long(made);
            } else {
                allocs += n;
                ++frames;
            }
        };
        for (int i = 1; i <= 40; ++i) {
            tape->SetSize(8.0f * float(i) / 40.0f);
            frame(dragAllocs, dragFrames);
        }
        {
            benchalloc::Scope count;
            tape->Throw({0, 0, 1});
            throwAllocs += count.Count();
            ++throws;
        }
        for (int i = 0; i < 60; ++i) frame(flightAllocs, flightFrames);
        if (tape->Cloth()->AttachedNodes.empty()) state.SkipWithError("the strip missed the ragdoll");
        level.Drop(tape->Cloth());
        level.app.Frame(kStep);
    }
    state.counters["allocs_per_drag_frame"] = double(dragAllocs) / double(std::max(1L, dragFrames));
    state.counters["allocs_per_throw"] = double(throwAllocs) / double(std::max(1L, throws));
    state.counters["allocs_per_flight_frame"] = double(flightAllocs) / double(std::max(1L, flightFrames));
    state.counters["joints_per_strip"] = double(joints) / double(std::max(1L, throws));
    state.counters["allocs_per_joint"] = double(jointAllocs) / double(std::max(1L, joints));
}
BENCHMARK(BM_StripLifeFrameAllocations)->Iterations(40)->Unit(benchmark::kMillisecond);

// ---- the same grid as a Bullet soft body ----------------------------------------------------

btVector3 Bt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }

struct BulletClothWorld {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDefaultSoftBodySolver softSolver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &config, &softSolver};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    btSoftBody* cloth = nullptr;

    explicit BulletClothWorld(const std::vector<Shape>& level) {
        world.setGravity(btVector3(0, 0, 0));
        world.getWorldInfo().m_gravity = btVector3(0, 0, 0);
        world.getWorldInfo().m_sparsesdf.Initialize();
        for (const Shape& s : level) {
            if (s.kind == Shape::Box) shapes.push_back(std::make_unique<btBoxShape>(Bt(s.size * 0.5f)));
            else shapes.push_back(std::make_unique<btCapsuleShape>(s.size.x, std::max(0.0f, s.size.y - 2.0f * s.size.x)));
            btTransform t;
            t.setIdentity();
            t.setOrigin(Bt(s.pos));
            motions.push_back(std::make_unique<btDefaultMotionState>(t));
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, motions.back().get(), shapes.back().get());
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
        }
    }
    ~BulletClothWorld() {
        Remove();
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    // The same 41 x 7 grid with diagonals, flying along +z at the strip's speed.
    void Throw(glm::vec3 leftEnd) {
        Remove();
        const glm::vec3 a = leftEnd + glm::vec3(0, -0.6f, 0), b = leftEnd + glm::vec3(8.0f, -0.6f, 0);
        const glm::vec3 c = leftEnd + glm::vec3(0, 0.6f, 0), d = leftEnd + glm::vec3(8.0f, 0.6f, 0);
        cloth = btSoftBodyHelpers::CreatePatch(world.getWorldInfo(), Bt(a), Bt(b), Bt(c), Bt(d), 41, 7, 0, true);
        cloth->m_cfg.piterations = 2;
        cloth->m_cfg.kDP = 0.0f;
        cloth->m_cfg.collisions = btSoftBody::fCollision::SDF_RS;
        cloth->setTotalMass(1.0f);
        cloth->setVelocity(btVector3(0, 0, kThrowSpeed / kStep));
        world.addSoftBody(cloth);
    }
    void Remove() {
        if (!cloth) return;
        world.removeSoftBody(cloth);
        delete cloth;
        cloth = nullptr;
    }
};

void BM_BulletSoftClothInFlight(benchmark::State& state) {
    Level level;
    BulletClothWorld bullet(level.shapes);
    int stepsLeft = 0;
    for (auto _ : state) {
        if (stepsLeft == 0) {
            state.PauseTiming();
            bullet.Throw({-4, 6, -30});
            stepsLeft = 140;
            state.ResumeTiming();
        }
        bullet.world.stepSimulation(kStep, 0, kStep);
        --stepsLeft;
    }
    state.counters["nodes"] = double(bullet.cloth->m_nodes.size());
}
BENCHMARK(BM_BulletSoftClothInFlight)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BulletSoftClothWrappingRagdoll(benchmark::State& state) {
    Level level;
    BulletClothWorld bullet(level.shapes);
    int ragdoll = 0;
    for (auto _ : state) {
        const glm::vec3 chest = level.ragdollChests[size_t(ragdoll++ % 8)];
        bullet.Throw(chest + glm::vec3(-4.0f, 0, -3.0f));
        // Up to the moment the strip's front reaches the chest, as for ours.
        for (int i = 0; i < 5; ++i) bullet.world.stepSimulation(kStep, 0, kStep);
        auto t0 = Clock::now();
        for (int i = 0; i < 30; ++i) bullet.world.stepSimulation(kStep, 0, kStep);
        auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() / 30);
    }
}
BENCHMARK(BM_BulletSoftClothWrappingRagdoll)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Our step time over Bullet's for the same grid, in flight and while wrapping a ragdoll, each the
// median of per-step times measured back to back in the same level (below 1: ours is faster).
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_RatioOursOverBullet(benchmark::State& state) {
    Level level;
    BulletClothWorld bullet(level.shapes);
    std::vector<double> oursFlight, theirsFlight, oursWrap, theirsWrap;
    // Nodes more than a metre past the ragdoll's chest once the wrap steps are over: a cloth that
    // caught the ragdoll has few, one that passed through it has most.
    double oursPast = 0, theirsPast = 0, oursCount = 0, theirsCount = 0;
    auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
    int round = 0;
    for (auto _ : state) {
        const glm::vec3 chest = level.ragdollChests[size_t(round++ % 8)];
        TapeCloth* cloth = level.Strip({-4, 6, -30}, {0, 0, 1});
        auto t0 = Clock::now();
        for (int i = 0; i < 50; ++i) cloth->Step();
        oursFlight.push_back(seconds(t0, Clock::now()) / 50);
        level.Drop(cloth);
        bullet.Throw({-4, 6, -30});
        t0 = Clock::now();
        for (int i = 0; i < 50; ++i) bullet.world.stepSimulation(kStep, 0, kStep);
        theirsFlight.push_back(seconds(t0, Clock::now()) / 50);

        cloth = level.Strip(chest + glm::vec3(-4.0f, 0, -3.0f), {0, 0, 1});
        for (int i = 0; i < 40 && cloth->AttachedNodes.empty(); ++i) cloth->Step();
        t0 = Clock::now();
        for (int i = 0; i < 30; ++i) cloth->Step();
        oursWrap.push_back(seconds(t0, Clock::now()) / 30);
        for (const Node& n : cloth->Nodes()) oursPast += n.position.z > chest.z + 1.0f ? 1 : 0;
        oursCount += double(cloth->Nodes().size());
        level.Drop(cloth);
        bullet.Throw(chest + glm::vec3(-4.0f, 0, -3.0f));
        for (int i = 0; i < 5; ++i) bullet.world.stepSimulation(kStep, 0, kStep);
        t0 = Clock::now();
        for (int i = 0; i < 30; ++i) bullet.world.stepSimulation(kStep, 0, kStep);
        theirsWrap.push_back(seconds(t0, Clock::now()) / 30);
        for (int i = 0; i < bullet.cloth->m_nodes.size(); ++i) theirsPast += bullet.cloth->m_nodes[i].m_x.z() > chest.z + 1.0f ? 1 : 0;
        theirsCount += double(bullet.cloth->m_nodes.size());
    }
    state.counters["ours_share_past_ragdoll"] = oursPast / oursCount;
    state.counters["bullet_share_past_ragdoll"] = theirsPast / theirsCount;
    state.counters["ours_flight_us"] = Median(oursFlight) * 1e6;
    state.counters["bullet_flight_us"] = Median(theirsFlight) * 1e6;
    state.counters["ratio_flight"] = Median(oursFlight) / Median(theirsFlight);
    state.counters["ours_wrap_us"] = Median(oursWrap) * 1e6;
    state.counters["bullet_wrap_us"] = Median(theirsWrap) * 1e6;
    state.counters["ratio_wrap"] = Median(oursWrap) / Median(theirsWrap);
}
BENCHMARK(BM_RatioOursOverBullet)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
