/*
 * Checks a camera's mapping between world and screen space, its choice as the main camera and its
 * visibility tests, against a 540 by 960 window. The fixture builds an App with one tagged camera,
 * and the tests then pose or reconfigure it. Screen points carry pixels in x and y, measured from
 * the bottom left, and depth along the view axis in z, so one vector can go to world space and
 * back. The window size is static state shared with other tests, which is why it is set before a
 * test and restored after it.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/App.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"

using namespace engine;

namespace {
struct CameraFixture : ::testing::Test {
    App app;
    // Raw pointer to a component made through app; the fixture never deletes it, and it is valid
    // only while app lives.
    Camera* cam = nullptr;
    void SetUp() override {
        Screen::SetSize(540, 960);
        SceneObject* o = app.CreateObject("Main Camera");
        o->SetTag("MainCamera");
        cam = o->AddComponent<Camera>();
    }
    // ScreenSizeChangesFollowTheWindow resizes the window, and without this reset the new size
    // would carry over into later tests.
    void TearDown() override { Screen::SetSize(540, 960); }
};
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST_F(CameraFixture, AxesFollowTheGameConventions) {
    // Unrotated at the origin: +Z is ahead (positive depth), +X is right, +Y is up on screen.
    glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 10});
    // The middle of the window is 540 / 2 = 270 and 960 / 2 = 480, and z comes back as the plain
    // depth 10, not a normalised value.
    ExpectNear(centre, {270, 480, 10});
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 10}).x, 270.0f);
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 10}).y, 480.0f);
    Ray r = cam->ScreenPointToRay(glm::vec2(270, 480));
    ExpectNear(r.direction, {0, 0, 1});
    // Rays start on the near plane, not at the camera's position.
    EXPECT_NEAR(r.origin.z, cam->NearClipPlane, 1e-4f);
}

TEST_F(CameraFixture, ScreenWorldRoundTripsForPosesAndProjections) {
    struct Case {
        glm::vec3 pos, euler;
        bool ortho;
        glm::vec4 rect;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false, {0, 0, 1, 1}},
        {{3, 5, -8}, {30, -20, 0}, false, {0, 0, 1, 1}},
        {{-2, 7, 4}, {65, 140, 10}, false, {0.25f, 0.1f, 0.5f, 0.6f}},
        {{1, 2, 3}, {10, 45, 0}, true, {0, 0, 1, 1}},
    };
    const glm::vec3 screens[] = {{0, 0, 1}, {540, 960, 25}, {123, 700, 3}, {270, 480, 10}};
    // One camera serves all the cases, so position, angles, projection and Rect are all set again
    // for each; a field left out would keep the previous case's value.
    for (const Case& c : cases) {
        cam->GetTransform().SetPosition(c.pos);
        cam->GetTransform().SetEulerAngles(c.euler);
        cam->Orthographic = c.ortho;
        cam->Rect = c.rect;
        // With the partial Rect of the third case, (0, 0) and (540, 960) lie outside the camera's
        // own area, and the mapping must still invert there.
        for (glm::vec3 s : screens) {
            SCOPED_TRACE(testing::Message() << "camera at " << c.pos.x << "," << c.pos.y << "," << c.pos.z << " screen " << s.x << "," << s.y);
            glm::vec3 w = cam->ScreenToWorldPoint(s);
            // The tolerance grows with depth, since a small angular error moves a far point
            // further: 0.002 at depth 1, 0.05 at depth 25.
            ExpectNear(cam->WorldToScreenPoint(w), s, 2e-3f * std::max(1.0f, s.z));
            // The depth is the distance along the view axis.
            EXPECT_NEAR(glm::dot(w - c.pos, cam->GetTransform().Forward()), s.z, 1e-3f);
            // The ray through the point passes through it.
            Ray r = cam->ScreenPointToRay(glm::vec2(s));
            glm::vec3 toW = w - r.origin;
            // For a unit direction the length of this cross product is the distance from the point
            // to the ray's line.
            EXPECT_NEAR(glm::length(glm::cross(toW, r.direction)), 0.0f, 2e-3f * std::max(1.0f, s.z));
            EXPECT_GE(glm::dot(toW, r.direction), -1e-3f);
        }
    }
}

TEST_F(CameraFixture, ProjectionMatchesTheScreenMapping) {
    cam->GetTransform().SetPosition({2, 3, -5});
    cam->GetTransform().LookAt({0, 0, 4});
    glm::vec3 w(1.5f, -0.5f, 6.0f);
    glm::vec4 clip = cam->ViewProjection() * glm::vec4(w, 1);
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    glm::vec3 s = cam->WorldToScreenPoint(w);
    // Maps -1..1 to pixels, so ndc 0 gives 270. The y line needs no flip because screen y grows
    // upwards.
    EXPECT_NEAR(s.x, (ndc.x * 0.5f + 0.5f) * 540, 1e-2f);
    EXPECT_NEAR(s.y, (ndc.y * 0.5f + 0.5f) * 960, 1e-2f);
    // In front of the camera lands inside GL's depth range.
    EXPECT_GT(clip.z / clip.w, -1.0f);
    EXPECT_LT(clip.z / clip.w, 1.0f);
}

TEST_F(CameraFixture, ScreenSizeChangesFollowTheWindow) {
    Screen::SetSize(1080, 1920);
    EXPECT_EQ(cam->PixelWidth(), 1080);
    ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {540, 960, 5});
}

TEST_F(CameraFixture, MainPrefersTheTaggedCamera) {
    App::Current();
    SceneObject* other = app.CreateObject("Other");
    Camera* second = other->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), cam);
    cam->GetSceneObject()->SetTag("Untagged");
    // With no tagged camera left the search falls back to enabled cameras, and cam was created
    // before second.
    EXPECT_EQ(Camera::Main(), cam);  // first enabled camera
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), second);
    // Deactivating the object rules its camera out just as disabling the component does, leaving
    // no candidate and a null result.
    other->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraFixture, VisibilityUsesTheFrustumAndLayers) {
    SceneObject* o = app.CreateObject("Box");
    o->AddComponent<MeshFilter>()->Mesh = MeshPrimitives::Box();
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::make_shared<Material>("Standard"));
    const struct {
        glm::vec3 pos;
        bool seen;
    } cases[] = {{{0, 0, 10}, true}, {{0, 0, -10}, false}, {{50, 0, 10}, false}, {{0, 0, 2000}, false}, {{2.0f, 0, 5}, true}, {{2.3f, 0, 5}, false}};
    for (auto& c : cases) {
        o->GetTransform().SetPosition(c.pos);
        EXPECT_EQ(r->IsVisible(), c.seen) << c.pos.x << "," << c.pos.y << "," << c.pos.z;
    }
    // Back to a position already found visible, so that only the layer mask, and later the
    // disabled renderer, can hide the box.
    o->GetTransform().SetPosition({0, 0, 10});
    cam->CullingMask = ~(1u << 5);
    o->SetLayer(5);
    EXPECT_FALSE(r->IsVisible());
    o->SetLayer(0);
    r->SetEnabled(false);
    EXPECT_FALSE(r->IsVisible());
}
