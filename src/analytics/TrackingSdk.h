// The attribution / tracking SDK of the desktop build: it records the milestone events
// ("event_1" ... "event_12") in the analytics log, marked as tracking. Milestones recorded before
// it is started are kept and written then (the analytics SDK holds them).
#pragma once
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "core/kernel/Services.h"

namespace Kernel::Analysis {

class TrackingSdk : public Kernel::ITracking {
public:
    static std::shared_ptr<TrackingSdk> Shared();

    void Init(const std::string& appKey, const std::string& channel);
    void RecordCustomEvent(const std::string& key) override;
    // A named event with values (purchases, ad revenue, attribution events).
    void RecordEvent(const std::string& name, const nlohmann::json& params);

private:
    std::mutex mutex_;
    std::string appKey_;
};

}  // namespace Kernel::Analysis
