/*
 * Checks the balloon gun in two steps: the throw direction as a pure function of its inputs, then
 * the shipped gun template run over simulated seconds. The gun is the same in both timed tests; a
 * LevelController in the scene is what makes it launch. Balloons are found by searching the app,
 * since the gun makes them itself.
 */
#include <gtest/gtest.h>

#include "PropsFixture.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenSubsystem.h"
#include "play/LevelController.h"
#include "props/Balloon.h"
#include "props/Inflatable.h"
#include "tape/gun/BalloonGunExtension.h"

using namespace propstest;

namespace {

TEST(BalloonGunDirection, LeansLeftOrRightOfTheLevelCameraForwardNeverStraight) {
    // sign01 picks the side (0 and 0.2 go left, 0.7 and 0.99 right) and lean01 the amount, 0.1 at
    // 0 and 0.25 at 1.
    struct Case {
        glm::vec3 forward;
        float sign01, lean01;
        float expectedX;  // before normalising: forward.x ± (0.1 .. 0.25)
    } cases[] = {
        {{0, -0.5f, 1}, 0.0f, 0.0f, -0.1f},
        {{0, -0.5f, 1}, 0.99f, 0.0f, 0.1f},
        {{0, -0.5f, 1}, 0.7f, 1.0f, 0.25f},
        {{0, 0.8f, 1}, 0.2f, 1.0f, -0.25f},
    };
    for (const Case& c : cases) {
        const glm::vec3 d = Gun::BalloonGunExtension::ThrowDirection(c.forward, c.sign01, c.lean01);
        EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(d.y, 0.0f) << "level, whatever the camera's pitch";
        // Dividing by z undoes the normalising, because every forward here has z = 1: the quotient
        // is the sideways lean itself.
        EXPECT_NEAR(d.x / d.z, c.expectedX, 1e-5f);
    }
}

class BalloonGunTest : public ShippedPropsTest {
protected:
    // The tagged camera stands behind the gun and looks along +z, which is why a balloon thrown
    // ahead gains z.
    void SetUp() override {
        ShippedPropsTest::SetUp();
        engine::TweenSubsystem::Ensure();
        auto* cam = app.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>();
        cam->GetTransform().SetPosition({0, 3, -6});
    }
};

TEST_F(BalloonGunTest, InALevelTheGunKeepsInflatingBalloonsAndThrowingThemAhead) {
    // The controller is created before the gun, so the gun finds itself in a level from its first
    // frame.
    app.CreateObject("LevelController")->AddComponent<LevelController>();
    engine::SceneObject* gun = engine::Instantiate(std::string("templates/guns/GunBalloon.json"), nullptr, glm::vec3(0, 1, 0));
    ASSERT_TRUE(gun);
    Seconds(2.3f);
    std::vector<Inflatable*> balloons = app.FindObjectsOfType<Inflatable>();
    ASSERT_EQ(balloons.size(), 1u) << "the first one is inflating after two seconds";
    EXPECT_TRUE(balloons[0]->GetBalloon()->Body()->IsKinematic()) << "held while it fills";
    Seconds(5.0f);
    // The search is repeated because balloons were launched, and may have gone, since the first
    // list was made.
    balloons = app.FindObjectsOfType<Inflatable>();
    ASSERT_GE(balloons.size(), 2u);
    for (Inflatable* b : balloons) {
        // A balloon still being filled hangs under a parent; a thrown one has none.
        if (b->GetTransform().Parent()) continue;  // the one being inflated
        EXPECT_FALSE(b->GetBalloon()->Body()->IsKinematic());
        EXPECT_GT(b->GetTransform().Position().z, 3.0f) << "thrown ahead";
    }
}

TEST_F(BalloonGunTest, InTheShopTheGunLaunchesNothing) {
    engine::SceneObject* gun = engine::Instantiate(std::string("templates/guns/GunBalloon.json"));
    ASSERT_TRUE(gun);
    Seconds(5.0f);
    EXPECT_TRUE(app.FindObjectsOfType<Inflatable>().empty());
}

}  // namespace
