// A recorded input session: one snapshot per frame, saved with the model's full form so it can
// be played back later.
#pragma once
#include <vector>

#include "core/kernel/HyperModel.h"
#include "play/InputSnapshot.h"

class InputHistory : public Kernel::HyperModel {
public:
    std::vector<InputSnapshot> history;  // saved
    float duration = 0.0f;
    void Reset() override { history.clear(); }
    bool LoadsFullForm() const override { return true; }
};
