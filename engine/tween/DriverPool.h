// Storage for tween drivers: fixed-size blocks in a few size classes, handed back when a tween is
// released and reused by the next one, so tweens made in play (a coin flying to the counter, a
// button's pulse) allocate only while more of them are alive at once than ever before. A driver
// larger than the largest class comes from the heap.
#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/tween/TweenDriver.h"

namespace engine::detail {

class DriverPool {
public:
    static constexpr size_t kClasses[] = {160, 320, 1024};
    static constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
    static constexpr size_t kBlocksPerChunk = 32;

    // Returns the block to the pool (or the heap) after destroying the driver.
    struct Deleter {
        DriverPool* pool = nullptr;
        int sizeClass = -1;  // -1: from the heap
        void operator()(TweenDriver* d) const {
            if (!d) return;
            if (!pool || sizeClass < 0) {
                delete d;
                return;
            }
            d->~TweenDriver();
            pool->free_[static_cast<size_t>(sizeClass)].push_back(d);
        }
    };
    using Ptr = std::unique_ptr<TweenDriver, Deleter>;

    DriverPool() = default;
    DriverPool(const DriverPool&) = delete;
    DriverPool& operator=(const DriverPool&) = delete;

    template <class D, class... A>
    Ptr Make(A&&... args) {
        static_assert(alignof(D) <= alignof(std::max_align_t), "driver alignment beyond the pool's blocks");
        const int c = ClassFor(sizeof(D));
        if (c < 0) return Ptr(new D(std::forward<A>(args)...), Deleter{});
        void* block = Take(static_cast<size_t>(c));
        try {
            return Ptr(new (block) D(std::forward<A>(args)...), Deleter{this, c});
        } catch (...) {
            free_[static_cast<size_t>(c)].push_back(block);
            throw;
        }
    }

    // Makes room for `count` drivers of each class up front.
    void Reserve(size_t count) {
        for (size_t c = 0; c < kClassCount; ++c)
            while (capacity_[c] < count) Grow(c);
    }

private:
    static int ClassFor(size_t size) {
        for (size_t c = 0; c < kClassCount; ++c)
            if (size <= kClasses[c]) return static_cast<int>(c);
        return -1;
    }
    void* Take(size_t c) {
        if (free_[c].empty()) Grow(c);
        void* block = free_[c].back();
        free_[c].pop_back();
        return block;
    }
    void Grow(size_t c) {
        const size_t stride = (kClasses[c] + alignof(std::max_align_t) - 1) / alignof(std::max_align_t);
        chunks_.push_back(std::make_unique<std::max_align_t[]>(stride * kBlocksPerChunk));
        capacity_[c] += kBlocksPerChunk;
        // Room for every block of the class, so handing one back never grows the list.
        free_[c].reserve(capacity_[c]);
        std::max_align_t* base = chunks_.back().get();
        for (size_t i = 0; i < kBlocksPerChunk; ++i) free_[c].push_back(base + i * stride);
    }

    std::vector<std::unique_ptr<std::max_align_t[]>> chunks_;
    std::vector<void*> free_[kClassCount];
    size_t capacity_[kClassCount] = {};
};

}  // namespace engine::detail
