/*
 * Waits for one stage index to be reported, then switches on the listed objects and components, at
 * once or after a delay. The first matching report sets `fired`, so later reports of that stage do
 * nothing. Activate does the work, called either directly or from the timer.
 */
#include "props/ActivateOnStage.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "props/PropFields.h"

static engine::TypeBuilder<ActivateOnStage> reg_ = engine::TypeBuilder<ActivateOnStage>("ActivateOnStage")
                                                       .Base<engine::Component>()
                                                       .Field("stage", &ActivateOnStage::stage)
                                                       .Field("delay", &ActivateOnStage::delay)
                                                       .Field("objects", &ActivateOnStage::objects)
                                                       .Field("components", &ActivateOnStage::components);

void ActivateOnStage::OnLevelStageCompleted(int32_t index) {
    if (index != stage || fired) return;
    // Set before the delay starts, so a repeated report while the timer runs cannot queue a second
    // activation.
    fired = true;
    Props::CheckNonNegative(*this, "ActivateOnStage", "delay", delay, 0.0f);
    if (delay <= 0.0f) {
        Activate();
        return;
    }
    // A disabled component still owns its timers; they run on unscaled time.
    Invoke([this] { Activate(); }, delay, true);
}

void ActivateOnStage::Activate() {
    // Only empty lists count here: if entries are listed but none resolves, nothing wakes and this
    // component stays as it was.
    if (objects.empty() && components.empty()) {
        SetEnabled(true);
        return;
    }
    for (const auto& o : objects)
        if (engine::SceneObject* obj = o.Get()) obj->SetActive(true);
    for (const auto& c : components)
        if (engine::Component* comp = c.Get()) comp->SetEnabled(true);
}
