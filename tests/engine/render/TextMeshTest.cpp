// A 3D text reads left to right on screen whatever its parents do: the kill texts hang under
// enemies that turn to face the camera, which showed them mirrored.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/App.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/TextMesh.h"

using namespace engine;

namespace {

// Where the text's first and last letters land on screen (pixels), drawn with its readable matrix.
struct OnScreen {
    glm::vec2 first, last, middle;
};

TEST(TextMeshReading, ReadsLeftToRightUnderAnyParentRotationOrScale) {
    Screen::SetSize(540, 960);
    App app;
    SceneObject* camObj = app.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    Camera* cam = camObj->AddComponent<Camera>();
    camObj->GetTransform().SetPosition({0, 2, -10});  // looks along +Z at the enemies

    struct Case {
        const char* what;
        glm::quat parentRotation;
        glm::vec3 parentScale;
    };
    const float pi = glm::pi<float>();
    const Case cases[] = {
        {"unturned", glm::quat(1, 0, 0, 0), glm::vec3(1)},
        {"an enemy facing the camera", glm::angleAxis(pi, glm::vec3(0, 1, 0)), glm::vec3(1)},
        {"turned a quarter and a bit", glm::angleAxis(pi * 0.6f, glm::vec3(0, 1, 0)), glm::vec3(1)},
        {"mirrored by scale", glm::quat(1, 0, 0, 0), glm::vec3(-1, 1, 1)},
        {"facing and mirrored", glm::angleAxis(pi, glm::vec3(0, 1, 0)), glm::vec3(-2, 2, 2)},
        {"tilted back", glm::angleAxis(pi * 0.2f, glm::vec3(1, 0, 0)), glm::vec3(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* parent = app.CreateObject("Enemy");
        parent->GetTransform().SetPosition({0, 1, 0});
        parent->GetTransform().SetRotation(c.parentRotation);
        parent->GetTransform().SetLocalScale(c.parentScale);
        SceneObject* textObj = app.CreateObject("Popup", &parent->GetTransform());
        textObj->GetTransform().SetLocalPosition({0.3f, 2, 0});
        const glm::mat4 world = textObj->GetTransform().LocalToWorld();
        // A text from local x = -1 to x = 1 (the middle at 0) and one anchored at its left (0..2).
        for (float middle : {0.0f, 1.0f}) {
            const glm::mat4 m = TextMesh::ReadableMatrix(world, cam->ViewMatrix(), middle);
            auto px = [&](float x) { return glm::vec2(cam->WorldToScreenPoint(glm::vec3(m * glm::vec4(x, 0, 0, 1)))); };
            OnScreen s{px(middle - 1), px(middle + 1), px(middle)};
            EXPECT_LT(s.first.x, s.last.x) << "reads left to right, middle " << middle;
            const glm::vec2 authored = glm::vec2(cam->WorldToScreenPoint(glm::vec3(world * glm::vec4(middle, 0, 0, 1))));
            EXPECT_NEAR(glm::length(s.middle - authored), 0.0f, 1e-2f) << "stays where it was placed";
            // Its up stays up.
            const glm::vec2 up = glm::vec2(cam->WorldToScreenPoint(glm::vec3(m * glm::vec4(middle, 0.5f, 0, 1))));
            EXPECT_GT(up.y, s.middle.y);
        }
        if (c.parentScale.x > 0 && c.parentRotation == glm::quat(1, 0, 0, 0))
            EXPECT_EQ(TextMesh::ReadableMatrix(world, cam->ViewMatrix(), 0.0f), world) << "a readable text is drawn as placed";
    }
}

}  // namespace
