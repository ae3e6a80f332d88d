// Carries the console's enemy commands over to enemies that appear later: on its first frame an
// enemy takes the console's size, and its red look when that was asked for.
#pragma once
#include "engine/core/Component.h"

class Enemy;

class ConsoleEnemy : public engine::Component {
public:
    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    // Plain red everywhere: the body's textures cleared and its colour set, and the same for
    // every mesh below the enemy.
    static void MakeRed(Enemy& enemy);
};
