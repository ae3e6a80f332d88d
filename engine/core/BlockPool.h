// Memory for short-lived runtime records made in play (routine frames and their shared state):
// blocks in power-of-two size classes that go back to a free list when released and are taken
// again by the next request of their class, so a routine started every few frames allocates only
// while more of its size are alive at once than ever before. Requests above the largest class go
// to the heap. Blocks are never handed back to the heap; the pool lives for the whole process.
#pragma once
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_BLOCKPOOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_BLOCKPOOL_OFF 1
#endif
#endif

namespace engine {

// Under the address sanitizer every block comes from the heap, so a use after release is caught.
class BlockPool {
public:
    static constexpr size_t kMinBlock = 64;
    static constexpr size_t kMaxBlock = 4096;

    static void* Allocate(size_t size) {
        const int c = ClassOf(size);
        if (c < 0) return ::operator new(size);
        Pools& p = Get();
        std::lock_guard<std::mutex> lock(p.mutex);
        std::vector<void*>& free = p.free[c];
        if (free.empty()) {
            void* block = ::operator new(kMinBlock << c);
            ++p.made[c];
            free.reserve(p.made[c]);  // handing every block back never grows the list
            return block;
        }
        void* block = free.back();
        free.pop_back();
        return block;
    }
    static void Free(void* block, size_t size) noexcept {
        if (!block) return;
        const int c = ClassOf(size);
        if (c < 0) {
            ::operator delete(block);
            return;
        }
        Pools& p = Get();
        std::lock_guard<std::mutex> lock(p.mutex);
        p.free[c].push_back(block);  // capacity reserved when the block was made
    }

    // Makes blocks up front so that `count` requests of `size` can be alive at once without the
    // heap (a manager that knows how many of its records a level needs).
    static void Reserve(size_t size, size_t count) {
        const int c = ClassOf(size);
        if (c < 0) return;
        Pools& p = Get();
        std::lock_guard<std::mutex> lock(p.mutex);
        std::vector<void*>& free = p.free[c];
        if (p.made[c] >= count) return;
        free.reserve(count);
        for (; p.made[c] < count; ++p.made[c]) free.push_back(::operator new(kMinBlock << c));
    }

    // A standard allocator over the pool (for std::allocate_shared).
    template <class T>
    struct Allocator {
        using value_type = T;
        Allocator() = default;
        template <class U>
        Allocator(const Allocator<U>&) noexcept {}
        T* allocate(size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
        void deallocate(T* p, size_t n) noexcept { Free(p, n * sizeof(T)); }
        template <class U>
        bool operator==(const Allocator<U>&) const noexcept { return true; }
    };

private:
    static constexpr int kClasses = 7;  // 64 .. 4096
    struct Pools {
        std::mutex mutex;
        std::vector<void*> free[kClasses];
        size_t made[kClasses] = {};
    };
    static int ClassOf(size_t size) {
#ifdef ENGINE_BLOCKPOOL_OFF
        (void)size;
        return -1;
#endif
        size_t block = kMinBlock;
        for (int c = 0; c < kClasses; ++c, block <<= 1)
            if (size <= block) return c;
        return -1;
    }
    // Never destroyed: routines may end during static destruction.
    static Pools& Get() {
        static Pools* p = new Pools;
        return *p;
    }
};

}  // namespace engine
