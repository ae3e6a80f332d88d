/*
 * Adds its coins to the running level's money, spawns the effect, then lets Collectible::Collect
 * remove the pick-up. Without a GameController that has a game model, the pick-up still disappears
 * but pays nothing.
 */
#include "props/CollectibleCoins.h"

#include "core/controllers/GameController.h"
#include "core/models/GameModel.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "props/PropFields.h"

static engine::TypeBuilder<CollectibleCoins> reg_ = engine::TypeBuilder<CollectibleCoins>("CollectibleCoins")
                                                        .Base<Collectible>()
                                                        .Field("coins", &CollectibleCoins::coins)
                                                        .Field("CollectFX", &CollectibleCoins::CollectFX);

void CollectibleCoins::Awake() {
    Collectible::Awake();
    Props::CheckNonNegative(*this, "CollectibleCoins", "coins", coins, 5);
}

void CollectibleCoins::Collect() {
    // The base class makes the same test, but only after the coins would have been paid a second
    // time.
    if (collected) return;
    if (auto* gc = engine::FindObjectOfType<Controllers::GameController>(); gc && gc->gameModel) gc->GameModel().AddLevelMoney(coins);
    // Spawned without a parent, so destroying the root afterwards does not take the effect with
    // it.
    if (CollectFX) engine::Instantiate(CollectFX, nullptr, GetTransform().Position(), glm::quat(1, 0, 0, 0));
    Collectible::Collect();
}
