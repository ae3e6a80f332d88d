/*
 * Forwards the level controller's stage events to the derived class from Awake until OnDestroy.
 */
#include "props/StageCompletedListener.h"

#include "engine/core/App.h"
#include "play/LevelController.h"

void StageCompletedListener::Awake() {
    _levelController = engine::FindObjectOfType<LevelController>();
    LevelController* lc = _levelController.Get();
    if (!lc) return;  // a prop shown outside a level has no stages to follow
    // The callback holds a Ref, not `this`, and looks it up at each event before calling.
    engine::Ref<StageCompletedListener> self(this);
    completed_ = lc->OnStageCompleted.Subscribe([self](int32_t index) {
        if (StageCompletedListener* s = self.Get()) s->OnLevelStageCompleted(index);
    });
}

void StageCompletedListener::OnDestroy() { completed_.Disconnect(); }
