// Remote enemy tuning: each time the game comes back to the start menu, the rule of
// DVR.ENEMY_CONFIG for the level about to be played sets how many binds its ordinary enemies take
// and how fast they run. Bosses keep their authored values; a bad configuration changes nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Controllers {
class GameController;
}
class Enemy;

class ABEnemyTest : public engine::Component {
public:
    static constexpr int32_t kMinBounds = 1;
    static constexpr int32_t kMaxBounds = 8;
    static constexpr float kMinSpeed = 0.01f;
    static constexpr float kMaxSpeed = 100.0f;

    // Applies the configuration now, as a return to the start menu does.
    void Apply();
    // A bad configuration is reported once, not at every start menu; tests start afresh.
    static void ForgetReported() { reportedConfig_.clear(); }

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void OnStateChanged();
    // Bounds clamped to kMinBounds..kMaxBounds, speed to kMinSpeed..kMaxSpeed; each only when set.
    void setValues(int64_t bounds, bool setBounds, double speed, bool setSpeed);

    engine::Ref<Controllers::GameController> _gameController;
    int32_t _level = 0;
    std::vector<engine::Ref<Enemy>> _enemies;
    engine::ScopedConnection stateConn_;
    static inline std::string reportedConfig_;
};
