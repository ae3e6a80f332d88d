// The analytics calls the ad stack makes: a rewarded video earned (with why it was asked for and
// the level; also reported as the first one ever and of the run) and an interstitial requested. The analytics dispatcher implements it; with no
// dispatcher in the scenes nothing is sent.
#pragma once
#include <cstdint>
#include <string>

namespace Kernel::Advertising {

class IAdAnalytics {
public:
    virtual ~IAdAnalytics() = default;
    virtual void RewardedTriggered(const std::string& reason, int32_t level) = 0;
    virtual void RewardedVideoShown(const std::string& reason, int32_t level) = 0;
    virtual void InterstitialShowSucceeded(int32_t level) = 0;
};

}  // namespace Kernel::Advertising
