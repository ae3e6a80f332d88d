/*
 * Feeds the physics world values it can't simulate, such as zero mass, flat boxes, NaN positions
 * and unknown layer names, and checks that the error names the culprit while everything else goes
 * on. Objects are made with Box, spoiled through their own setters and then stepped, and the
 * outcome is read from the captured log and from IsSimulated. The settings case starts its own
 * App, because physics.json takes effect while the App is being constructed.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Layers.h"
#include "../core/ContentDir.h"

namespace phystest {

TEST_F(PhysicsTest, BadBodiesAreLeftOutWithAnErrorNamingThemAndTheWorldKeepsStepping) {
    struct Case { const char* name; std::function<void(SceneObject*)> spoil; const char* message; };
    std::vector<Case> cases = {
        {"ZeroMass", [](SceneObject* o) { o->GetComponent<Rigidbody>()->SetMass(0); }, "mass must be positive"},
        {"NegativeMass", [](SceneObject* o) { o->GetComponent<Rigidbody>()->SetMass(-2); }, "mass must be positive"},
        {"FlatBox", [](SceneObject* o) { o->GetComponent<BoxCollider>()->SetSize({1, 0, 1}); }, "size must be positive"},
        {"LostInNaN", [](SceneObject* o) { o->GetTransform().SetPosition({NAN, 0, 0}); }, "not a number"},
        {"SelfJoint", [](SceneObject* o) { o->AddComponent<FixedJoint>()->SetConnectedBody(o->GetComponent<Rigidbody>()); },
         "cannot connect a body to itself"},
    };
    // A sound body that falls beside all the bad ones; its height at the end shows whether the
    // world kept stepping.
    SceneObject* good = Box("Good", {0, 10, 0});
    for (auto& c : cases) {
        LogCapture log;
        SceneObject* o = Box(c.name, {5, 10, 0});
        // The object is spoiled before its first step, so the world never sees it in a valid
        // state.
        c.spoil(o);
        Steps(2);
        bool found = false;
        for (auto& l : log.Lines())
            if (l.level == LogLevel::Error && l.text.find(c.name) != std::string::npos && l.text.find(c.message) != std::string::npos) found = true;
        EXPECT_TRUE(found) << c.name;
        // With the joint to itself only the joint is left out. In the other cases the fault may
        // rest with the body, the collider or the position, so it is enough that one of the three
        // is marked as bad.
        if (std::string(c.name) == "SelfJoint") EXPECT_FALSE(o->GetComponent<FixedJoint>()->IsSimulated());
        else EXPECT_FALSE(o->GetComponent<Rigidbody>()->IsSimulated() && o->GetComponent<BoxCollider>()->Problem().empty() &&
                          std::isfinite(Pos(o).x)) << c.name;
        // Removed before the next case, which puts its box at the same place.
        app.Destroy(o);
        Steps(1);
    }
    // Five cases of 2 + 1 steps make 15 steps of 0.02 s, a drop of 9.81 * 0.0004 * 120 = 0.47 m,
    // so the box should be near 9.53.
    EXPECT_LT(Pos(good).y, 9.6f);  // fell freely all along
    // A flat box under a body is dropped from the body, which still falls.
    SceneObject* flat = Box("Flat", {10, 10, 0});
    flat->GetComponent<BoxCollider>()->SetSize({0, 1, 1});
    Steps(5);
    EXPECT_TRUE(flat->GetComponent<Rigidbody>()->IsSimulated());
    EXPECT_LT(Pos(flat).y, 10.0f);
    // A body whose position becomes NaN later is taken out, and rejoins once it is sane again.
    SceneObject* lost = Box("Wanderer", {20, 10, 0});
    // Two good steps first, so that the body is already simulated when its position goes bad.
    Steps(2);
    {
        LogCapture log;
        // Infinity has to be caught as well as NaN, and the same body must recover once it gets a
        // finite position.
        lost->GetTransform().SetPosition({0, INFINITY, 0});
        Steps(1);
        EXPECT_TRUE(log.Contains("Wanderer", LogLevel::Error));
        EXPECT_FALSE(lost->GetComponent<Rigidbody>()->IsSimulated());
    }
    lost->GetTransform().SetPosition({20, 10, 0});
    Steps(3);
    EXPECT_TRUE(lost->GetComponent<Rigidbody>()->IsSimulated());
}

TEST_F(PhysicsTest, BadForcesAreIgnoredWithAnError) {
    auto* rb = Box("Crate", {0, 0, 0})->GetComponent<Rigidbody>();
    LogCapture log;
    rb->AddForce({NAN, 0, 0}, ForceMode::Impulse);
    rb->SetVelocity({0, INFINITY, 0});
    EXPECT_TRUE(log.Contains("Crate", LogLevel::Error));
    Steps(1);
    // A single NaN taken into the velocity would spread to the position with the next step, so
    // finite values here mean that neither call got through.
    EXPECT_TRUE(std::isfinite(rb->Velocity().x) && std::isfinite(rb->Velocity().y));
}

TEST_F(PhysicsTest, IgnoredLayerPairsPassThroughEachOther) {
    Ground(0.0f, {40, 1, 40}, 8);
    SceneObject* ghost = Box("Ghost", {0, 2, 0});
    ghost->SetLayer(14);
    SceneObject* solid = Box("Solid", {3, 2, 0});
    solid->SetLayer(13);
    Physics::IgnoreLayerCollision(8, 14);
    // The pair was set as (8, 14) and is asked for as (14, 8): the order of the layers must not
    // matter.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(14, 8));
    // In 80 steps, 1.6 s, a free fall covers about 12.7 m, so the ghost ends far below the slab,
    // whose underside is at -1. The solid box on layer 13 comes to rest at half its height.
    Steps(80);
    EXPECT_LT(Pos(ghost).y, -1.0f);
    EXPECT_NEAR(Pos(solid).y, 0.5f, 0.05f);
}

TEST(PhysicsSettings, SettingsFileSetsGravityAndLayerPairsAndNamesBadFields) {
    coretest::ContentDir dir;
    dir.Write("layers.json", R"({"layers": ["Default", "", "", "", "", "", "", "", "Ground", "", "", "", "", "", "Coin"]})");
    dir.Write("physics.json", R"({"gravity": [0, -5, 0], "ignoreLayerCollisions": [["Coin", "Ground"], ["Coin", "Nowhere"]],
                                  "queriesHitTriggers": "yes"})");
    AppConfig cfg;
    cfg.contentDir = dir.Path();
    // The capture begins before the App exists, since the settings errors are logged during its
    // start, and it outlives the App so that they can be read afterwards.
    LogCapture log;
    {
        App app(cfg);
        PhysicsWorld* w = PhysicsWorld::Get();
        EXPECT_EQ(w->Gravity(), glm::vec3(0, -5, 0));
        // Ground is entry 8 and Coin entry 14 of the list. The valid pair takes effect although
        // the one after it names an unknown layer.
        EXPECT_TRUE(w->GetIgnoreLayerCollision(8, 14));
        EXPECT_FALSE(w->GetIgnoreLayerCollision(8, 8));
        // The text "yes" is not converted to a boolean; the setting stays at true and the error
        // below reports the field.
        EXPECT_TRUE(w->QueriesHitTriggers());
    }
    EXPECT_TRUE(log.Contains("physics.json: ignoreLayerCollisions[1]: unknown layer Nowhere", LogLevel::Error));
    EXPECT_TRUE(log.Contains("physics.json: queriesHitTriggers: expected a boolean", LogLevel::Error));
    // Layer names are shared by the whole process, so the ones from this file would otherwise
    // reach later cases.
    Layers::ResetDefaults();
}

}  // namespace phystest
