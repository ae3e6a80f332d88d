// What the shop reports to analytics beyond the ad stack's own calls: named design events (a tape
// bought at random). The analytics dispatcher implements it; with none in the scenes the shop
// sends nothing.
#pragma once
#include <string>

#include "core/kernel/AdHooks.h"

namespace Views::Shop {

class IShopAnalytics {
public:
    virtual ~IShopAnalytics() = default;
    virtual void DesignEvent(const std::string& eventName) = 0;
};

inline IShopAnalytics* FindShopAnalytics() {
    return dynamic_cast<IShopAnalytics*>(Kernel::FindImplementer<IShopAnalytics>());
}

}  // namespace Views::Shop
