// The closed-form sweeps and overlap tests must answer as Bullet's own queries do: the same collider
// hit or missed, the same distance, point and normal, on every shape and pose the game uses.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsFixture.h"
#include "engine/physics/detail/WorldImpl.h"

namespace phystest {

class FastQueryTest : public PhysicsTest {
protected:
    // These members are initialised during construction, before SetUp runs, so the base
    // constructor must already have set `world`.
    physics_detail::WorldImpl& impl = world->Impl();
    // A second name for the fixture's world, needed where a test declares a local variable called
    // `world`.
    PhysicsWorld* world_ = world;

    static glm::quat Turn(float degX, float degY, float degZ) {
        return glm::quat(glm::radians(glm::vec3(degX, degY, degZ)));
    }
    // No test in this group steps the app, so queries have to see new objects and their poses
    // without a frame in between. A null body flag leaves the object without a Rigidbody;
    // otherwise the body is kinematic.
    SceneObject* Place(const std::string& name, glm::vec3 pos, glm::quat rot, bool body) {
        SceneObject* o = app.CreateObject(name);
        o->GetTransform().SetPosition(pos);
        o->GetTransform().SetRotation(rot);
        if (body) o->AddComponent<Rigidbody>()->SetIsKinematic(true);
        return o;
    }

    // Sweeps from a ring of origins around `target` toward points scattered about it, fast and
    // Bullet side by side. Returns how many of them hit.
    int CompareSweeps(glm::vec3 target, float spread, float radius, uint32_t mask = Physics::AllLayers, bool triggers = true) {
        int hits = 0;
        // The fixed seed restarts with each call, so the ray number in a failure message leads
        // back to the same sweep.
        uint32_t seed = 12345;
        auto rnd = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly, which gives a value from -1 up to but not
            // including 1. For example, seed >> 8 equal to 2^23 gives 0.5 * 2 - 1 = 0.
            return float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f;
        };
        for (int i = 0; i < 400; ++i) {
            // The small z offset keeps normalize from getting a zero vector when all three draws
            // are 0.
            glm::vec3 from = target + glm::normalize(glm::vec3(rnd(), rnd(), rnd()) + glm::vec3(0, 0, 1e-3f)) * 3.5f;
            glm::vec3 aim = target + glm::vec3(rnd(), rnd(), rnd()) * spread;
            glm::vec3 dir = glm::normalize(aim - from);
            // The length runs from 2 to 5 while the origin is 3.5 from the target, so some sweeps
            // end short of the shape and others go past it.
            float dist = 2.0f + 3.0f * (rnd() * 0.5f + 0.5f);
            RaycastHit fast, ref;
            bool f = impl.SphereCast(from, radius, dir, fast, dist, mask, triggers);
            bool b = impl.SphereCastBullet(from, radius, dir, ref, dist, mask, triggers);
            // Colliders are compared only when both sides report a hit, because `f` equals `b`
            // once the first test has failed.
            if (f != b || (f && fast.collider.Get() != ref.collider.Get())) {
                // Only a sweep that grazes a surface within Bullet's tolerance may disagree: a
                // slightly larger and a slightly smaller sphere then see different things.
                RaycastHit big, small;
                bool fb = impl.SphereCast(from, radius + 2e-3f, dir, big, dist, mask, triggers);
                bool fs = impl.SphereCast(from, radius - 2e-3f, dir, small, dist, mask, triggers);
                // If both radii give the same answer, the sweep was not a graze and the
                // disagreement is a real error.
                EXPECT_TRUE(fb != fs || (fb && big.collider.Get() != small.collider.Get()))
                    << "ray " << i << " fast " << f << " bullet " << b;
                // An accepted graze is neither counted as a hit nor compared further, since the
                // two results may describe different surfaces.
                continue;
            }
            if (!f) continue;
            ++hits;
            EXPECT_EQ(fast.rigidbody.Get(), ref.rigidbody.Get()) << "ray " << i;
            // Bullet's time of impact stops up to 1e-3 short of contact, measured along the normal;
            // the closed form is exact, so the two agree to that gap.
            const float along = std::fabs(glm::dot(dir, ref.normal));
            // Scaling by `along` turns a gap along the sweep into one along the normal. At 60
            // degrees from the normal `along` is 0.5, so a 1e-3 gap shows up as 2e-3 in distance
            // and comes back to 1e-3 here.
            EXPECT_LT(std::fabs(fast.distance - ref.distance) * along, 1.1e-3f) << "ray " << i;
            // The contact point shifts with the distance, so the distance gap is added to the 2 mm
            // allowance.
            EXPECT_LT(glm::length(fast.point - ref.point), std::fabs(fast.distance - ref.distance) + 2e-3f) << "ray " << i;
            // A dot product of 0.995 allows the normals to differ by about 5.7 degrees.
            EXPECT_GT(glm::dot(fast.normal, ref.normal), 0.995f) << "ray " << i;
        }
        return hits;
    }
    // Overlap tests on a grid of centres around `target`, fast and Bullet side by side.
    void CompareOverlaps(glm::vec3 target, float extent, float radius, uint32_t mask = Physics::AllLayers, bool triggers = true) {
        int mismatches = 0, inside = 0;
        for (int x = -6; x <= 6; ++x)
            for (int y = -6; y <= 6; ++y)
                for (int z = -6; z <= 6; ++z) {
                    // The grid has 13 steps per axis, 2197 centres in all. The uneven offset moves
                    // them off the target's planes of symmetry, where exact ties would be likely.
                    glm::vec3 p = target + glm::vec3(x, y, z) * (extent / 6.0f) + glm::vec3(0.013f, 0.007f, -0.011f);
                    bool f = impl.AnyOverlap(p, radius, mask, triggers);
                    bool b = impl.Overlap(p, radius, nullptr, mask, triggers, true) > 0;
                    inside += b;
                    if (f != b) {
                        // A disagreement is allowed only right on the surface.
                        bool nearSurface = impl.AnyOverlap(p, radius + 0.02f, mask, triggers) &&
                                           !impl.AnyOverlap(p, std::max(1e-3f, radius - 0.02f), mask, triggers);
                        // Near the surface means that a sphere 2 cm larger overlaps and one 2 cm
                        // smaller does not. The lower limit of 1e-3 keeps the smaller radius
                        // positive.
                        if (!nearSurface) ++mismatches;
                    }
                }
        EXPECT_EQ(mismatches, 0);
        // Some centres must overlap according to Bullet, or agreement would only mean that the
        // whole grid missed.
        EXPECT_GT(inside, 0);
    }
};

