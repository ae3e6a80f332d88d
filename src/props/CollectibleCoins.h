// Coins lying on the path: walking through them adds them to the coins of the running level (paid
// out with the level's other coins at its end) with a glint and a chime.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Asset.h"
#include "props/Collectible.h"

class CollectibleCoins : public Collectible {
public:
    int32_t coins = 5;
    std::shared_ptr<engine::Template> CollectFX;  // spawned where the coins lay

    void Awake() override;
    void Collect() override;
};
