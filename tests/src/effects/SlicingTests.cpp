// The authoring aids: a surface slice's outline and line around a box and its "Solve first!"
// failure; the moving average; a cutting plane's points on single triangles, whichever corner is
// alone, and with the cutting object turned upside down.
#include <gtest/gtest.h>

#include <stdexcept>

#include <glm/gtc/quaternion.hpp>

#include "core/kernel/GameServices.h"
#include "effects/DrawIntersections.h"
#include "effects/SurfaceSlice.h"
#include "engine/core/App.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace {

class SliceTest : public ::testing::Test {
protected:
    // The app member is built before this body runs, so the services start with an App already in
    // place. Window and sound are switched off, which lets the tests run on a machine with
    // neither.
    SliceTest() {
        Kernel::GameServicesConfig services;
        services.window = false;
        services.sound = false;
        Kernel::GameServices::Start(services);
    }
    engine::App app;
};

TEST_F(SliceTest, ARingAroundABoxFindsItsOutlineAndALineAlongIt) {
    auto* box = app.CreateObject("Pillar");
    box->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
    auto* obj = app.CreateObject("Slice");
    // Turning by -90 degrees about X takes local Z (0,0,1) to world (0,1,0), so the local XY plane
    // comes to lie in world XZ. That is why each surface point is later expected at y = 0.
    obj->GetTransform().SetRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));  // the ring lies flat
    auto* slice = obj->AddComponent<SurfaceSlice>();
    // The pillar is 2 wide around the origin, so its faces sit at x and z = -1 and 1. A best hit
    // point at z = -5 is nearest the face at z = -1, and the line has to settle there.
    slice->BestHitPoint = {0, 0, -5};
    slice->LineLength = 3.0f;
    app.RunFrames(2);

    // Asking for a line position before Solve is an error the caller sees, not a zero vector.
    EXPECT_THROW(slice->GetLinePosition(0.5f), std::logic_error);
    slice->Solve();
    ASSERT_TRUE(slice->Solved());
    ASSERT_TRUE(slice->LineFound());
    EXPECT_EQ(slice->SurfacePoints().size(), 51u) << "50 rays and the first repeated, every one hits";
    for (const glm::vec3& p : slice->SurfacePoints()) {
        EXPECT_NEAR(p.y, 0.0f, 1e-3f);
        // The larger of |x| and |z| measures distance against a square outline: it is 1 anywhere
        // on a side of the box, corners included, where a plain radius would grow to about 1.41.
        // Above 1 therefore means outside the box.
        float out = std::max(std::abs(p.x), std::abs(p.z));
        EXPECT_GT(out, 1.0f);
        EXPECT_LT(out, 1.0f + 0.2f + 0.2f + 1e-3f) << "on the box, pushed out by the bias";
    }
    // The ends are compared exactly, so 0 and 1 have to return the stored first and last points
    // without interpolation error.
    EXPECT_EQ(slice->GetLinePosition(0.0f), slice->LinePoints().front());
    EXPECT_EQ(slice->GetLinePosition(1.0f), slice->LinePoints().back());
    EXPECT_LT(slice->GetLinePosition(0.5f).z, -1.0f) << "the line runs along the face nearest the best hit point";
    for (engine::Collider* c : slice->HitColliders()) EXPECT_EQ(c->GetName(), "Pillar");
    // Plain auto takes copies, so the second Solve is compared with values kept from the first
    // one, not with itself.
    auto line = slice->LinePoints();
    auto colliders = slice->HitColliders();
    slice->Solve();
    EXPECT_EQ(slice->LinePoints(), line) << "solving again gives the same line";
    EXPECT_EQ(slice->HitColliders(), colliders);
}

TEST_F(SliceTest, ARingThatHitsNothingStaysUnsolved) {
    auto* slice = app.CreateObject("Slice")->AddComponent<SurfaceSlice>();
    app.Frame();
    // With no collider in the scene Solve returns normally and reports the miss only through
    // Solved, so callers have to check it before they read the line.
    slice->Solve();
    EXPECT_FALSE(slice->Solved());
    // A try block is used instead of EXPECT_THROW because the text of the message is checked too.
    try {
        slice->GetLinePosition(0.0f);
        ADD_FAILURE() << "an unsolved slice has no line";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Solve first!");
    }
}

