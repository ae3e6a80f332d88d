// Counts heap allocations made through operator new while a counter is armed, so benchmarks can
// report "allocations per frame" next to their times. Include in exactly one source of a binary.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

namespace benchalloc {
inline std::atomic<long> g_allocs{0};
inline std::atomic<bool> g_armed{false};
struct Scope {
    Scope() { g_allocs = 0; g_armed = true; }
    ~Scope() { g_armed = false; }
    long Count() const { return g_allocs.load(); }
};
}  // namespace benchalloc

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (benchalloc::g_armed.load(std::memory_order_relaxed)) benchalloc::g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
