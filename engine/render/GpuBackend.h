// Bookkeeping of GPU copies across GL contexts: each context gets a new epoch, and handles made
// under an older one are dropped instead of being used or deleted. Only the renderer makes
// contexts current; without one every upload is skipped and nothing touches GL.
#pragma once
#include <cstdint>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine::gpu {

uint32_t Epoch();  // 0 while no context is current
void ContextCreated();
void ContextLost();
void Release(GpuMesh& m);
void Release(GpuTexture& t);

}  // namespace engine::gpu
