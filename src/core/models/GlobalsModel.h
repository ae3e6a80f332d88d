// The economy constants: tape-skin unlock price and its discount after a video, and the total
// reward multiplier offered on the victory screen.
#pragma once
#include <cstdint>

#include "engine/core/Asset.h"

namespace Models {

class GlobalsModel : public engine::Asset {
public:
    int32_t TapeUnlockPrice = 500;
    int32_t TapeUnlockRewardedDiscount = 50;  // percent
    int32_t WinMul = 3;
};

}  // namespace Models
