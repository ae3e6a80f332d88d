/*
 * Drives a ram down once while strips slow it. OnEnterStage starts the Stroke routine, which moves
 * the ram a little each frame for as long as `active` holds. OnTapeAttached raises `snaps`, Rate
 * turns that into a speed, and the routine picks it up on its next step. The video callbacks
 * switch `active` and the hum together.
 */
#include "stages/PressRV.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "tape/Tape.h"

static engine::TypeBuilder<PressRV> reg_ = engine::TypeBuilder<PressRV>("PressRV")
                                               .Base<engine::Component>()
                                               .Field("Duration", &PressRV::Duration)
                                               .Field("Kernel", &PressRV::Kernel)
                                               .Field("MoveDistance", &PressRV::MoveDistance)
                                               .Field("MoveEase", &PressRV::MoveEase)
                                               .Field("SnapsToStop", &PressRV::SnapsToStop);

void PressRV::Awake() {
    audioSource = GetComponent<engine::AudioSource>();
    if (audioSource) {
        // Kept because SetHum writes 0 to the source's volume when it mutes.
        defaultVolume = audioSource->Volume;
        audioSource->PlayOnAwake = false;
    }
    if (!Kernel) engine::Log::Error("PressRV {0}: no Kernel (the ram) set; the press stays still", GetName());
    if (SnapsToStop < 1) {
        engine::Log::Error("PressRV {0}: SnapsToStop {1} is below 1; one snap stops it", GetName(), SnapsToStop);
        SnapsToStop = 1;
    }
}

// The share of full speed left: 1 of 4 snaps gives 0.75, 4 of 4 gives 0. Awake keeps SnapsToStop
// at 1 or more, so the division holds.
float PressRV::Rate() const { return std::clamp(1.0f - float(snaps) / float(SnapsToStop), 0.0f, 1.0f); }

void PressRV::SetHum(bool on) {
    if (!audioSource) return;
    if (on && !audioSource->IsPlaying()) audioSource->Play();
    audioSource->Volume = on ? defaultVolume : 0.0f;
    audioSource->ApplyVolume();
    // While snaps are still missing the clip is just muted and can come back; at rate 0 it stops.
    if (!on && Rate() <= 0.0f) audioSource->Stop();
}

void PressRV::OnEnterStage(StageRV*) {
    active = true;
    // A second routine would take the lowered ram as its start and push it further down.
    if (!Kernel || stroking_) return;
    stroking_ = true;
    StartRoutine(Stroke());
}

void PressRV::OnBeginWatchingRV() {
    // Freezes the stroke where it is, and strips attached meanwhile do not count.
    active = false;
    SetHum(false);
}

void PressRV::OnCompleteWatchingRV() {
    // A press neutralised before the video ended stays still.
    if (snaps >= SnapsToStop) return;
    active = true;
    SetHum(true);
}

engine::Routine PressRV::Stroke() {
    engine::Ref<engine::SceneObject> ram = Kernel;
    const glm::vec3 start = ram->GetTransform().LocalPosition();
    const glm::vec3 end = start - glm::vec3(0.0f, 1.0f, 0.0f) * MoveDistance;
    float t = 0.0f;
    SetHum(true);
    while (t < Duration && ram) {
        if (active) {
            const float k = Rate();
            if (k <= 0.0f) break;
            // Snaps stretch the stroke: at rate 0.75 a Duration of 3 takes 4 seconds.
            t += k * engine::Time::DeltaTime();
            // The outer clamp cuts eases that overshoot, so the ram stays between start and end.
            const float e = std::clamp(engine::Ease::Evaluate(MoveEase, std::clamp(t / Duration, 0.0f, 1.0f)), 0.0f, 1.0f);
            ram->GetTransform().SetLocalPosition(glm::mix(start, end, e));
        }
        // Waits on inactive frames too; otherwise a paused stroke would loop without end.
        co_await engine::WaitForEndOfFrame();
    }
    active = active && snaps < SnapsToStop;
    SetHum(false);
    // SetHum only mutes while the rate is above 0, so a stroke that ran its full length needs this
    // stop.
    if (audioSource) audioSource->Stop();
}

void PressRV::OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>&, Tape* tape) {
    // A strip refused here is not recorded, so it can still count if reported again after the
    // flash.
    if (flash_.Running() || !active || !tape || !Kernel) return;
    for (const auto& t : processedTapes)
        if (t.Get() == tape) return;
    if (all.size() < 2) return;
    auto* ramBody = Kernel->GetComponent<engine::Rigidbody>();
    if (!ramBody || std::none_of(all.begin(), all.end(), [ramBody](const TapeBodyRef& b) { return b.Get() == ramBody; })) return;
    std::vector<engine::MeshRenderer*> renderers;
    if (auto* r = Kernel->GetComponent<engine::MeshRenderer>()) renderers.push_back(r);
    else renderers = RenderersBelow(Kernel.Get());
    flash_.Blink(this, Kernel.Get(), renderers);
    ++snaps;
    processedTapes.emplace_back(tape);
    // State is settled before the events, so OnSnapped listeners already see the press inactive at
    // the last snap.
    if (snaps == SnapsToStop) {
        active = false;
        SetHum(false);
    }
    OnSnapped.Raise();
    if (snaps == SnapsToStop) {
        OnNeutralized.Raise();
    }
}
