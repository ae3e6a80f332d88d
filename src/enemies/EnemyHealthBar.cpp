/*
 * Hides the bar until the first bind, then sets its fill from the share of binds left, and
 * destroys the bar's object when that reaches zero or the enemy dies. After Awake it is driven by
 * the enemy's OnBound and OnKilled events.
 */
#include "enemies/EnemyHealthBar.h"

#include "enemies/Enemy.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

static engine::TypeBuilder<EnemyHealthBar> reg_ = engine::TypeBuilder<EnemyHealthBar>("EnemyHealthBar")
                                                      .Base<engine::Component>()
                                                      .Field("Fill", &EnemyHealthBar::Fill)
                                                      .Field("Canvas", &EnemyHealthBar::Canvas);

void EnemyHealthBar::Awake() {
    if (!Canvas) Canvas = GetComponent<engine::Canvas>();
    if (Canvas) Canvas->SetEnabled(false);
    Enemy* enemy = GetComponentInParent<Enemy>();
    if (!enemy || !Fill) {
        // Nothing to follow or nothing to fill: the bar stays hidden.
        engine::Log::Error("EnemyHealthBar on {0}: {1}; the bar stays hidden", GetName(),
                           !enemy ? "no Enemy above it" : "no Fill image");
        // With no canvas to switch off, the whole object is deactivated instead.
        if (!Canvas) GetSceneObject()->SetActive(false);
        return;
    }
    engine::Ref<EnemyHealthBar> self(this);
    connections_.emplace_back(enemy->OnBound.Subscribe([self](Enemy* e) {
        if (self) self->OnBound(e);
    }));
    // A strip stretched too far kills without filling the count: the bar goes with the enemy.
    connections_.emplace_back(enemy->OnKilled.Subscribe([self](Enemy*) {
        if (self) self->Remove();
    }));
}

void EnemyHealthBar::OnBound(Enemy* enemy) {
    if (Canvas) Canvas->SetEnabled(true);
    // With MaxBounds 3 the fill goes to 0.67, 0.33 and 0, and the third bind removes the bar. Fill
    // needs no test, since Awake subscribes only when it is set.
    const float fill = 1.0f - float(enemy->BoundCount()) / float(enemy->MaxBounds);
    Fill->SetFillAmount(fill);
    if (fill <= 0.0f) Remove();
}

void EnemyHealthBar::Remove() {
    // Disconnecting first keeps a last bind that also kills from calling Remove again through
    // OnKilled.
    connections_.clear();
    engine::App::Current()->Destroy(GetSceneObject());
}