TEST_F(FastQueryTest, SweepsAndOverlapsMatchBulletOnEveryCommonShapeAndPose) {
    struct Case {
        const char* what;
        int kind;  // 0 box, 1 sphere, 2 capsule
        glm::vec3 size;  // box: extents; sphere: radius in x; capsule: radius, height, direction
        glm::quat rot;
        bool body;
        float queryRadius;
    };
    // The last capsule has height 0.5, less than twice its radius of 0.3, so no straight middle
    // part remains between the end caps.
    const Case cases[] = {
        {"axis-aligned crate", 0, {1, 1, 1}, Turn(0, 0, 0), true, 0.2f},
        {"turned flat slab", 0, {3, 0.3f, 1.5f}, Turn(20, 35, -10), false, 0.2f},
        {"thin turned board with a small margin", 0, {0.2f, 2, 1}, Turn(0, 60, 45), true, 0.05f},
        {"ball", 1, {0.6f, 0, 0}, Turn(0, 0, 0), true, 0.2f},
        {"standing limb", 2, {0.18f, 0.5f, 1}, Turn(0, 0, 0), true, 0.2f},
        {"lying limb along x", 2, {0.1f, 0.9f, 0}, Turn(0, 30, 0), true, 0.2f},
        {"tilted limb along z", 2, {0.25f, 1.2f, 2}, Turn(40, 10, 70), false, 0.3f},
        {"capsule that is only its ends", 2, {0.3f, 0.5f, 1}, Turn(10, 0, 0), true, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Away from the origin, so a query that dropped the object's position would not match.
        const glm::vec3 at(2, 3, -1);
        SceneObject* o = Place(c.what, at, c.rot, c.body);
        if (c.kind == 0) o->AddComponent<BoxCollider>()->SetSize(c.size);
        if (c.kind == 1) o->AddComponent<SphereCollider>()->SetRadius(c.size.x);
        if (c.kind == 2) {
            auto* cap = o->AddComponent<CapsuleCollider>();
            cap->SetRadius(c.size.x);
            cap->SetHeight(c.size.y);
            // The direction travels in a float field: 0 is x, 1 is y and 2 is z.
            cap->SetDirection(int(c.size.z));
        }
        // Requires more than 15 hits out of 400 sweeps, so the comparison cannot pass on misses
        // alone.
        EXPECT_GT(CompareSweeps(at, 1.2f, c.queryRadius), 15);
        CompareOverlaps(at, 1.6f, c.queryRadius);
        // Every case uses the same spot and no frame runs in between, so the object has to go at
        // once or the next case would overlap it.
        app.DestroyImmediate(o);
    }
}

TEST_F(FastQueryTest, CompoundChildrenAnswerByTheirOwnLayersAndMeshesFallBackToBullet) {
    // The root carries only the body. Torso and arm add colliders without bodies of their own, so
    // they form one compound with a layer per child.
    SceneObject* root = Place("Figure", {0, 1, 0}, Turn(0, 25, 0), true);
    SceneObject* torso = app.CreateObject("Torso", &root->GetTransform());
    torso->GetTransform().SetLocalPosition({0, 0.5f, 0});
    torso->AddComponent<BoxCollider>()->SetSize({0.6f, 0.8f, 0.3f});
    SceneObject* arm = app.CreateObject("Arm", &root->GetTransform());
    arm->SetLayer(6);
    arm->GetTransform().SetLocalPosition({0.5f, 0.4f, 0});
    arm->GetTransform().SetLocalRotation(Turn(0, 0, 30));
    auto* cap = arm->AddComponent<CapsuleCollider>();
    cap->SetRadius(0.1f);
    cap->SetHeight(0.7f);
    SceneObject* hull = Place("Rock", {0, 1, 3}, Turn(10, 20, 30), false);
    auto* mesh = hull->AddComponent<MeshCollider>();
    mesh->SetConvex(true);
    // Four corners and four triangles, a tetrahedron that is none of the closed-form shapes.
    mesh->SetMesh({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.6f}, {0, 0.8f, 0}}, {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0});

    EXPECT_GT(CompareSweeps({0.2f, 1.5f, 0}, 0.8f, 0.15f), 40);
    // The mask drops layer 6 and with it the arm, so fewer hits are expected than in the sweep
    // above.
    EXPECT_GT(CompareSweeps({0.2f, 1.5f, 0}, 0.8f, 0.15f, ~(1u << 6)), 20);
    EXPECT_GT(CompareSweeps({0, 1.3f, 3}, 0.6f, 0.15f), 40);
    CompareOverlaps({0.2f, 1.5f, 0}, 1.0f, 0.15f);
    CompareOverlaps({0.2f, 1.5f, 0}, 1.0f, 0.15f, ~(1u << 6));
    CompareOverlaps({0, 1.3f, 3}, 1.0f, 0.15f);

    // The arm's own layer left out of the mask: a sweep straight at it passes through to the wall.
    StaticBox("Wall", {0, 1.4f, -3}, {3, 3, 0.5f});
    RaycastHit hit;
    const glm::vec3 armCentre = arm->GetTransform().Position();
    ASSERT_TRUE(Physics::SphereCast(armCentre + glm::vec3(0, 0, 2), 0.05f, {0, 0, -1}, hit, 6));
    EXPECT_EQ(hit.collider->GetSceneObject(), arm);
    // The sweep starts near z = 1.79 and the wall's face is at -2.75, so contact comes after about
    // 4.49, within the length of 6. The torso reaches only to about x = 0.34, and the sphere
    // passes at x = 0.45 with radius 0.05.
    ASSERT_TRUE(Physics::SphereCast(armCentre + glm::vec3(0, 0, 2), 0.05f, {0, 0, -1}, hit, 6, ~(1u << 6)));
    EXPECT_EQ(hit.collider->GetSceneObject()->GetName(), "Wall");
}

