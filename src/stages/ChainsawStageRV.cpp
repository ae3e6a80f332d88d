/*
 * Runs a rescue stop in which the player tapes balloons to fixed bodies to slow a descending saw.
 * The stage starts with its balloons disabled; the begin trigger enables them and sets the saw
 * moving, and the rescue video pauses both. Each qualifying tape arrives through OnTapeAttached,
 * raises snaps and lowers the saw's Speed, until the required count completes the stage. isActive
 * gates the counting, so tapes attached before or after the stop have no effect.
 */
#include "stages/ChainsawStageRV.h"

#include <algorithm>
#include <limits>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "stages/RescueAnchors.h"
#include "engine/physics/Rigidbody.h"
#include "props/Balloon.h"
#include "stages/ChainSawRV.h"
#include "tape/Tape.h"

static engine::TypeBuilder<ChainsawStageRV> reg_ = engine::TypeBuilder<ChainsawStageRV>("ChainsawStageRV")
                                                       .Base<StageRV>()
                                                       .Field("BalloonUpForce", &ChainsawStageRV::BalloonUpForce)
                                                       .Field("ChainSaw", &ChainsawStageRV::ChainSaw)
                                                       .Field("StopBodies", &ChainsawStageRV::StopBodies)
                                                       .Field("SnapsToStop", &ChainsawStageRV::SnapsToStop)
                                                       .Field("SnapPopup", &ChainsawStageRV::SnapPopup)
                                                       .Field("SnapHints", &ChainsawStageRV::SnapHints);

namespace {
// A null body never matches, so an empty reference in the tape's list cannot pass for a missing
// anchor.
bool Holds(const std::vector<TapeBodyRef>& all, const engine::Rigidbody* body) {
    return body && std::any_of(all.begin(), all.end(), [body](const TapeBodyRef& b) { return b.Get() == body; });
}
}  // namespace

// Searches below the stage on every call, so the result follows balloons that are added or
// removed.
std::vector<Balloon*> ChainsawStageRV::Balloons() const { return GetComponentsInChildren<Balloon>(true); }

void ChainsawStageRV::Awake() {
    StageRV::Awake();
    // A saw set in the authored data wins; the search only fills a gap.
    if (!ChainSaw) ChainSaw = GetComponentInChildren<ChainSawRV>();
    if (!ChainSaw) engine::Log::Error("ChainsawStageRV {0}: no ChainSaw; nothing threatens the victims", GetName());
    if (StopBodies.empty()) engine::Log::Error("ChainsawStageRV {0}: no StopBodies to tie the balloons to; the saw cannot be stopped", GetName());
    if (Balloons().empty()) engine::Log::Error("ChainsawStageRV {0}: no Balloon below the stage; the saw cannot be stopped", GetName());
    if (SnapsToStop < 1)
        engine::Log::Error("ChainsawStageRV {0}: SnapsToStop {1} is below 1; the first snap silences the saw but never wins the stop",
                           GetName(), SnapsToStop);
    for (Balloon* b : Balloons()) b->SetUpForce(BalloonUpForce, BalloonUpForce);
    // Until the player arrives the saw and its balloons wait where they were hung.
    for (Balloon* b : Balloons()) b->SetEnabled(false);
    SetSnapHints(false);
}

void ChainsawStageRV::SetSnapHints(bool shown) { SnapSigns::SetHints(SnapHints, shown); }

// Saw and balloons are held and released together, so neither gains ground while the other waits.
void ChainsawStageRV::SetPause(bool pause) {
    if (ChainSaw) ChainSaw->SetPause(pause);
    for (Balloon* b : Balloons()) b->SetEnabled(!pause);
}

// Turns false with the last snap as well, because that brings Speed down to 0.
bool ChainsawStageRV::HazardRunning() const { return isActive && ChainSaw && ChainSaw->Speed > 0.0f; }

