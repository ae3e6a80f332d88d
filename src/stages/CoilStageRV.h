// A rescue stop under a hanging electric coil: the heavy coil drops and swings on the victim once
// the player arrives; each new strip that pins it to an anchor drags on it and flashes it, and
// `SnapsToStop` of them freeze it and win the stop.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Asset.h"

#include "engine/core/Object.h"
#include "stages/IRescueHazard.h"
#include "stages/MachineFlash.h"
#include "stages/SnapSigns.h"
#include "stages/StageRV.h"
#include "tape/ITapeAttachListener.h"

namespace engine {
class AudioSource;
}

class CoilStageRV : public StageRV, public ITapeAttachListener, public IRescueHazard {
public:
    // ---- authored ----
    engine::Ref<engine::Rigidbody> Coil;
    int32_t SnapsToStop = 5;
    std::vector<engine::Ref<engine::Rigidbody>> StopBodies;
    // Floating text copied over the coil at each counted strip; none shows when unset.
    std::shared_ptr<engine::Template> SnapPopup;
    // Ghost strips from the coil to the posts, up once help is on its way until a strip counts.
    std::vector<engine::Ref<engine::SceneObject>> SnapHints;

    int32_t Snaps() const { return snaps; }
    bool IsActive() const { return isActive; }

    void OnTapeConnected(TapeRigidbody*, Tape*) override {}
    void OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>& just, Tape* tape) override;

    bool HazardRunning() const override { return isActive && Coil && !StopBodies.empty(); }
    bool SnapTarget(glm::vec3& part, glm::vec3& anchor) const override;

    void OnBeginTrigger() override;
    void OnBeginWatchingRV() override;
    void OnCompleteWatchingRV() override;
    // The stop's breakables stop taking damage: nothing more falls on the victim.
    void OnComplete() override;
    bool CheckComplete() const override;

    void Awake() override;

private:
    void SetCoilKinematic(bool k);
    void SetBuzz(bool on);

    int32_t snaps = 0;
    bool isActive = true;
    std::vector<engine::Ref<Tape>> processedTapes;
    MachineFlash flash_;
    SnapSigns signs_;
    engine::Ref<engine::AudioSource> buzz_;
};
