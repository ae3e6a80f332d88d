// The tutorial's second stop: a hint stays up from the stage's start until the first strip binds
// one of its enemies. The hint screen outlives the level, so a stop that fails or is unloaded with
// its hint still up takes it down too; otherwise it would hang over every later level.
#pragma once
#include "stages/Stage.h"

class TutorialStep2Stage : public Stage {
public:
    void OnBeginTrigger() override;
    void OnEnemyBound(Enemy* enemy) override;
    void OnFail() override;
    void OnDestroy() override;

private:
    static class ITutorialStep2View* FindView();
    void HideHint();
    bool hintUp_ = false;
};
