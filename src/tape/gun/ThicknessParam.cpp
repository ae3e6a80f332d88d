/*
 * Sets the thickness of the Tape on the same object once, in Start, from the remote width and the
 * level's reward flag.
 */
#include "tape/gun/ThicknessParam.h"

#include <algorithm>

#include "core/kernel/DVR.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "play/LevelController.h"
#include "tape/Tape.h"

static engine::TypeBuilder<ThicknessParam> reg_ = engine::TypeBuilder<ThicknessParam>("ThicknessParam")
                                                      .Base<engine::Component>()
                                                      .Field("extraThicknessMul", &ThicknessParam::extraThicknessMul);

void ThicknessParam::Start() {
    Tape* tape = GetComponent<Tape>();
    if (!tape) {
        engine::Log::Error("ThicknessParam {0}: no Tape beside it; nothing to size", GetName());
        return;
    }
    // The clamp comes before the reward, so the reward may pass kMaxThickness: a remote width of 3
    // becomes 2.5, then 3.5 with a multiplier of 1.4. Without a level controller the clamped width
    // is used as it is.
    float thickness = std::clamp(static_cast<float>(Kernel::DVR::TAPE_WIDTH), kMinThickness, kMaxThickness);
    auto lc = engine::FindObjectOfType<LevelController>();
    if (lc && lc->hasExtraTapeReward()) thickness *= extraThicknessMul;
    tape->Thickness = thickness;
}
