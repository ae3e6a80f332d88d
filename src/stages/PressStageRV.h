// A rescue stop under a hydraulic press: the stop is won when the press is neutralised by tape.
#pragma once
#include "engine/core/Event.h"
#include "stages/StageRV.h"

class PressRV;

class PressStageRV : public StageRV {
public:
    PressRV* Press() const { return press.Get(); }
    bool CheckComplete() const override;

    void Awake() override;

private:
    engine::Ref<PressRV> press;
    engine::ScopedConnection neutralized_;
};
