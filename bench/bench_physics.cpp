// Cost of the rigid-body world in a busy stage: 8 ragdolls of 11 jointed bodies, 60 loose props
// and a static level. One fixed step (median, with allocations per step) and swept-sphere queries
// like the tape's, 10 000 at a time, alone and inside a query region.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "engine/core/App.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace engine;

// Times the rigid-body world on one repeatable stage. Stage builds the level, ragdolls and props
// in its constructor, and Track records a pose for each body, which Reset later writes back.
// BM_FixedStep times single steps by hand, while the two query benchmarks step the stage 40 times
// and then stop, so repeated passes query the same bodies. Seeded generators keep props and rays
// alike from run to run.
struct Pose {
    Rigidbody* body;
    glm::vec3 position;
    glm::quat rotation;
};

// The poses list holds 148 plain pointers to bodies on app's objects: 8 ragdolls of 11 and 60
// props. Level pieces have no Rigidbody, so Reset does not touch them.
class Stage {
public:
    Stage() {
        world = PhysicsWorld::Get();
        Level();
        for (int i = 0; i < 8; ++i) Ragdoll({-24.0f + 6.5f * i, 0.25f, (i % 2) ? 3.0f : -3.0f});
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(-28.0f, 28.0f), z(-8.0f, 8.0f), y(0.5f, 3.0f), s(0.2f, 0.6f);
        for (int i = 0; i < 60; ++i) {
            SceneObject* o = app.CreateObject("Prop");
            o->GetTransform().SetPosition({x(rng), y(rng), z(rng)});
            o->GetTransform().SetRotation(Math::Euler(0.0f, 37.0f * i, 11.0f * i));
            // Gives 20 spheres, 20 boxes and 20 capsules. They take one, three and no draws from
            // the generator, so changing a shape shifts the values of the props after it. For a
            // sphere s is the diameter.
            if (i % 3 == 0) o->AddComponent<SphereCollider>()->SetRadius(s(rng) * 0.5f);
            else if (i % 3 == 1) o->AddComponent<BoxCollider>()->SetSize({s(rng), s(rng), s(rng)});
            else {
                auto* c = o->AddComponent<CapsuleCollider>();
                c->SetRadius(0.15f);
                c->SetHeight(0.7f);
            }
            Track(o->AddComponent<Rigidbody>());
        }
        world->SyncTransforms();
    }

    // Everything back where it started, still, so each measured stretch sees the same motion.
    void Reset() {
        for (auto& p : poses) {
            p.body->SetPosition(p.position);
            p.body->SetRotation(p.rotation);
            p.body->SetVelocity(glm::vec3(0.0f));
            p.body->SetAngularVelocity(glm::vec3(0.0f));
            // Bodies that fell asleep since the last reset must take part in the next stretch too.
            p.body->WakeUp();
        }
    }
    // Drives the physics world directly instead of through app.Frame, which keeps the rest of the
    // frame's work out of the timing.
    void Step() {
        world->FixedStep(0.02f);
        world->AfterFixedStep();
    }

