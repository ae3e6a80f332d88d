/*
 * Ties a hint screen to the life of one stop. OnBeginTrigger shows the hint if a view is found;
 * binding an enemy, failing and being destroyed all lead to HideHint, and hintUp_ records whether
 * this stop still has a hint to take down.
 */
#include "stages/TutorialStep2Stage.h"

#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "stages/ITutorialStep2View.h"

static engine::TypeBuilder<TutorialStep2Stage> reg_ = engine::TypeBuilder<TutorialStep2Stage>("TutorialStep2Stage").Base<Stage>();

ITutorialStep2View* TutorialStep2Stage::FindView() {
    engine::App* app = engine::App::Current();
    if (!app) return nullptr;
    for (engine::Component* c : app->AllComponents(true))
        if (auto* v = dynamic_cast<ITutorialStep2View*>(c)) return v;
    return nullptr;
}

void TutorialStep2Stage::OnBeginTrigger() {
    Begin();
    if (auto* v = FindView()) {
        v->ShowView();
        hintUp_ = true;
    }
}

void TutorialStep2Stage::HideHint() {
    if (!hintUp_) return;
    // Cleared first, so later calls, such as a second bound enemy or OnDestroy after OnFail, leave
    // the screen alone.
    hintUp_ = false;
    if (auto* v = FindView()) v->HideView();
}

void TutorialStep2Stage::OnEnemyBound(Enemy* enemy) {
    Stage::OnEnemyBound(enemy);
    HideHint();
}

void TutorialStep2Stage::OnFail() { HideHint(); }

void TutorialStep2Stage::OnDestroy() {
    HideHint();
    Stage::OnDestroy();
}
