// The mediation layer's analytics platform on the desktop: every tracking call the layer forwards
// becomes one line of the local analytics log, marked "mediation" (so the game's own dispatcher
// lines, marked "analytics", are not counted twice by the report), carrying the custom dimensions
// set so far. Calls may come from the ad network's threads.
#pragma once
#include <array>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/IMediator.h"

namespace Kernel::Advertising {

class LocalAnalyticsPlatform : public IAnalyticsComponent {
public:
    static constexpr const char* kSource = "mediation";

    void Initialize() override;
    void TrackInAppPurchaseEvent(const std::string& currency, double amount, const std::string& itemType, const std::string& itemId) override;
    void TrackResourceEvent(Kernel::Analysis::ResourceFlowType flow, const std::string& currency, float amount, const std::string& itemType,
                            const std::string& itemId) override;
    void TrackProgressionEvent(Kernel::Analysis::ProgressionStatus status, const std::string& progression01, const std::string& progression02,
                               const std::string& progression03) override;
    void TrackErrorEvent(const std::string& severity, const std::string& message) override;
    void TrackDesignEvent(const std::string& eventName, std::optional<float> value) override;
    void TrackAdEvent(const std::string& action, const std::string& adType, const std::string& placement) override;
    void TrackAdRevenue(const std::string& network, const std::string& placement, double revenue, const std::string& currency) override;
    void SetCustomDimension(int index, const std::string& value) override;

private:
    void Send(const std::string& event, nlohmann::json params);

    std::mutex mutex_;
    std::array<std::string, 3> dimensions_;
};

}  // namespace Kernel::Advertising
