// What kind of package a component of the mediation layer is (the layer itself, an ad network, an
// analytics or attribution platform), and the identity of the ad network mediator's package with
// the place of its configuration file among the read-only assets.
#pragma once
#include <cstdint>
#include <string>

namespace Kernel::Advertising {

enum class PackageType : int32_t {
    CORE_PACKAGE = 0,
    MEDIATION_LAYER = 1,
    ATTRIBUTION_PLATFORM = 2,
    AD_NETWORK = 3,
    ANALYTICS_SYSTEM = 4,
    OTHER = 5,
};

class OzmoBrixToponConstants {
public:
    static constexpr const char* ID = "no_used_now";
    static constexpr PackageType TYPE = PackageType::MEDIATION_LAYER;
    // The read-only assets folder that files are read from as they are (content/StreamingAssets).
    static std::string StreamingAssetsPath();
    static std::string CONFIG_FILE();
};

}  // namespace Kernel::Advertising
