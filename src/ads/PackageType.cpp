/*
 * Builds the path of the mediator's configuration file, below the StreamingAssets folder of the
 * engine's content directory.
 */
#include "ads/PackageType.h"

#include "engine/core/Asset.h"

namespace Kernel::Advertising {

std::string OzmoBrixToponConstants::StreamingAssetsPath() { return engine::Assets::ContentDir() + "/StreamingAssets"; }
std::string OzmoBrixToponConstants::CONFIG_FILE() { return StreamingAssetsPath() + "/Velk Games/Velk Brix/Mediators/Topon/Android-config.json"; }

}  // namespace Kernel::Advertising
