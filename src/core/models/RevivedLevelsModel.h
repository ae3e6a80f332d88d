// The levels the player was revived past instead of winning them, oldest first, so the world strip
// can tell them from won ones. Saved in a file of its own beside the game model, whose save keeps
// its form. Only the latest kMax are kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/kernel/HyperModel.h"

namespace Models {

class RevivedLevelsModel : public Kernel::HyperModel {
public:
    static constexpr size_t kMax = 64;
    std::vector<int32_t> Levels;  // saved

    bool Contains(int32_t level) const;
    // Adds `level` (once) and saves.
    void Add(int32_t level);
    // Takes `level` out (it was won after all) and saves when it was there.
    void Remove(int32_t level);
    void Reset() override { Levels.clear(); }
};

}  // namespace Models
