// A ring of clouds around the level: copies of a cloud template at random distances and heights,
// the ring turning slowly and every cloud facing the camera.
#pragma once
#include <cstdint>
#include <memory>

#include "core/utils/Range.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"

class Clouds : public engine::Component {
public:
    std::shared_ptr<engine::Template> Prefab;
    int32_t Count = 50;
    Utils::Range Radius{150.0f, 250.0f};
    float Speed = 1.0f;  // degrees per second
    Utils::Range Scale{0.5f, 6.0f};
    Utils::Range RndY{-15.0f, 50.0f};
    // The ring's own random stream, so the clouds neither depend on nor disturb the game's.
    uint32_t Seed = 1;

    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    int SpawnedCount() const { return spawned_; }
    // Why the authored values cannot make a ring (count, radius, scale or height), or empty.
    std::string Problem() const;

private:
    int spawned_ = 0;
};
