// Marks a price label of the shop's buying buttons as the reduced (after-video) price or the full
// one, so layouts can tell the two apart. It has no behaviour.
#pragma once
#include "engine/core/Component.h"

namespace Views::Shop {

class RewardedButtonPriceTag : public engine::Component {
public:
    bool IsDiscount = false;

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace Views::Shop
