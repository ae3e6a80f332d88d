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
#include "play/LevelController.h"
#include "props/Balloon.h"
#include "props/Destroyable.h"
#include "props/Explosion.h"
#include "props/World3Doors.h"

using namespace playtest;

namespace {

// The props test level played offscreen as a player would: a strip across an enemy and the
// balloon over him (he is killed and floats off), the barn doors opening when that stage is done,
// then a strip on the barrel among the next group (the blast kills them and breaks the crates at
// its sides). Pictures of each moment go to WRAP_SCREENSHOT_DIR when it is set.
class PropsPicture : public PictureLevelTest {
protected:
    void SetUp() override {
        OpenLevel("scenes/PropsTest.json");
        if (!HasFatalFailure()) BeginGame();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) level.app.Frame();
    }
    // Walks drawn in a small window: the pictures need only the moments after.
    void WalkToNextStop() {
        window->SetSize(135, 240);
        for (int i = 0; i < 60 * 20 && player->GetState() != Player::State::Move; ++i) level.app.Frame();
        for (int i = 0; i < 60 * 20 && player->GetState() == Player::State::Move; ++i) level.app.Frame();
        Frames(40);  // the camera settles behind him
        window->SetSize(540, 960);
        Frames(1);
    }
    // A drag from one world point to another as the camera sees them, then the release.
    void Throw(const glm::vec3& from, const glm::vec3& to) {
        const engine::Camera* cam = engine::Camera::Main();
        const glm::vec2 a(cam->WorldToScreenPoint(from)), b(cam->WorldToScreenPoint(to));
        level.input->Press(glm::vec3(a, 0));
        Frames(1);
        for (int f = 1; f <= 5; ++f) {
            level.input->Drag(glm::vec3(a + (b - a) * (float(f) / 5.0f), 0));
            Frames(1);
        }
        level.input->Release();
        Frames(1);
        level.input->Idle();
    }
};

TEST_F(PropsPicture, BalloonLiftsItsEnemyDoorsOpenAndABarrelBlowsTheNextGroupApart) {
    WalkToNextStop();
    Enemy* floater = Find("Floater")->GetComponent<Enemy>();
    Balloon* balloon = level.app.FindObjectOfType<Balloon>();
    ASSERT_TRUE(floater && balloon);
    const glm::vec3 chest = floater->GetTransform().Position() + glm::vec3(0, 1.3f, 0);
    Throw(chest - glm::vec3(0, 0.3f, 0), balloon->GetTransform().Position() + glm::vec3(0, 0.3f, 0));
    for (int i = 0; i < 60 * 3 && !floater->IsKilled(); ++i) Frames(1);
    ASSERT_TRUE(floater->IsKilled()) << "one strip kills him";
    Frames(70);
    EXPECT_TRUE(balloon->TapeConnected()) << "the strip linked the balloon to him with a spring";
    EXPECT_GT(floater->SpineRB->Position().y, 2.5f) << "he floats off the ground";
    Picture("prop-balloon-lift.png");

    auto* doors = level.app.FindObjectOfType<World3Doors>();
    ASSERT_TRUE(doors);
    Frames(50);
    EXPECT_TRUE(doors->Opened()) << "the first stage done opens the doors";
    Picture("prop-doors-open.png");

    WalkToNextStop();
    Explosion* barrel = level.app.FindObjectOfType<Explosion>();
    ASSERT_TRUE(barrel);
    std::vector<engine::Ref<Enemy>> group;
    for (Enemy* e : level.app.FindObjectsOfType<Enemy>())
        if (!e->IsKilled() && glm::distance(e->GetTransform().Position(), barrel->GetTransform().Position()) < 3.0f) group.emplace_back(e);
    ASSERT_EQ(group.size(), 3u);
    int crates = int(level.app.FindObjectsOfType<Destroyable>().size());
    const glm::vec3 at = barrel->GetTransform().Position();
    Throw(at - glm::vec3(0.9f, 0, 0), at + glm::vec3(0.9f, 0, 0));
    for (int i = 0; i < 60 * 3 && level.app.FindObjectOfType<Explosion>(); ++i) Frames(1);
    EXPECT_EQ(level.app.FindObjectOfType<Explosion>(), nullptr) << "the strip set it off";
    Frames(3);
    Picture("prop-barrel-blast.png");
    for (const auto& e : group) EXPECT_TRUE(e && e->IsKilled()) << "the group is blown apart";
    EXPECT_LT(int(level.app.FindObjectsOfType<Destroyable>().size()), crates) << "crates beside it break";
    Frames(14);
    Picture("prop-crate-break.png");
}

}  // namespace
