// The hydraulic press of a rescue stop: its ram creeps down on the victim from the moment the
// player arrives. Each new strip that holds the ram to something else slows it and flashes it;
// `SnapsToStop` of them stop it for good and neutralise it. It holds still during the video.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"
#include "stages/IRVStageChangeListener.h"
#include "stages/MachineFlash.h"
#include "tape/ITapeAttachListener.h"

namespace engine {
class AudioSource;
}

class PressRV : public engine::Component, public ITapeAttachListener, public IRVStageChangeListener {
public:
    engine::Event<> OnNeutralized;  // the last snap landed
    engine::Event<> OnSnapped;      // a strip counted, the last one included (raised before OnNeutralized)

    // ---- authored ----
    float Duration = 12.0f;                        // seconds of the full stroke at full rate
    engine::Ref<engine::SceneObject> Kernel;       // the ram: a rigid body and a mesh renderer
    float MoveDistance = 1.5f;                     // stroke, straight down in the ram's parent space
    engine::EaseType MoveEase = engine::EaseType::InOutSine;
    int32_t SnapsToStop = 5;

    int32_t Snaps() const { return snaps; }
    bool Active() const { return active; }
    // The ram's share of the stroke still allowed: 1 fresh, 0 stopped.
    float Rate() const;

    void OnTapeConnected(TapeRigidbody*, Tape*) override {}
    void OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>& just, Tape* tape) override;

    void OnStageComplete(StageRV*) override {}
    void OnEnterStage(StageRV* stage) override;
    void OnPlayerAgreedToHelp(StageRV*) override {}
    void OnPlayerRefusedToHelp(StageRV*) override {}
    void OnBeginWatchingRV() override;
    void OnCompleteWatchingRV() override;

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    engine::Routine Stroke();
    void SetHum(bool on);

    int32_t snaps = 0;
    bool active = false;
    bool stroking_ = false;
    std::vector<engine::Ref<Tape>> processedTapes;
    MachineFlash flash_;
    engine::Ref<engine::AudioSource> audioSource;
    float defaultVolume = 1.0f;
};
