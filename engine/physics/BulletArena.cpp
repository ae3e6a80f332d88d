#include "engine/physics/detail/BulletArena.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace engine::physics_detail {

namespace {

// Classes of 32 bytes to 16 MiB in powers of two; larger blocks go straight to the system.
constexpr int kClasses = 20;
constexpr size_t kSmallest = 32;
// Ahead of each block: its class, padded so the block keeps malloc's 16-byte alignment.
constexpr size_t kHeader = 16;

struct FreeBlock {
    FreeBlock* next;
};

struct Arena {
    std::mutex mutex;
    FreeBlock* free[kClasses] = {};
    BulletArenaStats stats;
};

Arena& TheArena() {
    static Arena* arena = new Arena;  // outlives every static Bullet object
    return *arena;
}

int ClassOf(size_t bytes) {
    size_t size = kSmallest;
    int k = 0;
    while (size < bytes && k < kClasses) {
        size <<= 1;
        ++k;
    }
    return k;
}

void* Allocate(size_t size) {
    const size_t need = size + kHeader;
    const int k = ClassOf(need);
    Arena& a = TheArena();
    std::lock_guard<std::mutex> lock(a.mutex);
    ++a.stats.allocations;
    void* raw = nullptr;
    if (k < kClasses && a.free[k]) {
        FreeBlock* b = a.free[k];
        a.free[k] = b->next;
        raw = b;
    } else {
        const size_t bytes = k < kClasses ? (kSmallest << k) : need;
        raw = std::malloc(bytes);
        if (!raw) return nullptr;
        ++a.stats.systemAllocations;
        a.stats.bytesHeld += bytes;
    }
    *static_cast<size_t*>(raw) = static_cast<size_t>(k < kClasses ? k : kClasses) | (k < kClasses ? 0 : need << 8);
    return static_cast<char*>(raw) + kHeader;
}

void Release(void* p) {
    if (!p) return;
    char* raw = static_cast<char*>(p) - kHeader;
    const size_t tag = *reinterpret_cast<size_t*>(raw);
    const int k = static_cast<int>(tag & 0xFF);
    Arena& a = TheArena();
    std::lock_guard<std::mutex> lock(a.mutex);
    if (k >= kClasses) {
        a.stats.bytesHeld -= tag >> 8;
        std::free(raw);
        return;
    }
    auto* b = reinterpret_cast<FreeBlock*>(raw);
    b->next = a.free[k];
    a.free[k] = b;
}

// Before main, so no Bullet block is ever made by one allocator and freed by the other.
[[maybe_unused]] const bool g_installed = [] {
    btAlignedAllocSetCustom(&Allocate, &Release);
    return true;
}();

}  // namespace

BulletArenaStats BulletArena() {
    Arena& a = TheArena();
    std::lock_guard<std::mutex> lock(a.mutex);
    return a.stats;
}

}  // namespace engine::physics_detail
