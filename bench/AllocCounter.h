// Counts heap allocations while a counter is armed, so benchmarks can report "allocations per
// frame" next to their times. Counted at the C allocator (malloc, calloc, realloc and the aligned
// forms), which this header replaces for the whole process, so it sees what Bullet, Recast, SDL
// and the standard library allocate as well as operator new. Include in exactly one source of a
// binary.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define BENCHALLOC_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BENCHALLOC_SANITIZED 1
#endif

extern "C" {
// glibc's own allocator under the public names we replace.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace benchalloc {
inline std::atomic<long> g_allocs{0};
inline std::atomic<bool> g_armed{false};
// Called for each counted allocation when set (AllocTrace.h records where it came from).
inline void (*g_onAlloc)() = nullptr;
inline void Note() {
    if (!g_armed.load(std::memory_order_relaxed)) return;
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (g_onAlloc) g_onAlloc();
}
struct Scope {
    Scope() { g_allocs = 0; g_armed = true; }
    ~Scope() { g_armed = false; }
    long Count() const { return g_allocs.load(); }
};
}  // namespace benchalloc

#ifndef BENCHALLOC_SANITIZED
extern "C" {
void* malloc(size_t n) {
    benchalloc::Note();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    benchalloc::Note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    benchalloc::Note();
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t alignment, size_t n) {
    benchalloc::Note();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    benchalloc::Note();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    benchalloc::Note();
    void* p = __libc_memalign(alignment, n);
    if (!p && n) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

#endif  // BENCHALLOC_SANITIZED

// operator new goes to malloc above, which does the counting; a sanitized build keeps the
// sanitizer's malloc and counts operator new only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
#ifdef BENCHALLOC_SANITIZED
    benchalloc::Note();
#endif
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
