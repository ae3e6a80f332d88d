// Baked navigation meshes kept by the hash of everything they are built from (the walkable
// triangles and the build settings), so a level opened again skips the voxel build that is most
// of a level switch. Kept in memory for the run, and on disk when a directory is set, so the next
// run of the same content starts warm. A damaged or foreign file is ignored and baked again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace engine {

class NavMeshCache {
public:
    // Where baked meshes are written and looked for; empty (the default) keeps them in memory only.
    static void SetDirectory(const std::string& dir);
    static const std::string& Directory();
    // The user's cache folder for the game: $XDG_CACHE_HOME/wrapstrike/navmesh, else ~/.cache/...
    static std::string DefaultDirectory();

    static uint64_t Key(const NavMeshBuildSettings& settings, const float* verts, int vertexCount, const int* tris, int triangleCount);
    // The baked data stored under `key`, from memory or disk.
    static bool Find(uint64_t key, std::vector<unsigned char>& data);
    static void Store(uint64_t key, const unsigned char* data, int size);
    // Forgets what is held in memory (files stay).
    static void ClearMemory();
    static std::string FileFor(uint64_t key);
};

}  // namespace engine