// Returns false, with part and anchor untouched, when no balloon has an anchor point to pair with;
// callers must check the result first.
bool ChainsawStageRV::SnapTarget(glm::vec3& part, glm::vec3& anchor) const {
    // The balloon nearest to an anchor: one strip can cover both.
    float best = std::numeric_limits<float>::max();
    for (Balloon* b : Balloons()) {
        glm::vec3 a;
        const glm::vec3 p = b->GetTransform().Position();
        if (!NearestAnchorPoint(p, StopBodies, a)) continue;
        // The comparison is strict, so of two equally near balloons the first one found is kept.
        if (const float d = glm::length(p - a); d < best) {
            best = d;
            part = p;
            anchor = a;
        }
    }
    return best < std::numeric_limits<float>::max();
}

void ChainsawStageRV::ShowSnapCount() {
    if (!ChainSaw) return;
    // Just in front of the saw's housing, facing the player, before it hops up.
    signs_.ShowCount(SnapPopup, &GetTransform(), ChainSaw->GetTransform().Position() + glm::vec3(0.0f, 0.9f, -0.7f), snaps, SnapsToStop,
                     "ChainsawStageRV " + GetName());
}

void ChainsawStageRV::OnBeginTrigger() {
    StageRV::OnBeginTrigger();
    // Anything the offer paused (a video that already ended) is undone here: the saw runs.
    if (!ChainSaw) return;
    // Also wakes the balloons that Awake disabled, before the saw starts to move.
    SetPause(false);
    ChainSaw->BeginMove();
}

void ChainsawStageRV::OnBeginWatchingRV() {
    StageRV::OnBeginWatchingRV();
    SetPause(true);
}

void ChainsawStageRV::OnCompleteWatchingRV() {
    StageRV::OnCompleteWatchingRV();
    SetPause(false);
    // The hints are for a player who accepted the help and has not made a snap yet; the first snap
    // hides them for good.
    if (AgreedToHelp() && isActive && snaps == 0) SetSnapHints(true);
}

void ChainsawStageRV::OnComplete() {
    SetSnapHints(false);
    StageRV::OnComplete();
    if (ChainSaw) ChainSaw->OnStageComplete();
}

// A tape counts once, and only if its bodies include at least one stop body and at least one
// balloon. Taping a balloon to anything else, or two balloons together, changes nothing.
void ChainsawStageRV::OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>&, Tape* tape) {
    if (!tape || !isActive) return;
    // The same tape may be passed in again, so one already counted is turned away here.
    for (const auto& t : processedTapes)
        if (t.Get() == tape) return;
    const std::vector<Balloon*> balloons = Balloons();
    bool anchored = false;
    // Any one of the stop bodies will do; they need not all be covered.
    for (const auto& s : StopBodies) anchored = anchored || Holds(all, s.Get());
    bool ballooned = false;
    for (Balloon* b : balloons) ballooned = ballooned || Holds(all, b->Body());
    if (!anchored || !ballooned) return;
    // Only the balloons this tape holds blink, not every balloon of the stage.
    for (const TapeBodyRef& body : all)
        for (Balloon* b : balloons)
            if (body && body.Get() == b->Body()) flash_.Blink(this, b->GetSceneObject(), RenderersBelow(b->GetSceneObject()));
    // Recorded only after passing both tests, so a tape that has reached just one side can still
    // count in a later call.
    processedTapes.emplace_back(tape);
    if (ChainSaw) flash_.Blink(this, ChainSaw->GetSceneObject(), RenderersBelow(ChainSaw->GetSceneObject()));
    ++snaps;
    SetSnapHints(false);
    ShowSnapCount();
    // Speed falls in equal steps: with SnapsToStop 3 it goes from 1 to about 0.67, 0.33 and 0. The
    // test for a positive count avoids a division by zero.
    if (ChainSaw) ChainSaw->Speed = SnapsToStop > 0 ? std::clamp(1.0f - float(snaps) / float(SnapsToStop), 0.0f, 1.0f) : 0.0f;
    if (snaps == SnapsToStop) {
        // Cleared before OnComplete, so the stage already counts as inactive while completion runs
        // and further tapes are ignored.
        isActive = false;
        OnComplete();
    }
}
