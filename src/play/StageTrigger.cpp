/*
 * Looks its Stage up through its parents and keeps it, asking again on later calls while none has
 * been found.
 */
#include "play/StageTrigger.h"

#include "engine/core/Reflection.h"
#include "stages/Stage.h"

static engine::TypeBuilder<StageTrigger> reg_ = engine::TypeBuilder<StageTrigger>("StageTrigger").Base<engine::Component>();

void StageTrigger::Awake() { stage = GetComponentInParent<::Stage>(); }

::Stage* StageTrigger::Stage() {
    if (!stage) stage = GetComponentInParent<::Stage>();
    return stage.Get();
}

// A trigger without a parent falls back to its own name.
std::string StageTrigger::GetName() const {
    const engine::Transform* parent = GetTransform().Parent();
    return parent ? parent->GetSceneObject()->GetName() : engine::Component::GetName();
}
