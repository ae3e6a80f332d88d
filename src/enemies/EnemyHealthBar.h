// The bar under an enemy that shows how many more strips it takes: hidden until the first bind,
// shorter with each one, gone when the enemy dies.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class Canvas;
class Image;
}  // namespace engine
class Enemy;

class EnemyHealthBar : public engine::Component {
public:
    engine::Ref<engine::Image> Fill;  // its fill amount is the health left
    engine::Ref<engine::Canvas> Canvas;

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    void OnBound(Enemy* enemy);
    void Remove();

    std::vector<engine::ScopedConnection> connections_;
};
