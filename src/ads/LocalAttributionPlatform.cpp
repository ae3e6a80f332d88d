/*
 * Passes purchases, ad revenue and named events on to the shared tracking SDK as JSON parameters.
 * It keeps no state of its own, so each call stands alone and is handed over at once.
 */
#include "ads/LocalAttributionPlatform.h"

#include "ads/VelkGamesLog.h"
#include "analytics/TrackingSdk.h"

namespace Kernel::Advertising {

// Registered by name during static initialization, before any code asks for it.
static AttributionTypes::Register<LocalAttributionPlatform> registration_("LocalAttributionPlatform");

void LocalAttributionPlatform::Initialize() { VelkGamesLog::Debug("[Velk Brix] Local attribution platform ready"); }

void LocalAttributionPlatform::TrackInAppPurchaseEvent(const std::string& currency, double amount, const std::string& itemType,
                                                       const std::string& itemId) {
    Kernel::Analysis::TrackingSdk::Shared()->RecordEvent("purchase", {{"currency", currency}, {"amount", amount}, {"itemType", itemType}, {"itemId", itemId}});
}

void LocalAttributionPlatform::TrackAdRevenue(const std::string& network, const std::string& placement, double revenue,
                                              const std::string& currency) {
    Kernel::Analysis::TrackingSdk::Shared()->RecordEvent("ad_revenue",
                                                         {{"network", network}, {"placement", placement}, {"revenue", revenue}, {"currency", currency}});
}

void LocalAttributionPlatform::TrackAttributionEvent(const std::string& name, const std::map<std::string, std::string>& values) {
    // Starts as an object so that an empty map gives {} and not a JSON null.
    nlohmann::json params = nlohmann::json::object();
    // Values stay strings: "5" is recorded as text, not as a number.
    for (const auto& [k, v] : values) params[k] = v;
    Kernel::Analysis::TrackingSdk::Shared()->RecordEvent(name, params);
}

}  // namespace Kernel::Advertising
