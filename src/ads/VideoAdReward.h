// What the ad network grants for a watched rewarded video: a reward name and amount, and the
// placement it was shown for.
#pragma once
#include <cstdint>
#include <string>

namespace Kernel::Advertising {

class VideoAdReward {
public:
    VideoAdReward() = default;
    VideoAdReward(std::string name, int32_t amount) : rewardName(std::move(name)), rewardAmount(amount) {}
    VideoAdReward(std::string placement, std::string name, int32_t amount)
        : rewardName(std::move(name)), rewardAmount(amount), placementName(std::move(placement)) {}

    const std::string& getRewardName() const { return rewardName; }
    int32_t getRewardAmount() const { return rewardAmount; }
    const std::string& getPlacementName() const { return placementName; }

    std::string rewardName;
    int32_t rewardAmount = 0;
    std::string placementName;
};

}  // namespace Kernel::Advertising
