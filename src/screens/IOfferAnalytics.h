// What the screens report to analytics: a rewarded video was offered, with the offer's name and
// the level it belongs to. The analytics dispatcher implements it; with none in the scenes the
// screens send nothing.
#pragma once
#include <cstdint>
#include <string>

#include "core/kernel/AdHooks.h"

namespace Views {

class IOfferAnalytics {
public:
    virtual ~IOfferAnalytics() = default;
    virtual void RewardedSuggested(const std::string& name, int32_t level) = 0;
};

// The dispatcher among the loaded scenes, or null.
inline IOfferAnalytics* FindOfferAnalytics() {
    return dynamic_cast<IOfferAnalytics*>(Kernel::FindImplementer<IOfferAnalytics>());
}

}  // namespace Views
