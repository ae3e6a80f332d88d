// The coins an enemy (or a rescued victim) drops: a burst of real 3D coins thrown around a point,
// left to tumble for a moment, then pulled onto the HUD coin counter, where each adds its value to
// the coins of the running level. With the interface hidden from the developer console (clean
// video capture) the coins just shrink away and pay at once.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/controllers/GameController.h"
#include "enemies/ICoinsSpawner.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/physics/Joint.h"
#include "screens/coins/WorldToUi.h"

class CoinsSpawner : public engine::Component, public ICoinsSpawner {
public:
    // ---- authored ----
    engine::Ref<engine::SceneObject> SpawnTarget;  // centre of the burst; null: this object
    std::vector<std::shared_ptr<engine::AudioClip>> CoinsClips;
    std::shared_ptr<engine::Template> CoinPrefab;  // a coin with a rigid body and a collider
    float SpawnRndRadius = 1.0f;
    int32_t MinCoinValue = 1, MaxCoinValue = 8;  // value of one coin: [min, max)
    int32_t MinCoins = 1, MaxCoins = 8;          // coins per burst: [min, max)
    bool SingleItem = false;                     // only the first burst happens
    float DelayBetweenSpawnMin = 0.01f, DelayBetweenSpawnMax = 0.03f;
    float DelayMoveToUIMin = 1.0f, DelayMoveToUIMax = 2.0f;  // tumbling time of a coin

    // ---- found when started ----
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<Controllers::GameController> gameController;
    engine::Ref<WorldToUi> targetUICounter;
    engine::Ref<engine::Component> commands;  // the developer console's GameCommands, may be absent
    bool _singleItemSpawned = false;

    void Spawn() override;

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    // Whether the developer console has hidden the interface.
    bool InterfaceHidden() const;

private:
    void Find();
    void PlaySound();
    void Credit(int32_t value) const;
    engine::Routine Burst();
    engine::Routine Coin(glm::vec3 position, glm::quat rotation, int32_t value);
    bool found_ = false;
    std::vector<engine::Joint*> joints_;  // scratch of Coin, room kept between coins
};
