/*
 * Checks the debug line view through the list of lines from the last frame and through the mesh
 * built from them. Each change of a switch is followed by a step, since the lines are read only
 * after a frame has run. One test counts the colours of the physics lines, the other feeds in a
 * line from a separate source while physics drawing stays off.
 */
#include "PhysicsFixture.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace phystest {

class DebugDrawTest : public PhysicsTest {
protected:
    // The switch is static and outlives the test. Resetting it in the destructor also covers a
    // test that an ASSERT ends early.
    ~DebugDrawTest() override { PhysicsDebugDraw::SetEnabled(false); }
    static int WithColour(glm::vec4 c) {
        int n = 0;
        for (auto& l : PhysicsDebugDraw::LastLines())
            if (glm::length(l.color - c) < 1e-3f) ++n;
        return n;
    }
};

TEST_F(DebugDrawTest, TheSwitchShowsCollidersJointsAndContactsInTheirColoursAndHidesThemAgain) {
    SceneObject* cam = app.CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 5, -10});
    cam->AddComponent<Camera>();
    Ground(0.0f);
    SceneObject* crate = Box("Crate", {0, 0.5f, 0});
    Box("Lift", {3, 0.5f, 0}, glm::vec3(1), 1, true);
    StaticBox("Zone", {-3, 1, 0}, glm::vec3(1), true);
    SceneObject* lamp = Box("Lamp", {0, 3, 3});
    lamp->AddComponent<FixedJoint>();  // to the world
    Steps(5);
    EXPECT_TRUE(PhysicsDebugDraw::LastLines().empty());
    EXPECT_EQ(app.FindObjectByName("PhysicsDebugDraw"), nullptr);  // off costs nothing

    PhysicsDebugDraw::SetEnabled(true);
    Steps(1);
    // A box outline has 12 edges, hence 12 lines per box and 24 for crate and lamp together. The
    // checks use "at least", so extra lines of the same colour do no harm.
    EXPECT_GE(WithColour({0.2f, 0.9f, 0.2f, 1}), 12);   // the ground's box
    EXPECT_GE(WithColour({0.2f, 0.9f, 0.9f, 1}), 24);   // two dynamic boxes
    EXPECT_GE(WithColour({0.95f, 0.85f, 0.1f, 1}), 12); // the kinematic lift
    EXPECT_GE(WithColour({0.9f, 0.2f, 0.9f, 1}), 12);   // the trigger
    EXPECT_GT(WithColour({1, 0, 0, 1}), 0);             // the lamp's weld
    EXPECT_GE(WithColour({1, 1, 1, 1}), 2);             // crate and lift resting on the ground
    // Cyan lines sit where the crate is.
    bool nearCrate = false;
    // A corner of a unit box is sqrt(0.75), about 0.87, from its centre, so 0.9 takes in the
    // crate's own lines. The lamp shares the colour but is more than 3 m away.
    for (auto& l : PhysicsDebugDraw::LastLines())
        if (glm::length(l.color - glm::vec4(0.2f, 0.9f, 0.9f, 1)) < 1e-3f && glm::length(l.a - Pos(crate)) < 0.9f) nearCrate = true;
    EXPECT_TRUE(nearCrate);

    SceneObject* view = app.FindObjectByName("PhysicsDebugDraw");
    ASSERT_NE(view, nullptr);
    auto mesh = view->GetComponent<MeshRenderer>()->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // Every line becomes a quad of 4 vertices and two triangles, so 12 lines make 48 vertices and
    // 72 indices.
    EXPECT_EQ(mesh->VertexCount(), PhysicsDebugDraw::LastLines().size() * 4);
    EXPECT_EQ(mesh->IndexCount(), PhysicsDebugDraw::LastLines().size() * 6);

    PhysicsDebugDraw::SetEnabled(false);
    Steps(1);
    EXPECT_TRUE(PhysicsDebugDraw::LastLines().empty());
    // Switching off deactivates the view object and does not destroy it, so the pointer found
    // earlier can still be used here.
    EXPECT_FALSE(view->ActiveSelf());
}

TEST_F(DebugDrawTest, OtherFacilitiesAddTheirLinesToTheSameView) {
    bool on = true;
    // The first callback tells whether the source is on and is asked again in later frames, so
    // changing `on` takes effect at the next step.
    PhysicsDebugDraw::AddSource("test", [&] { return on; }, [](std::vector<DebugLine>& out) { out.push_back({{0, 0, 0}, {1, 0, 0}, {0, 0, 1, 1}}); });
    PhysicsDebugDraw::Ensure();
    Steps(1);
    EXPECT_EQ(PhysicsDebugDraw::LastLines().size(), 1u);  // physics itself is off
    on = false;
    Steps(1);
    EXPECT_TRUE(PhysicsDebugDraw::LastLines().empty());
    // The earlier callback refers to the local `on`, which dies with this test, while the
    // registration is static. The replacement captures nothing, so later frames can still call it.
    PhysicsDebugDraw::AddSource("test", [] { return false; }, [](std::vector<DebugLine>&) {});  // replaces, does not pile up
}

}  // namespace phystest
