// The gun on the road of a gun stop says what it is before the player reaches it: a label over it
// that faces the camera while the gun spins, and goes with the gun.
#include <gtest/gtest.h>

#include <cmath>

#include "LevelFixture.h"
#include "enemies/CameraFacingBillboard.h"
#include "engine/render/TextMesh.h"
#include "stages/PowerUp.h"
#include "stages/StageGun.h"

using namespace playtest;

TEST(GunStops, TheGunOnTheRoadOfEveryShippedGunStopIsLabelledANewGunFacingTheCamera) {
    for (const char* scene : {"scenes/Level03.json", "scenes/Level14.json", "scenes/Level23.json"}) {
        SCOPED_TRACE(scene);
        LevelFixture level;
        level.app.Frame();
        ASSERT_NE(level.app.LoadSceneFileImmediate(scene), nullptr);
        level.app.SetActiveScene(level.app.Scenes().back());
        level.app.Frame();
        StageGun* stage = level.app.FindObjectOfType<StageGun>();
        ASSERT_TRUE(stage);
        ASSERT_TRUE(stage->powerUp);
        engine::TextMesh* label = nullptr;
        for (engine::Transform* t : stage->powerUp->GetTransform().Children())
            if (auto* m = t->GetSceneObject()->GetComponent<engine::TextMesh>()) label = m;
        ASSERT_NE(label, nullptr) << "no label over the gun";
        EXPECT_EQ(label->Text, "新武器！");
        ASSERT_NE(label->GetSceneObject()->GetComponent<CameraFacingBillboard>(), nullptr);
        // However far the gun has spun, the label still faces the camera.
        for (int i = 0; i < 40; ++i) level.app.Frame(1.0f / 60.0f);
        const glm::vec3 toCamera = level.camera->GetTransform().Position() - label->GetTransform().Position();
        const glm::vec3 facing = label->GetTransform().Forward();
        EXPECT_GT(std::abs(glm::dot(glm::normalize(toCamera), glm::normalize(facing))), 0.9f);
    }
}
