#include "stages/StageBoss.h"

#include <algorithm>

#include "enemies/IPlayerTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

static engine::TypeBuilder<StageBoss> reg_ =
    engine::TypeBuilder<StageBoss>("StageBoss").Base<Stage>().Field("Boss", &StageBoss::Boss);

void StageBoss::Awake() {
    Stage::Awake();
    if (!Boss) Boss = GetComponentInChildren<EnemyBoss>();
    if (!Boss) {
        engine::Log::Error("StageBoss {0}: no Boss set and no EnemyBoss below it", GetName());
        return;
    }
    // A boss below the stage now stands in the list twice; counts compare against the same list.
    // A boss authored elsewhere in the level is not below the stage, so nothing watches it yet:
    // without this its death would never complete the stage.
    const bool below = std::find(enemies.begin(), enemies.end(), engine::Ref<Enemy>(Boss.Get())) != enemies.end();
    enemies.emplace_back(Boss.Get());
    if (!below) Watch(Boss.Get());
    engine::Ref<StageBoss> self(this);
    runAwayBegin_ = Boss->OnRunAwayBegin.Subscribe([] {});
    runAwayComplete_ = Boss->OnRunAwayComplete.Subscribe([self] {
        if (!self) return;
        if (IPlayerTarget* p = self->Player()) p->BeginMove();
    });
}
