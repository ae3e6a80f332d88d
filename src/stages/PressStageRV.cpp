/*
 * Turns the press's events into the stop's outcome and its signs. Awake finds the press and
 * subscribes to it: neutralising the press completes the stage, and a counted strip drops the
 * hints and pops a count over the ram. The other methods read the press's state when asked, and
 * without a press the completion check falls back to the base stage's.
 */
#include "stages/PressStageRV.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "stages/RescueAnchors.h"
#include "engine/physics/Rigidbody.h"
#include "stages/PressRV.h"

static engine::TypeBuilder<PressStageRV> reg_ =
    engine::TypeBuilder<PressStageRV>("PressStageRV").Base<StageRV>().Field("StopBodies", &PressStageRV::StopBodies)
                                                   .Field("SnapPopup", &PressStageRV::SnapPopup)
                                                   .Field("SnapHints", &PressStageRV::SnapHints);

void PressStageRV::Awake() {
    StageRV::Awake();
    SnapSigns::SetHints(SnapHints, false);
    press = GetComponentInChildren<PressRV>();
    if (!press) {
        engine::Log::Error("PressStageRV {0}: no PressRV below the stage; its enemies alone decide it", GetName());
        return;
    }
    engine::Ref<PressStageRV> self(this);
    neutralized_ = press->OnNeutralized.Subscribe([self] {
        if (self) self->OnComplete();
    });
    snapped_ = press->OnSnapped.Subscribe([self] {
        if (!self || !self->press || !self->press->Kernel) return;
        SnapSigns::SetHints(self->SnapHints, false);
        // Just in front of the ram's warning stripe, before it hops up.
        self->signs_.ShowCount(self->SnapPopup, &self->GetTransform(),
                               self->press->Kernel->GetTransform().Position() + glm::vec3(0.0f, 0.6f, -0.8f), self->press->Snaps(),
                               self->press->SnapsToStop, "PressStageRV " + self->GetName());
    });
}

void PressStageRV::OnCompleteWatchingRV() {
    StageRV::OnCompleteWatchingRV();
    // A strip may have counted before the video ended, and then the hints have done their work and
    // stay down.
    if (AgreedToHelp() && press && press->Active() && press->Snaps() == 0) SnapSigns::SetHints(SnapHints, true);
}

void PressStageRV::OnComplete() {
    SnapSigns::SetHints(SnapHints, false);
    StageRV::OnComplete();
}

// With SnapsToStop 5 and 3 snaps this answers false whatever the base would say; from 5 on the
// base decides.
bool PressStageRV::CheckComplete() const {
    // Arriving at a stop without enemies must not pass it before the press was stopped.
    if (press && press->Snaps() < press->SnapsToStop) return false;
    return StageRV::CheckComplete();
}

bool PressStageRV::HazardRunning() const { return press && press->Active() && press->Rate() > 0.0f; }

// `part` is written as soon as there is a ram, even if no stop body is left and the result is
// false; `anchor` is then untouched, so callers must check the result first.
bool PressStageRV::SnapTarget(glm::vec3& part, glm::vec3& anchor) const {
    if (!press || !press->Kernel) return false;
    part = press->Kernel->GetTransform().Position();
    return NearestAnchorPoint(part, StopBodies, anchor);
}
