// Baked navigation meshes kept by the hash of everything they are built from (the walkable
// triangles and the build settings), so a level opened again skips the voxel build that is most
// of a level switch. Kept in memory for the run, and on disk when a directory is set, so the next
// run of the same content starts warm. The game also ships the meshes of its own levels, baked
// when it is built (tools/navbake): those folders are only read, after the user's cache. A
// damaged, foreign or stale file is ignored and baked again.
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
    // Read-only folders of meshes baked with the game, looked in after `Directory()`.
    static void SetShippedDirectories(std::vector<std::string> dirs);
    static const std::vector<std::string>& ShippedDirectories();

    static uint64_t Key(const NavMeshBuildSettings& settings, const float* verts, int vertexCount, const int* tris, int triangleCount);
    // The baked data stored under `key`, from memory or disk.
    static bool Find(uint64_t key, std::vector<unsigned char>& data);
    static void Store(uint64_t key, const unsigned char* data, int size);
    // Forgets what is held in memory (files stay).
    static void ClearMemory();
    static std::string FileFor(uint64_t key);  // in Directory()
    static std::string FileName(uint64_t key);

    // The mesh data of a cache file's bytes, checked: the header (magic, format, key, size,
    // checksum) and the Detour tile inside it (its own magic and version, and every count and index
    // within the bytes it came in), so whatever is read never walks Detour outside its data.
    // False with `why` set when the file is not one to use.
    static bool Read(uint64_t key, const unsigned char* bytes, size_t size, std::vector<unsigned char>& data, std::string& why);
    // The bytes of a cache file holding `data` under `key` (what Store writes).
    static std::string Encode(uint64_t key, const unsigned char* data, int size);
};

}  // namespace engine
