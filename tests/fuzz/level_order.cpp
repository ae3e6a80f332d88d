// The remote level order (LEVEL_LOADER) applied to the shipped catalogue, then every level looked up.
#include "FuzzSupport.h"
#include "core/kernel/DVR.h"
#include "core/levels/HyperLoader.h"
#include "engine/core/Asset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Runtime();
    static const auto shipped = [] {
        std::string error;
        return Kernel::HyperLoader::ReadCatalogue(engine::Assets::FullPath("levels.json"), error).value_or(std::vector<Kernel::SceneWrapper>{});
    }();
    Kernel::HyperLoader loader;
    loader.Levels = shipped;
    Kernel::DVR::LEVEL_LOADER = fuzz::Text(data, size);
    loader.TryBuildLevelsFromRemoteJson();
    Kernel::DVR::RestoreDefaults();
    for (int32_t level : {0, 1, 9, 10, 11, 1000, -5, 2147483647}) loader.findSceneByLevelIx(level);
    return 0;
}
