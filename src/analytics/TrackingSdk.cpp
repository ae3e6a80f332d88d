/*
 * Passes events on to the shared analytics SDK under the "tracking" label, whose Send does the
 * rest. Init keeps the app key under the mutex and logs the channel; the two record calls take no
 * lock and work the same whether or not Init has run.
 */
#include "analytics/TrackingSdk.h"

#include "analytics/AnalyticsSdk.h"
#include "engine/core/Log.h"

namespace Kernel::Analysis {

std::shared_ptr<TrackingSdk> TrackingSdk::Shared() {
    static std::shared_ptr<TrackingSdk> sdk = std::make_shared<TrackingSdk>();
    return sdk;
}

void TrackingSdk::Init(const std::string& appKey, const std::string& channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    appKey_ = appKey;
    engine::Log::Debug("[Tracking SDK] started ({0})", channel.empty() ? std::string("no channel") : channel);
}

void TrackingSdk::RecordCustomEvent(const std::string& key) {
    engine::Log::Debug("[Tracking SDK] custom event {0}", key);
    AnalyticsSdk::Shared().Send("tracking", key);
}

void TrackingSdk::RecordEvent(const std::string& name, const nlohmann::json& params) {
    engine::Log::Debug("[Tracking SDK] event {0}", name);
    AnalyticsSdk::Shared().Send("tracking", name, params);
}

}  // namespace Kernel::Analysis
