#include "props/DisablePlatform.h"

#include "enemies/Enemy.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "props/MoveLeftRight.h"

static engine::TypeBuilder<DisablePlatform> reg_ =
    engine::TypeBuilder<DisablePlatform>("DisablePlatform").Base<engine::Component>().Field("Enemy", &DisablePlatform::Enemy);

void DisablePlatform::Update() {
    ::Enemy* e = Enemy.Get();
    if (!e || !e->IsKilled()) return;
    if (auto* mover = GetComponent<MoveLeftRight>()) engine::Destroy(mover);
    engine::Destroy(this);
}
