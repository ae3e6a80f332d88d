// Where analytics events go. This base writes every event to the game's log in its colour-tagged
// form and is the provider used while developing; the release provider also hands them to the
// analytics SDK.
#pragma once
#include <cstdint>
#include <string>

#include "analytics/ProgressionStatus.h"
#include "engine/core/Component.h"

namespace Kernel::Analysis {

class AnalyticsProviderBase : public engine::Component {
public:
    virtual void Initialize() {}
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& progression01);
    virtual void DesignEvent(const std::string& eventName);
    virtual void DesignEvent(const std::string& eventName, float eventValue);
    virtual void ResourceEvent(ResourceFlowType flowType, int32_t amount, const std::string& currency = "Virtual",
                               const std::string& type = "Collect", const std::string& id = "Drop");

    // A float as the log shows it: the shortest text that reads back the same.
    static std::string FloatText(float v);

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

// The release provider: the log lines, and the same events to the analytics SDK and to the
// mediation layer's analytics platforms.
class AnalyticsSdkProvider : public AnalyticsProviderBase {
public:
    void ProgressionEvent(ProgressionStatus status, const std::string& progression01) override;
    void DesignEvent(const std::string& eventName) override;
    void DesignEvent(const std::string& eventName, float eventValue) override;
    void ResourceEvent(ResourceFlowType flowType, int32_t amount, const std::string& currency, const std::string& type,
                       const std::string& id) override;
};

}  // namespace Kernel::Analysis
