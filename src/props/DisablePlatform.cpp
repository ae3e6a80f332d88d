#include "props/DisablePlatform.h"

#include "enemies/Enemy.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "props/PropFields.h"
#include "props/MoveLeftRight.h"

static engine::TypeBuilder<DisablePlatform> reg_ =
    engine::TypeBuilder<DisablePlatform>("DisablePlatform").Base<engine::Component>().Field("Enemy", &DisablePlatform::Enemy);

void DisablePlatform::Awake() {
    // Without an enemy it simply never fires (a template waiting for its level to name him); an
    // enemy with no platform to stop is a mistake worth a word.
    if (Enemy && !GetComponent<MoveLeftRight>()) Props::MissingField(*this, "DisablePlatform", "MoveLeftRight (on its object)");
}

void DisablePlatform::Update() {
    ::Enemy* e = Enemy.Get();
    if (!e || !e->IsKilled()) return;
    if (auto* mover = GetComponent<MoveLeftRight>()) engine::Destroy(mover);
    engine::Destroy(this);
}
