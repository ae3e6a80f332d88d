#include "stages/PressStageRV.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "stages/PressRV.h"

static engine::TypeBuilder<PressStageRV> reg_ = engine::TypeBuilder<PressStageRV>("PressStageRV").Base<StageRV>();

void PressStageRV::Awake() {
    StageRV::Awake();
    press = GetComponentInChildren<PressRV>();
    if (!press) {
        engine::Log::Error("PressStageRV {0}: no PressRV below the stage; its enemies alone decide it", GetName());
        return;
    }
    engine::Ref<PressStageRV> self(this);
    neutralized_ = press->OnNeutralized.Subscribe([self] {
        if (self) self->OnComplete();
    });
}

bool PressStageRV::CheckComplete() const {
    // Arriving at a stop without enemies must not pass it before the press was stopped.
    if (press && press->Snaps() < press->SnapsToStop) return false;
    return StageRV::CheckComplete();
}
