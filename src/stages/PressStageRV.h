// A rescue stop under a hydraulic press: the stop is won when the press is neutralised by tape.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Asset.h"

#include "engine/core/Event.h"
#include "engine/physics/Rigidbody.h"
#include "stages/IRescueHazard.h"
#include "stages/SnapSigns.h"
#include "stages/StageRV.h"

class PressRV;

class PressStageRV : public StageRV, public IRescueHazard {
public:
    PressRV* Press() const { return press.Get(); }
    bool CheckComplete() const override;
    bool HazardRunning() const override;
    bool SnapTarget(glm::vec3& part, glm::vec3& anchor) const override;

    // ---- authored ----
    // What a strip may hold the ram to (pillars, the frame); the bot aims between them and the ram.
    std::vector<engine::Ref<engine::Rigidbody>> StopBodies;
    // Floating text copied over the ram at each counted strip; none shows when unset.
    std::shared_ptr<engine::Template> SnapPopup;
    // Ghost strips from the ram to the pillars, up once help is on its way until a strip counts.
    std::vector<engine::Ref<engine::SceneObject>> SnapHints;

    void Awake() override;
    void OnCompleteWatchingRV() override;
    void OnComplete() override;

private:
    engine::Ref<PressRV> press;
    engine::ScopedConnection neutralized_;
    engine::ScopedConnection snapped_;
    SnapSigns signs_;
};
