// The level catalogue (levels.json), read and checked against the shipped build list.
#include "FuzzSupport.h"
#include "core/levels/HyperLoader.h"
#include "core/utils/JsonHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::App& app = fuzz::Runtime();
    std::string error;
    auto levels = Utils::JsonHelper::FromJson<Kernel::SceneWrapper>(fuzz::Text(data, size), &error, "levels.json");
    // Text that cannot be read as a catalogue ends here, before the list is dereferenced and
    // moved.
    if (!levels) return 0;
    Kernel::HyperLoader loader;
    loader.Levels = Kernel::HyperLoader::CheckedAgainstBuildList(std::move(*levels), app.BuildList(), "levels.json");
    // The indexes cover zero, both sides of 10, a large level and the largest int32_t.
    for (int32_t level : {0, 1, 9, 10, 11, 1000, 2147483647}) loader.findSceneByLevelIx(level);
    loader.findNextWorldIx(0);
    return 0;
}
