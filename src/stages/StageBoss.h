// The stop of a boss that runs away between landing points: when the boss has landed, the player
// walks on after it. Complete when the boss is dead.
#pragma once
#include "enemies/EnemyBoss.h"
#include "stages/Stage.h"

class StageBoss : public Stage {
public:
    engine::Ref<EnemyBoss> Boss;  // authored, or the first boss below the stage

    void Awake() override;

private:
    engine::ScopedConnection runAwayBegin_;
    engine::ScopedConnection runAwayComplete_;
};
