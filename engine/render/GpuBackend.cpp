/*
 * Release calls GL only when a handle's epoch matches the current one, and resets the struct
 * either way.
 */
#include "engine/render/GpuBackend.h"

#include <epoxy/gl.h>

namespace engine::gpu {
namespace {
uint32_t g_epoch = 0;
// Kept apart from g_epoch, which a loss sets to 0, so epoch numbers are not handed out again.
uint32_t g_next = 0;
}  // namespace

uint32_t Epoch() { return g_epoch; }
void ContextCreated() { g_epoch = ++g_next; }
void ContextLost() { g_epoch = 0; }

void Release(GpuMesh& m) {
    if (m.epoch != 0 && m.epoch == g_epoch) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
    m = GpuMesh{};
}

void Release(GpuTexture& t) {
    if (t.epoch != 0 && t.epoch == g_epoch && t.id) glDeleteTextures(1, &t.id);
    t = GpuTexture{};
}

}  // namespace engine::gpu
