// One entry of the level catalogue: which level scene is played at a position of the play order,
// its world, and whether it takes part in the endless loop after the last level.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Kernel {

struct SceneWrapper {
    static constexpr bool kRecord = true;
    std::string scene;     // scene name; label in the developer console
    int32_t world = 0;     // chapter, for the world progress bar
    bool cycle = false;    // loops after the last level
    bool bonus = false;
    bool boss = false;
    bool tutorial = false;
    int32_t ix = 0;        // build index; level scenes start at 2
    int32_t order = 0;     // position in the play order (ascending)
};

// The remote level order: {"levels":[k0, k1, ...]}, one level scene number per catalogue entry.
struct LevelsDataWrapper {
    static constexpr bool kRecord = true;
    std::vector<int32_t> levels;
};

}  // namespace Kernel
