#include "engine/physics/detail/JointPool.h"

#include <mutex>
#include <new>

namespace engine::physics_detail {

namespace {

constexpr std::size_t kGrain = 16;   // every block keeps the default new alignment
constexpr std::size_t kClasses = 64;  // blocks up to a kilobyte; larger ones go to the heap

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex lock;
    FreeBlock* free[kClasses] = {};
};

Pool& ThePool() {
    // Never destroyed: joints of objects torn down at exit may come back after statics go.
    static Pool* pool = new Pool;
    return *pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

}  // namespace

void* JointPoolAlloc(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c == 0 || c >= kClasses) return ::operator new(size);
    Pool& pool = ThePool();
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        if (FreeBlock* b = pool.free[c]) {
            pool.free[c] = b->next;
            return b;
        }
    }
    return ::operator new(c * kGrain);
}

void JointPoolReserve(std::size_t size, std::size_t count) {
    const std::size_t c = ClassOf(size);
    if (c == 0 || c >= kClasses) return;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    std::size_t have = 0;
    for (FreeBlock* b = pool.free[c]; b && have < count; b = b->next) ++have;
    for (; have < count; ++have) {
        auto* b = static_cast<FreeBlock*>(::operator new(c * kGrain));
        b->next = pool.free[c];
        pool.free[c] = b;
    }
}

void JointPoolFree(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t c = ClassOf(size);
    if (c == 0 || c >= kClasses) {
        ::operator delete(p);
        return;
    }
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = pool.free[c];
    pool.free[c] = b;
}

}  // namespace engine::physics_detail
