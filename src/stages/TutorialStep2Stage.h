// The tutorial's second stop: a hint stays up from the stage's start until the first strip binds
// one of its enemies.
#pragma once
#include "stages/Stage.h"

class TutorialStep2Stage : public Stage {
public:
    void OnBeginTrigger() override;
    void OnEnemyBound(Enemy* enemy) override;

private:
    static class ITutorialStep2View* FindView();
};