TEST_F(FastQueryTest, StartingInsideOrTouchingIsNoHitAndTriggersFollowTheSetting) {
    StaticBox("Crate", {0, 0.5f, 0}, {1, 1, 1});
    StaticBox("Zone", {0, 0.5f, 3}, {1, 1, 1}, true);
    struct Case { const char* what; glm::vec3 from; glm::vec3 dir; bool triggers; bool expectHit; float distance; };
    // The crate's near face is at z = -0.5 and the sphere's radius is 0.2, so touching begins at z
    // = -0.7. From -2 that is a distance of 1.3. The zone begins at z = 2.5, so from 1.2 the
    // distance is 2.5 - 0.2 - 1.2 = 1.1.
    const Case cases[] = {
        {"starts inside the crate", {0, 0.5f, 0}, {0, 0, 1}, false, false, 0},
        {"starts overlapping its face", {0, 0.5f, -0.6f}, {0, 0, 1}, false, false, 0},
        {"starts touching its face", {0, 0.5f, -0.7f}, {0, 0, 1}, false, false, 0},
        {"moves away from it", {0, 0.5f, -1}, {0, 0, -1}, false, false, 0},
        {"meets its face", {0, 0.5f, -2}, {0, 0, 1}, false, true, 1.3f},
        {"trigger ignored", {0, 0.5f, 1.2f}, {0, 0, 1}, false, false, 0},
        {"trigger seen", {0, 0.5f, 1.2f}, {0, 0, 1}, true, true, 1.1f},
    };
    for (const Case& c : cases) {
        RaycastHit fast, ref;
        bool f = impl.SphereCast(c.from, 0.2f, c.dir, fast, 3, Physics::AllLayers, c.triggers);
        bool b = impl.SphereCastBullet(c.from, 0.2f, c.dir, ref, 3, Physics::AllLayers, c.triggers);
        EXPECT_EQ(f, c.expectHit) << c.what;
        EXPECT_EQ(b, c.expectHit) << c.what << " (Bullet)";
        if (f) {
            EXPECT_NEAR(fast.distance, c.distance, 1e-3f) << c.what;
        }
    }
    // The sphere reaches back to z = 3.4, just inside the zone, which ends at 3.5.
    EXPECT_TRUE(Physics::CheckSphere({0, 0.5f, 3.6f}, 0.2f, Physics::AllLayers, QueryTriggerInteraction::Collide));
    EXPECT_FALSE(Physics::CheckSphere({0, 0.5f, 3.6f}, 0.2f, Physics::AllLayers, QueryTriggerInteraction::Ignore));
    // ~1u leaves out layer 0, so even a sphere at the crate's centre finds nothing.
    EXPECT_FALSE(Physics::CheckSphere({0, 0.5f, 0}, 0.2f, ~1u));
}

