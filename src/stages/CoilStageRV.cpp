/*
 * Swings a body over the victim and counts the strips that tie it to an anchor. The stage
 * callbacks release and hold the coil through SetCoilKinematic, so its motion and its buzz change
 * together. OnTapeAttached does the counting; the last snap clears isActive, which ends the
 * counting and lets CheckComplete leave the decision to the base stage.
 */
#include "stages/CoilStageRV.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "stages/RescueAnchors.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "props/Destroyable.h"
#include "tape/Tape.h"

static engine::TypeBuilder<CoilStageRV> reg_ = engine::TypeBuilder<CoilStageRV>("CoilStageRV")
                                                   .Base<StageRV>()
                                                   .Field("Coil", &CoilStageRV::Coil)
                                                   .Field("SnapsToStop", &CoilStageRV::SnapsToStop)
                                                   .Field("StopBodies", &CoilStageRV::StopBodies)
                                                   .Field("SnapPopup", &CoilStageRV::SnapPopup)
                                                   .Field("SnapHints", &CoilStageRV::SnapHints);

namespace {
// The null test matters: an unset anchor must not match a tape body that also resolves to null.
bool Holds(const std::vector<TapeBodyRef>& all, const engine::Rigidbody* body) {
    return body && std::any_of(all.begin(), all.end(), [body](const TapeBodyRef& b) { return b.Get() == body; });
}
}  // namespace

void CoilStageRV::Awake() {
    StageRV::Awake();
    if (!Coil) engine::Log::Error("CoilStageRV {0}: no Coil set; nothing hangs over the victim", GetName());
    if (StopBodies.empty()) engine::Log::Error("CoilStageRV {0}: no StopBodies to pin the coil to; the coil stays still", GetName());
    if (SnapsToStop < 1) {
        engine::Log::Error("CoilStageRV {0}: SnapsToStop {1} is below 1; one snap stops it", GetName(), SnapsToStop);
        // The stop is tested by equality after the count goes up, so a value of 0 would never be
        // met.
        SnapsToStop = 1;
    }
    if (Coil) {
        buzz_ = Coil->GetComponent<engine::AudioSource>();
        if (buzz_) buzz_->PlayOnAwake = false;
    }
    SetCoilKinematic(true);
    SnapSigns::SetHints(SnapHints, false);
}

void CoilStageRV::SetCoilKinematic(bool k) {
    // Without anchors nothing could ever stop it: it stays where it was hung.
    if (Coil) Coil->SetIsKinematic(k || StopBodies.empty());
    SetBuzz(!k && isActive);
}

void CoilStageRV::SetBuzz(bool on) {
    if (!buzz_) return;
    if (on && !buzz_->IsPlaying()) buzz_->Play();
    if (!on) buzz_->Stop();
}

void CoilStageRV::OnBeginTrigger() {
    StageRV::OnBeginTrigger();
    if (isActive) SetCoilKinematic(false);
}

void CoilStageRV::OnBeginWatchingRV() {
    StageRV::OnBeginWatchingRV();
    SetCoilKinematic(true);
}

void CoilStageRV::OnCompleteWatchingRV() {
    StageRV::OnCompleteWatchingRV();
    if (isActive) SetCoilKinematic(false);
    // A strip that counted before the video ended keeps the hints hidden.
    if (AgreedToHelp() && isActive && snaps == 0) SnapSigns::SetHints(SnapHints, true);
}

bool CoilStageRV::CheckComplete() const {
    // A stop without a coil or anchors cannot be won by snaps, so it must not block completion
    // here.
    if (isActive && Coil && !StopBodies.empty()) return false;
    return StageRV::CheckComplete();
}

void CoilStageRV::OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>&, Tape* tape) {
    if (!tape || !isActive || !Holds(all, Coil.Get())) return;
    // One strip gives one snap, however many anchors it holds and however often it is reported.
    for (const auto& t : processedTapes)
        if (t.Get() == tape) return;
    const engine::Rigidbody* anchor = nullptr;
    for (const auto& b : StopBodies)
        if (Holds(all, b.Get())) {
            anchor = b.Get();
            break;
        }
    if (!anchor) return;
    // Recorded only after an anchor was found, so a strip that holds just the coil can still count
    // if it is reported again with an anchor.
    processedTapes.emplace_back(tape);
    // Blink skips the flash while an earlier one runs; the snap counts all the same.
    flash_.Blink(this, Coil->GetSceneObject(), RenderersBelow(Coil->GetSceneObject()));
    ++snaps;
    Coil->SetDrag(Coil->Drag() + 1.0f);
    SnapSigns::SetHints(SnapHints, false);
    // Just in front of the coil, before it hops up.
    signs_.ShowCount(SnapPopup, &GetTransform(), Coil->GetTransform().Position() + glm::vec3(0.0f, 1.0f, -0.9f), snaps, SnapsToStop,
                     "CoilStageRV " + GetName());
    // With SnapsToStop at 5, four snaps add 4 to the drag and the fifth freezes the coil. isActive
    // must fall before OnComplete, or CheckComplete would still report the stop as unfinished.
    if (snaps == SnapsToStop) {
        Coil->SetIsKinematic(true);
        isActive = false;
        SetBuzz(false);
        OnComplete();
    }
}

bool CoilStageRV::SnapTarget(glm::vec3& part, glm::vec3& anchor) const {
    if (!Coil) return false;
    part = Coil->GetTransform().Position();
    return NearestAnchorPoint(part, StopBodies, anchor);
}

void CoilStageRV::OnComplete() {
    SnapSigns::SetHints(SnapHints, false);
    StageRV::OnComplete();
    for (Destroyable* d : GetComponentsInChildren<Destroyable>(true)) d->IsEnabled = false;
}
