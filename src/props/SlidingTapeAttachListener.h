// One of a pair of sliding doors or platforms: taping the two together slows both down by a second
// per pass each time the strip reports, as if the tape dragged on them.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "tape/ITapeAttachListener.h"

class SlidingTapeAttachListener : public engine::Component, public ITapeAttachListener {
public:
    engine::Ref<engine::Rigidbody> otherSlider;

    void OnTapeConnected(TapeRigidbody*, Tape*) override {}
    void OnTapeAttached(const std::vector<TapeBodyRef>& all, const std::vector<TapeBodyRef>& just, Tape* tape) override;

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
