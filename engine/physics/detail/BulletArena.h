// Where Bullet's memory comes from: every btAlignedAlloc of the process goes to size-classed free
// lists that keep the blocks Bullet gives back, so the temporary arrays Bullet builds inside a
// step (the sorted pair list, island and solver arrays, broadphase tree nodes) are taken from what
// an earlier step returned instead of from the C allocator. Installed when the physics library is
// loaded, before any Bullet object exists; blocks are never handed back to the system.
#pragma once
#include <cstddef>
#include <cstdint>

namespace engine::physics_detail {

struct BulletArenaStats {
    uint64_t systemAllocations = 0;  // blocks the arena had to take from malloc
    uint64_t allocations = 0;        // requests Bullet made
    size_t bytesHeld = 0;            // in use or kept for reuse
};

BulletArenaStats BulletArena();

}  // namespace engine::physics_detail
