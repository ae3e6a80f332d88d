// Coins earned at the last victory, kept beside the game model for the end-of-level screens.
#pragma once
#include <cstdint>

#include "core/kernel/HyperModel.h"

namespace Models {

class VictoryModel : public Kernel::HyperModel {
public:
    int32_t MoneyEarned = 0;
    void Reset() override { MoneyEarned = 0; }
};

}  // namespace Models
