// The shock pose of an enemy held by electric tape: while the level's tape is electric, the
// animator's "Additive" layer (the shock clip) plays over everything else as long as a strip binds
// the enemy, and is off again once it breaks free.
#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class Template;
}  // namespace engine
class Enemy;
class LevelController;

class Electrocuted : public engine::Component {
public:
    // Whether strips made from this tape template are electric (its Tape's IsElectric, through
    // the templates it is built on and their overrides).
    static bool IsElectricTape(const std::shared_ptr<engine::Template>& tapeTemplate);

    void Start() override;
    void Update() override;
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Ref<LevelController> _levelController;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<Enemy> _enemy;
    int _additiveLayer = -1;
    const engine::Template* checked_ = nullptr;  // the template last asked about
    bool electric_ = false;
};
