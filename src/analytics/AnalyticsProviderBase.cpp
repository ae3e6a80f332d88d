/*
 * Writes each analytics event as a readable log line and, in the release provider, passes it on to
 * two more receivers. An SDK provider method first calls its base version for the log line, then
 * sends a structured event to the shared AnalyticsSdk, then tells the ad mediation layer if one
 * exists. The providers keep no state of their own, so an event is complete in its arguments.
 */
#include "analytics/AnalyticsProviderBase.h"

#include <charconv>

#include "ads/OzmoBrix.h"
#include "analytics/AnalyticsSdk.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Reflection.h"

namespace Kernel::Analysis {

static engine::TypeBuilder<AnalyticsProviderBase> regBase_ =
    engine::TypeBuilder<AnalyticsProviderBase>("AnalyticsProviderBase").Base<engine::Component>();
static engine::TypeBuilder<AnalyticsSdkProvider> regSdk_ = engine::TypeBuilder<AnalyticsSdkProvider>("AnalyticsSdkProvider").Base<AnalyticsProviderBase>();

// to_chars without a precision picks the shortest text that reads back as the same float and
// ignores the locale: 0.1f gives 0.1. It writes no terminator, hence the string built up to r.ptr,
// and 32 characters hold the longest float, so the error code is not looked at.
std::string AnalyticsProviderBase::FloatText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void AnalyticsProviderBase::ProgressionEvent(ProgressionStatus status, const std::string& progression01) {
    engine::Log::Debug("<color=#3399ff><b>[Analytics Progression]: </b>{0}, Progression: {1}</color>", ProgressionStatusName(status), progression01);
}

void AnalyticsProviderBase::DesignEvent(const std::string& eventName) {
    engine::Log::Debug("<color=#3399ff><b>[Analytics Design]: </b>{0}</color>", eventName);
}

void AnalyticsProviderBase::DesignEvent(const std::string& eventName, float eventValue) {
    engine::Log::Debug("<color=#3399ff><b>[Analytics Design]: </b>{0}, Value: {1}</color>", eventName, FloatText(eventValue));
}

void AnalyticsProviderBase::ResourceEvent(ResourceFlowType flowType, int32_t amount, const std::string& currency, const std::string& type,
                                          const std::string& id) {
    // "Type" appears twice in the line: the first is the direction (Source or Sink), the second
    // the caller's type text. The currency is also printed ahead of the amount, the reverse of the
    // parameter order.
    engine::Log::Debug("<color=#3399ff><b>[Analytics Resource]: </b>Type {0}, Currency: {1}, Amount: {2}, Type: {3}, Id: {4}</color>",
                      ResourceFlowTypeName(flowType), currency, amount, type, id);
}

void AnalyticsSdkProvider::ProgressionEvent(ProgressionStatus status, const std::string& progression01) {
    AnalyticsProviderBase::ProgressionEvent(status, progression01);
    // The game clock of the level too: headless runs play far faster than the wall clock.
    AnalyticsSdk::Shared().Send("analytics", "progression",
                                {{"status", ProgressionStatusName(status)}, {"progression", progression01}, {"levelTime", engine::Time::TimeSinceLevelLoad()}});
    // Existing() is tested for null, so with no mediation layer the event still reaches the log
    // and the SDK.
    if (auto* layer = Kernel::Advertising::OzmoBrix::Existing()) layer->TrackProgressionEvent(status, progression01);
}

void AnalyticsSdkProvider::DesignEvent(const std::string& eventName) {
    AnalyticsProviderBase::DesignEvent(eventName);
    // No "value" key is written here, so a reader of the events can tell an event without a value
    // from one whose value is 0.
    AnalyticsSdk::Shared().Send("analytics", "design", {{"name", eventName}});
    if (auto* layer = Kernel::Advertising::OzmoBrix::Existing()) layer->TrackDesignEvent(eventName);
}

void AnalyticsSdkProvider::DesignEvent(const std::string& eventName, float eventValue) {
    AnalyticsProviderBase::DesignEvent(eventName, eventValue);
    // JSON numbers are held as doubles, so the float is widened: 0.1f is written as
    // 0.10000000149011612 here while the log line shows 0.1.
    AnalyticsSdk::Shared().Send("analytics", "design", {{"name", eventName}, {"value", eventValue}});
    if (auto* layer = Kernel::Advertising::OzmoBrix::Existing()) layer->TrackDesignEvent(eventName, eventValue);
}

void AnalyticsSdkProvider::ResourceEvent(ResourceFlowType flowType, int32_t amount, const std::string& currency, const std::string& type,
                                         const std::string& id) {
    AnalyticsProviderBase::ResourceEvent(flowType, amount, currency, type, id);
    AnalyticsSdk::Shared().Send("analytics", "resource",
                                {{"flow", ResourceFlowTypeName(flowType)}, {"amount", amount}, {"currency", currency}, {"type", type}, {"id", id}});
    // The layer takes the currency before the amount, and the amount as a float. Floats hold whole
    // numbers exactly up to 16777216, so 16777217 would arrive there as 16777216; the SDK event
    // keeps the exact integer.
    if (auto* layer = Kernel::Advertising::OzmoBrix::Existing())
        layer->TrackResourceEvent(flowType, currency, static_cast<float>(amount), type, id);
}

}  // namespace Kernel::Analysis
