#include "stages/TutorialStep2Stage.h"

#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "stages/ITutorialStep2View.h"

static engine::TypeBuilder<TutorialStep2Stage> reg_ = engine::TypeBuilder<TutorialStep2Stage>("TutorialStep2Stage").Base<Stage>();

ITutorialStep2View* TutorialStep2Stage::FindView() {
    for (engine::Component* c : engine::App::Current()->AllComponents(true))
        if (auto* v = dynamic_cast<ITutorialStep2View*>(c)) return v;
    return nullptr;
}

void TutorialStep2Stage::OnBeginTrigger() {
    Begin();
    if (auto* v = FindView()) v->ShowView();
}

void TutorialStep2Stage::OnEnemyBound(Enemy* enemy) {
    Stage::OnEnemyBound(enemy);
    if (auto* v = FindView()) v->HideView();
}
