// The shipped game with the volt gun in hand: its strips shock the enemies they bind.
#include <gtest/gtest.h>

#include "../screens/ShippedGameFixture.h"
#include "enemies/Electrocuted.h"
#include "enemies/Enemy.h"
#include "engine/anim/Animator.h"
#include "play/LevelController.h"

namespace {

TEST_F(ShippedGameTest, TheVoltGunsStripsShockTheEnemiesTheyBind) {
    // Both saves are written before the boot so that the game starts with the volt gun already
    // owned and selected.
    data.dir.Write("InventoryModel.save", R"({"SelectedGunId":"41e7c0d9-28b5-4f3a-9d6c-b78a2e05f1c3","HasNewItems":false})");
    data.dir.Write("GunVolt.save", R"({"IsPurchased":true,"UnlockProgress":100})");
    BootFromSave(R"({"Level":3})", false);
    // Waits at most 300 frames, so a boot that never reaches the start menu fails the check below
    // instead of hanging.
    for (int i = 0; i < 300 && gc->GameModel().State != Models::GameState::StartMenu; ++i) app->Frame();
    ASSERT_EQ(gc->GameModel().State, Models::GameState::StartMenu);
    Seconds(0.2f);
    auto* level = Find<LevelController>();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(Electrocuted::IsElectricTape(level->TapePrefab)) << "the volt gun puts its tape in the level";
    // The loop keeps the last match. With MaxBounds above 1, the single strip laid below does not
    // use up his whole bind count.
    Enemy* enemy = nullptr;
    for (Enemy* e : app->FindObjectsOfType<Enemy>())
        if (e->GetComponent<Electrocuted>() && e->MaxBounds > 1) enemy = e;
    ASSERT_NE(enemy, nullptr);
    auto* animator = enemy->GetComponentInChildren<engine::Animator>();
    const int layer = animator->GetLayerIndex("Additive");
    ASSERT_GE(layer, 0);
    // The layer must start at zero, otherwise the weight of 1 after the strip would prove nothing.
    EXPECT_EQ(animator->GetLayerWeight(layer), 0.0f);
    enemy->Bound({0, 0, -1});
    Seconds(0.1f);
    EXPECT_EQ(animator->GetLayerWeight(layer), 1.0f) << "the shock pose plays over the enemy's own";
}

}  // namespace
