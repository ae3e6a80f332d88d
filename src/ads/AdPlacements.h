// The advertising account's placement identifiers of this build (interstitial, rewarded video,
// banner), read from content/config/ads.json. Each is 14 lower-case hexadecimal characters; the
// banner one is the same the game controller loads the banner with.
#pragma once
#include <string>

#include "engine/core/Asset.h"

namespace Kernel::Advertising {

class AdPlacements : public engine::Asset {
public:
    std::string InterstitialPlacement;
    std::string RewardedPlacement;
    std::string BannerPlacement;

    static constexpr const char* kConfigFile = "config/ads.json";

    // Malformed identifiers are reported naming the file and the field; the asset still loads
    // (the network then refuses them, and the game carries on without ads).
    bool OnLoaded(std::string& error) override;
    static bool IsPlacementId(const std::string& text);
};

}  // namespace Kernel::Advertising
