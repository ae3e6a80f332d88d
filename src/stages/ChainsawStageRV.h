// A rescue stop under a descending chainsaw held up by balloons: every new strip that ties a
// balloon to an anchor slows the saw and flashes it; `SnapsToStop` of them stop it and win the
// stop. During the rescue video the saw and the balloons hold still. Each counted strip also pops
// its count ("1/3") off the saw, so the player reads which throws worked.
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

class Balloon;
class ChainSawRV;

class ChainsawStageRV : public StageRV, public ITapeAttachListener, public IRescueHazard {
public:
    // ---- authored ----
    float BalloonUpForce = 6.0f;  // lift of every balloon below the stop, taped or not
    engine::Ref<ChainSawRV> ChainSaw;
    std::vector<engine::Ref<engine::Rigidbody>> StopBodies;
    int32_t SnapsToStop = 0;
    // Floating text copied over the saw at each counted strip; none shows when unset.
    std::shared_ptr<engine::Template> SnapPopup;
    // Marks of the throw that counts (ghost strips from a balloon to a post), shown once help is
    // on its way and kept until the first strip counts: a throw that misses leaves them up.
    std::vector<engine::Ref<engine::SceneObject>> SnapHints;

    int32_t Snaps() const { return snaps; }
    bool IsActive() const { return isActive; }

    void SetPause(bool pause);

    void OnTapeConnected(TapeRigidbody*, Tape*) override {}
    void OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>& just, Tape* tape) override;

    bool HazardRunning() const override;
    bool SnapTarget(glm::vec3& part, glm::vec3& anchor) const override;

    void OnBeginTrigger() override;
    void OnBeginWatchingRV() override;
    void OnCompleteWatchingRV() override;
    void OnComplete() override;

    void Awake() override;

private:
    std::vector<Balloon*> Balloons() const;
    void ShowSnapCount();
    void SetSnapHints(bool shown);

    int32_t snaps = 0;
    bool isActive = true;
    std::vector<engine::Ref<Tape>> processedTapes;
    MachineFlash flash_;
    SnapSigns signs_;
};
