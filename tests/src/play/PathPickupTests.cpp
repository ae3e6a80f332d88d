// The pick-ups of the shipped levels as the hero meets them: the coins over the path are his as he
// walks through them, and the gun floating over the path is collected through its notifier.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "engine/core/Transform.h"

using namespace playtest;

namespace {

void Start(LevelFixture& level, const char* scene) {
    ASSERT_NE(level.app.LoadSceneFileImmediate(scene), nullptr) << scene;
    level.app.SetActiveScene(level.app.Scenes().back());
    level.Frames(1);  // the controller's first frame (it finds no catalogue here) before the level starts
    level.model->BeginGame();
}

TEST(PathPickups, TheHeroPicksUpTheCoinsOnHisWayToTheFirstStop) {
    LevelFixture level;
    Start(level, "scenes/Level12.json");
    Player* player = level.app.FindObjectOfType<Player>();
    ASSERT_TRUE(player);
    ASSERT_TRUE(level.app.FindObjectByName("Coins1") && level.app.FindObjectByName("Coins2"));
    const int32_t before = level.model->LevelMoney;
    for (int i = 0; i < 60 * 20 && player->GetState() != Player::State::Move; ++i) level.app.Frame();
    for (int i = 0; i < 60 * 20 && player->GetState() == Player::State::Move; ++i) level.app.Frame();
    EXPECT_EQ(level.app.FindObjectByName("Coins1"), nullptr);
    EXPECT_EQ(level.app.FindObjectByName("Coins2"), nullptr);
    EXPECT_EQ(level.model->LevelMoney - before, 10) << "two rows of five";
}

TEST(PathPickups, TheGunOverThePathIsCollectedWhenTheHeroWalksIntoIt) {
    LevelFixture level;
    Start(level, "scenes/Level17.json");
    engine::SceneObject* gun = level.app.FindObjectByName("GunPickup");
    engine::SceneObject* sensor = level.app.FindObjectByName("PickupSensor");
    ASSERT_TRUE(gun && sensor);
    level.Frames(3);
    ASSERT_TRUE(level.app.FindObjectByName("GunPickup")) << "far from the hero it waits";
    gun->GetTransform().SetPosition(sensor->GetTransform().Position() + glm::vec3(0, 0, 0.5f));
    level.Frames(3);
    EXPECT_EQ(level.app.FindObjectByName("GunPickup"), nullptr);
}

}  // namespace
