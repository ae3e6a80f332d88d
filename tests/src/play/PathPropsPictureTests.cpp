// Shipped levels played offscreen up to the props that react to the fight around a stop: birds
// taking off once the stop is cleared, a magnet holding its crate up, the moving cover stopped
// where it was when its operator fell, with the drone keeping its bearing on it, and the ore
// cart rolling off on turning wheels. Stops are cleared by killing their enemies outright: what
// is looked at is the props, not the throwing. Pictures go to WRAP_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PictureLevelFixture.h"
#include "enemies/Enemy.h"
#include "enemies/EnemyPartsLookup.h"
#include "engine/core/Transform.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "props/DisablePlatform.h"
#include "props/DragTo.h"
#include "props/ForceToTarget.h"
#include "props/MoveLeftRight.h"
#include "stages/Stage.h"

using namespace playtest;

namespace {

class PathPropsPicture : public PictureLevelTest {
protected:
    static constexpr float kDt = 1.0f / 60.0f;
    void Open(const char* scene) {
        OpenLevel(scene);
        if (HasFatalFailure()) return;
        level.app.Frame();
        BeginGame();
    }
    // Frames of a fixed 1/60 s: the run goes as fast as the machine draws, whatever the clock says.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) level.app.Frame(kDt);
    }
    // Walks drawn small and without shadows (their map costs the same at any window size): the
    // pictures need only the moments after.
    void WalkToNextStop() {
        window->SetSize(135, 240);
        renderer->SetShadowsEnabled(false);
        for (int i = 0; i < 60 * 20 && player->GetState() != Player::State::Move; ++i) level.app.Frame(kDt);
        for (int i = 0; i < 60 * 20 && player->GetState() == Player::State::Move; ++i) level.app.Frame(kDt);
        Frames(40);
        renderer->SetShadowsEnabled(true);
        window->SetSize(540, 960);
        Frames(1);
    }
    // Kills the stop's enemies; `except` stays alive.
    void ClearStop(Enemy* except = nullptr) {
        Stage* stage = player->CurrentStage();
        ASSERT_TRUE(stage);
        for (Enemy* e : stage->Enemies())
            if (e && e != except && !e->IsKilled()) e->Kill({0, 0, 1});
    }
};

TEST_F(PathPropsPicture, BirdsTakeOffOnceTheFirstStopIsCleared) {
    Open("scenes/Level13.json");
    WalkToNextStop();
    engine::SceneObject* flock = Find("Flock");
    ASSERT_TRUE(flock);
    const glm::vec3 perched = flock->GetTransform().Position();
    Frames(60);
    EXPECT_NEAR(glm::distance(flock->GetTransform().Position(), perched), 0.0f, 1e-4f) << "they sit out the fight";
    Picture("prop-birds-perched.png");
    ClearStop();
    Frames(36);
    Picture("prop-birds-flying.png");
    Frames(40);
    const glm::vec3 flying = flock->GetTransform().Position();
    EXPECT_GT(flying.y, perched.y + 1.0f) << "up";
    EXPECT_LT(flying.x, perched.x - 1.0f) << "and away from the road (they sit on its left)";
}

TEST_F(PathPropsPicture, TheMagnetHoldsItsCrateUp) {
    Open("scenes/Level08.json");
    WalkToNextStop();
    ClearStop();
    WalkToNextStop();
    engine::SceneObject* crate = Find("SteelCrate");
    ASSERT_TRUE(crate && crate->GetComponent<ForceToTarget>());
    Frames(120);
    EXPECT_GT(crate->GetTransform().Position().y, 2.4f) << "held up under the head";
    Picture("prop-magnet-crate.png");
}

TEST_F(PathPropsPicture, TheMovingCoverStopsWhereItIsOnceItsOperatorFalls) {
    Open("scenes/Level15.json");
    for (int stop = 0; stop < 2; ++stop) {
        WalkToNextStop();
        ClearStop();
    }
    WalkToNextStop();
    engine::SceneObject* cover = Find("MovingCover1");
    ASSERT_TRUE(cover);
    auto* mover = cover->GetComponent<MoveLeftRight>();
    ASSERT_TRUE(mover);
    const float x0 = cover->GetTransform().Position().x;
    Frames(50);
    EXPECT_GT(std::abs(cover->GetTransform().Position().x - x0), 0.3f) << "it slides while he works it";
    auto* stopper = cover->GetComponent<DisablePlatform>();
    ASSERT_TRUE(stopper);
    Enemy* op = stopper->Enemy.Get();
    ASSERT_TRUE(op);
    op->Kill({0, 0, 1});
    Frames(2);
    EXPECT_EQ(cover->GetComponent<MoveLeftRight>(), nullptr);
    const glm::vec3 at = cover->GetTransform().Position();
    Frames(60);
    EXPECT_NEAR(glm::distance(cover->GetTransform().Position(), at), 0.0f, 1e-3f) << "stopped for good";
    engine::SceneObject* drone = Find("Drone1");
    ASSERT_TRUE(drone && drone->GetComponent<DragTo>());
    EXPECT_GT(drone->GetTransform().Position().y, 3.0f) << "hovering over it";
    EXPECT_LT(std::abs(drone->GetTransform().Position().x - at.x), 2.5f) << "it followed the cover";
    Picture("prop-cover-stopped.png");
}

TEST_F(PathPropsPicture, TheCartRollsOffOnTurningWheelsOnceItsGuardIsKilled) {
    Open("scenes/Level21.json");
    WalkToNextStop();
    ClearStop();
    WalkToNextStop();
    engine::SceneObject* cart = Find("MineCart1");
    ASSERT_TRUE(cart);
    engine::Transform* wheelT = cart->GetTransform().Find("Axle1/Hub/Wheel");
    ASSERT_TRUE(wheelT);
    engine::SceneObject* wheel = wheelT->GetSceneObject();
    const glm::vec3 parked = cart->GetTransform().Position();
    ClearStop();
    Frames(30);
    const glm::quat turned = wheel->GetTransform().LocalRotation();
    Frames(10);
    EXPECT_LT(std::abs(glm::dot(turned, wheel->GetTransform().LocalRotation())), 0.9999f) << "the wheels turn";
    Picture("prop-cart-rolling.png");
    EXPECT_GT(glm::distance(cart->GetTransform().Position(), parked), 0.2f) << "it rolls off";
}

}  // namespace
