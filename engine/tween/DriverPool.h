// Storage for tween drivers, taken from the runtime's block pool: a driver's block goes back when
// its tween is released and is reused by the next one, so tweens made in play (a coin flying to
// the counter, a button's pulse) allocate only while more of them are alive at once than ever
// before.
#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "engine/core/BlockPool.h"
#include "engine/tween/TweenDriver.h"

namespace engine::detail {

class DriverPool {
public:
    // Destroys the driver and hands its block back. Drivers derive from TweenDriver alone, so the
    // driver's address is its block's.
    struct Deleter {
        size_t size = 0;
        void operator()(TweenDriver* d) const {
            if (!d) return;
            d->~TweenDriver();
            BlockPool::Free(d, size);
        }
    };
    using Ptr = std::unique_ptr<TweenDriver, Deleter>;

    template <class D, class... A>
    Ptr Make(A&&... args) {
        static_assert(alignof(D) <= alignof(std::max_align_t), "driver alignment beyond the pool's blocks");
        void* block = BlockPool::Allocate(sizeof(D));
        try {
            return Ptr(new (block) D(std::forward<A>(args)...), Deleter{sizeof(D)});
        } catch (...) {
            BlockPool::Free(block, sizeof(D));
            throw;
        }
    }

    // Makes room for `count` drivers of each size up to 1 KiB up front.
    void Reserve(size_t count) {
        for (size_t size = BlockPool::kMinBlock; size <= 1024; size *= 2) BlockPool::Reserve(size, count);
    }
};

}  // namespace engine::detail
