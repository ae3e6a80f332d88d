// Memory for joints and their world records. Tape binds what it touches with joints made in play,
// many of them for a short while; freed blocks are kept by size and handed out again, so binding
// in a level that has bound before takes nothing from the heap.
#pragma once
#include <cstddef>

namespace engine::physics_detail {

void* JointPoolAlloc(std::size_t size);
void JointPoolFree(void* p, std::size_t size) noexcept;
// Makes sure `count` blocks of `size` bytes are free, so that many joints can be made later
// without the heap.
void JointPoolReserve(std::size_t size, std::size_t count);

}  // namespace engine::physics_detail