TEST_F(FastQueryTest, ARegionAnswersAsTheWholeWorldAndEndsWhenBodiesChange) {
    SceneObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1, true);
    SceneObject* limb = Place("Limb", {1.5f, 1, 0}, Turn(0, 0, 20), true);
    auto* cap = limb->AddComponent<CapsuleCollider>();
    cap->SetRadius(0.2f);
    cap->SetHeight(1.0f);
    StaticBox("Far", {20, 0.5f, 0}, {1, 1, 1});
    struct Ray { glm::vec3 from, dir; float dist; };
    const Ray rays[] = {
        {{0, 0.5f, -2}, {0, 0, 1}, 3},      // the crate, inside the region
        {{1.5f, 1, -2}, {0, 0, 1}, 3},      // the limb
        {{-1, 2, 0}, {1, 0, 0}, 4},         // over both
        {{2, 0.5f, 0}, {1, 0, 0}, 20},      // reaches outside the region, to the far box
    };
    // This local hides the fixture's `world`, which is why the region calls below go through
    // `world_`.
    std::vector<std::pair<bool, std::string>> world, region;
    auto ask = [&](std::vector<std::pair<bool, std::string>>& out) {
        for (const Ray& r : rays) {
            RaycastHit hit;
            bool got = Physics::SphereCast(r.from, 0.2f, r.dir, hit, r.dist);
            // A miss stores an empty name, because there is no collider to ask.
            out.push_back({got, got ? hit.collider->GetSceneObject()->GetName() : ""});
            // Also tests an overlap 2 m along each ray. For the last ray that is x = 4, outside
            // the region, which ends at x = 3.
            out.push_back({Physics::CheckSphere(r.from + r.dir * 2.0f, 0.3f), ""});
        }
    };
    ask(world);
    world_->BeginQueryRegion({-3, -1, -3}, {3, 3, 3});
    ask(region);
    // The last sweep must still find the far box, 17.3 m along (19.5 - 0.2 - 2), although the
    // region stops long before it.
    EXPECT_EQ(world, region);
    // A body removed inside an open region is not answered from a stale list.
    app.DestroyImmediate(crate);
    RaycastHit hit;
    // The region is still open here, and the same sweep hit the crate before it was destroyed.
    EXPECT_FALSE(Physics::SphereCast({0, 0.5f, -2}, 0.2f, {0, 0, 1}, hit, 3));
    // Closes the region opened above, even though a body was removed in the meantime.
    world_->EndQueryRegion();
}

}  // namespace phystest
