/*
 * Checks its enemies every frame and turns the object only while none of them is killed; empty
 * references are skipped.
 */
#include "enemies/RotateEnemy.h"

#include "enemies/Enemy.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

static engine::TypeBuilder<RotateEnemy> reg_ = engine::TypeBuilder<RotateEnemy>("RotateEnemy")
                                                   .Base<engine::Component>()
                                                   .Field("speed", &RotateEnemy::speed)
                                                   .Field("enemies", &RotateEnemy::enemies);

void RotateEnemy::Update() {
    for (const engine::Ref<Enemy>& e : enemies)
        if (e && e->IsKilled()) return;
    // Scaled by frame time: 90 degrees per second over 0.02 seconds turns it 1.8 degrees.
    GetTransform().Rotate(speed * engine::Time::DeltaTime());
}
