/*
 * Turns each tracking call of the mediation layer into an event name and a JSON object of
 * parameters, which the local analytics SDK receives. The typed methods only build the parameters;
 * they all pass through Send, which adds the custom dimensions and the source mark. The dimensions
 * are the one piece of shared state, written by SetCustomDimension and read by Send under the same
 * mutex. A dimension therefore shows up only on events sent after it was set.
 */
#include "ads/LocalAnalyticsPlatform.h"

#include "ads/VelkGamesLog.h"
#include "analytics/AnalyticsSdk.h"

namespace Kernel::Advertising {

// Registers the class under its name during static initialization, before any code asks for it.
static AnalyticsComponentTypes::Register<LocalAnalyticsPlatform> registration_("LocalAnalyticsPlatform");

void LocalAnalyticsPlatform::Initialize() { VelkGamesLog::Debug("[Velk Brix] Local analytics platform ready"); }

// Takes params by value, so the dimensions can be added without touching the caller's object.
void LocalAnalyticsPlatform::Send(const std::string& event, nlohmann::json params) {
    {
        // The lock covers reading the dimensions only and is released before the SDK is called.
        std::lock_guard<std::mutex> lock(mutex_);
        nlohmann::json dims = nlohmann::json::object();
        // Slots count from 0 and keys from 1: with slots "a", "" and "c" the event gets
        // dimension01 and dimension03, and the empty slot is left out.
        for (size_t i = 0; i < dimensions_.size(); ++i)
            if (!dimensions_[i].empty()) dims["dimension0" + std::to_string(i + 1)] = dimensions_[i];
        // With no dimension set the key is absent rather than an empty object.
        if (!dims.empty()) params["dimensions"] = std::move(dims);
    }
    Kernel::Analysis::AnalyticsSdk::Shared().Send(kSource, event, params);
}

void LocalAnalyticsPlatform::TrackInAppPurchaseEvent(const std::string& currency, double amount, const std::string& itemType,
                                                     const std::string& itemId) {
    Send("purchase", {{"currency", currency}, {"amount", amount}, {"itemType", itemType}, {"itemId", itemId}});
}

void LocalAnalyticsPlatform::TrackResourceEvent(Kernel::Analysis::ResourceFlowType flow, const std::string& currency, float amount,
                                                const std::string& itemType, const std::string& itemId) {
    Send("resource", {{"flow", Kernel::Analysis::ResourceFlowTypeName(flow)},
                      {"currency", currency},
                      {"amount", amount},
                      {"itemType", itemType},
                      {"itemId", itemId}});
}

void LocalAnalyticsPlatform::TrackProgressionEvent(Kernel::Analysis::ProgressionStatus status, const std::string& progression01,
                                                   const std::string& progression02, const std::string& progression03) {
    nlohmann::json params = {{"status", Kernel::Analysis::ProgressionStatusName(status)}, {"progression01", progression01}};
    // The deeper levels are optional: an empty one is left out of the event instead of being
    // logged as an empty string.
    if (!progression02.empty()) params["progression02"] = progression02;
    if (!progression03.empty()) params["progression03"] = progression03;
    Send("progression", std::move(params));
}

void LocalAnalyticsPlatform::TrackErrorEvent(const std::string& severity, const std::string& message) {
    Send("error", {{"severity", severity}, {"message", message}});
}

void LocalAnalyticsPlatform::TrackDesignEvent(const std::string& eventName, std::optional<float> value) {
    nlohmann::json params = {{"name", eventName}};
    // Tests whether a value was given, not what it is, so a value of 0 is still logged.
    if (value) params["value"] = *value;
    Send("design", std::move(params));
}

void LocalAnalyticsPlatform::TrackAdEvent(const std::string& action, const std::string& adType, const std::string& placement) {
    Send("ad", {{"action", action}, {"adType", adType}, {"placement", placement}});
}

void LocalAnalyticsPlatform::TrackAdRevenue(const std::string& network, const std::string& placement, double revenue,
                                            const std::string& currency) {
    Send("ad_revenue", {{"network", network}, {"placement", placement}, {"revenue", revenue}, {"currency", currency}});
}

void LocalAnalyticsPlatform::SetCustomDimension(int index, const std::string& value) {
    // Valid indices are 1 to 3; anything else is logged and dropped before the array is touched.
    if (index < 1 || index > 3) {
        VelkGamesLog::Warning("[Velk Brix] No custom dimension {0}; there are three", index);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Index 1 lands in slot 0. An empty value clears the dimension, as Send skips empty slots.
    dimensions_[static_cast<size_t>(index - 1)] = value;
}

}  // namespace Kernel::Advertising