    App app;
    PhysicsWorld* world = nullptr;
    std::vector<Pose> poses;

private:
    void Track(Rigidbody* rb) {
        poses.push_back({rb, rb->GetTransform().Position(), rb->GetTransform().Rotation()});
    }
    SceneObject* Static(glm::vec3 pos, glm::vec3 size, float yaw = 0.0f) {
        SceneObject* o = app.CreateObject("Level");
        o->GetTransform().SetPosition(pos);
        o->GetTransform().SetRotation(Math::Euler(0.0f, yaw, 0.0f));
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    void Level() {
        // The floor's top lies at y = 0: centre -0.5 plus half of 1. The walls are centred half
        // their thickness outside its edge, so their inner faces stand exactly on it.
        Static({0, -0.5f, 0}, {60, 1, 20});
        Static({0, 1.5f, 10.25f}, {60, 3, 0.5f});
        Static({0, 1.5f, -10.25f}, {60, 3, 0.5f});
        Static({30.25f, 1.5f, 0}, {0.5f, 3, 20});
        Static({-30.25f, 1.5f, 0}, {0.5f, 3, 20});
        for (int i = 0; i < 6; ++i) Static({-25.0f + 10.0f * i, 0.6f, (i % 2) ? -6.0f : 6.0f}, {2, 1.2f, 1.5f}, 20.0f * i);
        // A ramp of level mesh.
        SceneObject* ramp = app.CreateObject("Ramp");
        // Rises from y = 0 at z = -8 to 1.5 at z = -4. Both triangles are wound so that the
        // right-hand rule gives a normal along (0, 16, -6), upwards; swapping two indices would
        // flip one.
        ramp->AddComponent<MeshCollider>()->SetMesh({{-2, 0, -8}, {2, 0, -8}, {2, 1.5f, -4}, {-2, 1.5f, -4}}, {0, 2, 1, 0, 3, 2});
    }
    // The meaning of size depends on shape: for 0 it is the box size, for 1 only x counts, as the
    // radius, and otherwise x is the capsule's radius, y its height and z its direction index.
    Rigidbody* Limb(Transform* parent, const char* name, glm::vec3 pos, int shape, glm::vec3 size, float mass) {
        SceneObject* o = app.CreateObject(name, parent);
        o->GetTransform().SetPosition(pos);
        if (shape == 0) o->AddComponent<BoxCollider>()->SetSize(size);
        else if (shape == 1) o->AddComponent<SphereCollider>()->SetRadius(size.x);
        else {
            auto* c = o->AddComponent<CapsuleCollider>();
            c->SetRadius(size.x);
            c->SetHeight(size.y);
            c->SetDirection(static_cast<int>(size.z));
        }
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        Track(rb);
        return rb;
    }
    // The joint sits on the child, with the anchor in the child's own frame. A shin centred at
    // 0.28 with anchor 0.21 is held at 0.49, the thigh's lower end (0.7 - 0.21).
    template <class J> J* Join(Rigidbody* child, Rigidbody* parent, glm::vec3 anchor) {
        auto* j = child->GetSceneObject()->AddComponent<J>();
        j->SetAnchor(anchor);
        j->SetConnectedBody(parent);
        return j;
    }
    void Ragdoll(glm::vec3 at) {
        SceneObject* root = app.CreateObject("Enemy");
        root->GetTransform().SetPosition(at);
        Transform* t = &root->GetTransform();
        // Limb sets world positions, so offsets have to be added to the root's position here.
        auto p = [&](float x, float y, float z) { return at + glm::vec3(x, y, z); };
        Rigidbody* pelvis = Limb(t, "Pelvis", p(0, 1.0f, 0), 0, {0.32f, 0.2f, 0.2f}, 10);
        Rigidbody* chest = Limb(t, "Chest", p(0, 1.35f, 0), 0, {0.36f, 0.4f, 0.22f}, 12);
        Rigidbody* head = Limb(t, "Head", p(0, 1.7f, 0), 1, {0.12f, 0, 0}, 4);
        Join<CharacterJoint>(chest, pelvis, {0, -0.2f, 0});
        Join<CharacterJoint>(head, chest, {0, -0.14f, 0});
        // Mirrors x for the second side. Each pass adds four bodies and four joints; with the
        // three trunk bodies and their two joints that makes 11 and 10.
        for (int side = -1; side <= 1; side += 2) {
            const float s = static_cast<float>(side);
            Rigidbody* upper = Limb(t, "UpperArm", p(0.36f * s, 1.48f, 0), 2, {0.06f, 0.32f, 0}, 2);
            Rigidbody* fore = Limb(t, "ForeArm", p(0.66f * s, 1.48f, 0), 2, {0.05f, 0.3f, 0}, 1.5f);
            upper->GetTransform().SetRotation(Math::Euler(0, 0, 90));
            fore->GetTransform().SetRotation(Math::Euler(0, 0, 90));
            Join<CharacterJoint>(upper, chest, {0, 0.16f * s, 0});
            Join<HingeJoint>(fore, upper, {0, 0.15f * s, 0})->SetAxis({0, 0, 1});
            Rigidbody* thigh = Limb(t, "Thigh", p(0.1f * s, 0.7f, 0), 2, {0.08f, 0.42f, 1}, 6);
            Rigidbody* shin = Limb(t, "Shin", p(0.1f * s, 0.28f, 0), 2, {0.07f, 0.42f, 1}, 4);
            Join<CharacterJoint>(thigh, pelvis, {0, 0.2f, 0});
            Join<HingeJoint>(shin, thigh, {0, 0.21f, 0});
        }
    }
};

void BM_FixedStep(benchmark::State& state) {
    Stage stage;
    std::vector<double> samples;
    // Once these 65536 places are full, later steps are left out of the percentiles but still
    // count towards time and allocations.
    samples.reserve(1 << 16);
    long allocs = 0;
    int step = 0;
    for (auto _ : state) {
        // Every three seconds the stage starts over: ragdolls collapse and props tumble again
        // instead of the measurement running on a stage asleep.
        if (step++ % 150 == 0) stage.Reset();
        // Opened after Reset and read before the sample is stored, so neither adds to the count.
        benchalloc::Scope count;
        auto t0 = std::chrono::steady_clock::now();
        stage.Step();
        auto t1 = std::chrono::steady_clock::now();
        allocs += count.Count();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        if (samples.size() < samples.capacity()) samples.push_back(s);
    }
    // The ranks below need sorted samples: of 1000, the median is entry 500 and the 90th
    // percentile entry 900.
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples.empty() ? 0.0 : samples[samples.size() / 2] * 1e3;
    state.counters["p90_ms"] = samples.empty() ? 0.0 : samples[samples.size() * 9 / 10] * 1e3;
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["bodies"] = static_cast<double>(stage.world->BodyCount());
    state.counters["joints"] = static_cast<double>(stage.world->JointCount());
}
BENCHMARK(BM_FixedStep)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

// Rays are drawn before the timed loop and the stage is not stepped inside it, so each iteration
// repeats the same casts and only their cost is timed.
void BM_SphereCasts(benchmark::State& state) {
    Stage stage;
    for (int i = 0; i < 40; ++i) stage.Step();  // mid-tumble: bodies spread over the stage
    constexpr int kCasts = 10000;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-29.0f, 29.0f), y(0.1f, 2.5f), z(-9.5f, 9.5f), d(-1.0f, 1.0f);
    std::vector<glm::vec3> origins(kCasts), dirs(kCasts);
    for (int i = 0; i < kCasts; ++i) {
        origins[i] = {x(rng), y(rng), z(rng)};
        glm::vec3 v(d(rng), d(rng), d(rng));
        // A vector of length 0.001 or less is too short to normalise reliably, so the z axis
        // stands in.
        dirs[i] = glm::length(v) > 1e-3f ? glm::normalize(v) : glm::vec3(0, 0, 1);
    }
    long hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        for (int i = 0; i < kCasts; ++i)
            if (Physics::SphereCast(origins[i], 0.2f, dirs[i], hit, 0.6f)) ++hits;
        benchmark::DoNotOptimize(hits);
    }
    // Casts per second, inverted to seconds per cast: 100 iterations taking 0.5 s in all are a
    // million casts of 0.5 microseconds.
    state.counters["per_cast"] = benchmark::Counter(static_cast<double>(kCasts) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hit_ratio"] = static_cast<double>(hits) / (static_cast<double>(kCasts) * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SphereCasts)->Unit(benchmark::kMillisecond);

// The tape's pattern: a region gathered once around a strip (here 12 x 3 x 8 m over two ragdolls and
// the props near them), then many short sweeps and sphere checks inside it.
void BM_QueriesInARegion(benchmark::State& state) {
    Stage stage;
    for (int i = 0; i < 40; ++i) stage.Step();
    constexpr int kQueries = 10000;
    const glm::vec3 lo(-26.0f, 0.0f, -4.0f), hi(-14.0f, 3.0f, 4.0f);
    std::mt19937 rng(13);
    // Origins keep 1 m from the region's sides in x and z. The longest reach is 0.4, for the
    // sphere check, so no query leaves the region sideways.
    std::uniform_real_distribution<float> x(lo.x + 1, hi.x - 1), y(0.2f, 2.0f), z(lo.z + 1, hi.z - 1), d(-1.0f, 1.0f);
    std::vector<glm::vec3> origins(kQueries), dirs(kQueries);
    for (int i = 0; i < kQueries; ++i) {
        origins[i] = {x(rng), y(rng), z(rng)};
        glm::vec3 v(d(rng), d(rng), d(rng));
        dirs[i] = glm::length(v) > 1e-3f ? glm::normalize(v) : glm::vec3(0, 0, 1);
    }
    PhysicsWorld* world = PhysicsWorld::Get();
    long hits = 0;
    for (auto _ : state) {
        // Gathering is inside the timed loop, so its cost is spread over the 20 000 queries of a
        // pass.
        world->BeginQueryRegion(lo, hi);
        RaycastHit hit;
        for (int i = 0; i < kQueries; ++i) {
            if (Physics::SphereCast(origins[i], 0.05f, dirs[i], hit, 0.3f)) ++hits;
            if (Physics::CheckSphere(origins[i], 0.4f)) ++hits;
        }
        world->EndQueryRegion();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["per_query"] = benchmark::Counter(2.0 * kQueries * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueriesInARegion)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
