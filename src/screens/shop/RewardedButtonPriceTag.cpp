/*
 * Registers the price label component with reflection, so that its IsDiscount flag can be set by
 * name.
 */
#include "screens/shop/RewardedButtonPriceTag.h"

#include "engine/core/Reflection.h"

namespace Views::Shop {

static engine::TypeBuilder<RewardedButtonPriceTag> g_rewardedButtonPriceTagType =
    engine::TypeBuilder<RewardedButtonPriceTag>("RewardedButtonPriceTag").Base<engine::Component>().Field("IsDiscount", &RewardedButtonPriceTag::IsDiscount);

}  // namespace Views::Shop