TEST(NoiseReductionTest, EachPointBecomesTheMeanOfItsWindowWithEarlierPointsAlreadySmoothed) {
    std::vector<glm::vec3> pts = {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {9, 0, 0}};
    // With a window of 1 each point is averaged with the one before it, in place. The second
    // becomes (0 + 3) / 2 = 1.5, the third (1.5 + 6) / 2 = 3.75 and the fourth (3.75 + 9) / 2 =
    // 6.375. Averaging from untouched input would give 4.5 and 7.5 for the last two. The first
    // point has no predecessor and stays.
    SurfaceSlice::NoiseReduction(pts, 1);
    EXPECT_FLOAT_EQ(pts[0].x, 0.0f);
    EXPECT_FLOAT_EQ(pts[1].x, 1.5f);
    EXPECT_FLOAT_EQ(pts[2].x, 3.75f);
    EXPECT_FLOAT_EQ(pts[3].x, 6.375f);
}

TEST_F(SliceTest, ACutTriangleGivesTwoPointsWhicheverCornerIsAloneAndNoneWhenItIsWhole) {
    // The cutting plane is y = 0 and each cut edge runs between y = -1 and y = 1, so it is crossed
    // halfway, at x = 0.5 or -0.5. The points are listed in the order the edges are walked, which
    // is why the signs swap when C is alone.
    struct Case {
        glm::vec3 a, b, c;
        std::vector<glm::vec3> points;
    } cases[] = {
        {{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {{0.5f, 0, 0}, {-0.5f, 0, 0}}},   // A alone: A→B, A→C
        {{1, 1, 0}, {0, -1, 0}, {-1, 1, 0}, {{0.5f, 0, 0}, {-0.5f, 0, 0}}},   // B alone: A→B, B→C
        {{1, 1, 0}, {-1, 1, 0}, {0, -1, 0}, {{-0.5f, 0, 0}, {0.5f, 0, 0}}},   // C alone: B→C, C→A
        {{1, 1, 0}, {-1, 1, 0}, {0, 2, 0}, {}},                               // wholly above
    };
    for (bool flipped : {false, true}) {
        for (const Case& c : cases) {
            auto mesh = std::make_shared<engine::Mesh>();
            mesh->SetVertices(std::vector<glm::vec3>{c.a, c.b, c.c});
            mesh->SetTriangles(std::vector<uint32_t>{0, 1, 2});
            auto* target = app.CreateObject("Target");
            target->AddComponent<engine::MeshFilter>()->Mesh = mesh;
            auto* cutter = app.CreateObject("Cutter");
            // Upside down, the plane's normal points down and is flipped back up.
            if (flipped) cutter->GetTransform().SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(1, 0, 0)));
            auto* cut = cutter->AddComponent<DrawIntersections>();
            cut->SetTarget(target);
            cut->UpdatePlane();
            // The normal has to point up for both orientations; otherwise the sides of the plane
            // would swap between the two passes.
            EXPECT_GT(cut->_plane.normal.y, 0.99f);
            // The count is asserted first because the loop below indexes by the expected size. For
            // the whole triangle it checks that no points come out.
            ASSERT_EQ(cut->_pointsAlongPlane.size(), c.points.size());
            for (size_t i = 0; i < c.points.size(); ++i) {
                EXPECT_NEAR(cut->_pointsAlongPlane[i].x, c.points[i].x, 1e-5f) << i << (flipped ? " flipped" : "");
                EXPECT_NEAR(cut->_pointsAlongPlane[i].y, 0.0f, 1e-5f);
            }
        }
    }
}

TEST_F(SliceTest, ThePlaneIsTakenIntoTheTargetsOwnSpace) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::vector<glm::vec3>{{0, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    mesh->SetTriangles(std::vector<uint32_t>{0, 1, 2});
    auto* target = app.CreateObject("Target");
    target->GetTransform().SetPosition({0, 5, 0});
    target->AddComponent<engine::MeshFilter>()->Mesh = mesh;
    auto* cutter = app.CreateObject("Cutter");
    // In world space the cutter is at y = 5.5; less the target's 5 that is y = 0.5 in the mesh's
    // own space. Used unconverted, a plane at 5.5 would miss a triangle that spans only -1 to 1.
    cutter->GetTransform().SetPosition({0, 5.5f, 0});
    auto* cut = cutter->AddComponent<DrawIntersections>();
    cut->SetTarget(target);
    cut->UpdatePlane();
    ASSERT_EQ(cut->_pointsAlongPlane.size(), 2u);
    EXPECT_NEAR(cut->_pointsAlongPlane[0].y, 0.5f, 1e-5f) << "local to the target, half a unit above its origin";
    // The edge from (0,-1) to (1,1) reaches y = 0.5 after 1.5 of its 2 units of height, a fraction
    // of 0.75, which gives x = 0.75.
    EXPECT_NEAR(cut->_pointsAlongPlane[0].x, 0.75f, 1e-5f);
}

}  // namespace
