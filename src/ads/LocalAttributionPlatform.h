// The mediation layer's attribution platform on the desktop: purchases, ad revenue and named
// attribution events go to the local tracking SDK, which writes them into the analytics log beside
// the milestones.
#pragma once
#include "ads/IMediator.h"

namespace Kernel::Advertising {

class LocalAttributionPlatform : public IAttribution {
public:
    void Initialize() override;
    void TrackInAppPurchaseEvent(const std::string& currency, double amount, const std::string& itemType, const std::string& itemId) override;
    void TrackAdRevenue(const std::string& network, const std::string& placement, double revenue, const std::string& currency) override;
    void TrackAttributionEvent(const std::string& name, const std::map<std::string, std::string>& values) override;
};

}  // namespace Kernel::Advertising
