/*
 * Keeps baked navigation tiles in a process-wide map and, when a directory is set, in one file per
 * key. A caller hashes its input with Key, asks Find, and after a miss bakes and hands the result
 * to Store. Find tries memory, then the user's folder, then the shipped ones, and copies a disk
 * hit into memory. Bytes from disk pass through Read, which checks header, checksum and tile
 * structure before any reach the caller; Encode writes the layout that Read expects.
 */
#include "engine/nav/NavMeshCache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include <DetourNavMesh.h>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/serialize/AtomicFile.h"

namespace engine {

namespace {

// Bumped whenever the build steps change what comes out for the same input.
constexpr uint32_t kFormat = 2;  // 2: jump-down links
// Eight characters with no terminating zero, so it is copied and compared by sizeof, never as a C
// string.
constexpr char kMagic[8] = {'W', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
// A run opens a dozen levels; more distinct meshes than this (tools, tests) start over.
constexpr size_t kMemoryEntries = 64;

// Written to disk as raw memory, so its field order and sizes are the file format; a change here
// needs a new kFormat.
struct Header {
    char magic[8];
    uint32_t format;
    uint32_t size;
    uint64_t key;
    uint64_t checksum;
};

struct Hasher {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // Hashes the object's bytes, not its meaning: 0.0f and -0.0f give different hashes, and a type
    // with padding would hash indeterminate bytes. Pass plain scalars.
    template <class T> void Value(const T& v) { Bytes(&v, sizeof v); }
};

uint64_t Checksum(const unsigned char* data, size_t n) {
    Hasher h;
    h.Bytes(data, n);
    return h.h;
}

// A function-local static is constructed on first use, so it can be set or read even during static
// initialisation.
std::string& Dir() {
    static std::string dir;
    return dir;
}

std::vector<std::string>& Shipped() {
    static std::vector<std::string> dirs;
    return dirs;
}

// Copies the element out with memcpy because the file's bytes carry no alignment promise for T.
// The caller has to know that the index lies inside the section.
template <class T> T At(const unsigned char* base, size_t offset, size_t index) {
    T v;
    std::memcpy(&v, base + offset + index * sizeof(T), sizeof(T));
    return v;
}

// Rounds up to a multiple of four, as Detour pads each section of a tile: 5 becomes 8, and 8 stays
// 8.
size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

// Detour trusts its tile data completely (offsets, counts and indices are followed unchecked), so
// a tile is only handed over when everything it points at lies inside it.
bool TileSound(const unsigned char* d, size_t n, std::string& why) {
    dtMeshHeader h;
    if (n < sizeof h) return why = "the tile is shorter than its header", false;
    std::memcpy(&h, d, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return why = "the tile is not of this Detour version", false;
    // Capping each count at 4194304 keeps the int sums below from overflowing and the section
    // offsets within a 64-bit size_t.
    constexpr int kMaxCount = 1 << 22;
    for (int c : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount, h.detailTriCount, h.bvNodeCount,
                  h.offMeshConCount, h.offMeshBase})
        if (c < 0 || c > kMaxCount) return why = "a count of the tile is out of range", false;
    for (float f : {h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bmin[0], h.bmin[1], h.bmin[2], h.bmax[0], h.bmax[1], h.bmax[2],
                    h.bvQuantFactor})
        if (!std::isfinite(f)) return why = "the tile's bounds are not numbers", false;
    // The offsets follow the order in which Detour lays out a tile, each section starting where
    // the padded previous one ends. The sum must equal the size exactly, which also puts every
    // section inside the buffer before the loops read from it.
    const size_t verts = Align4(sizeof h);
    const size_t polys = verts + Align4(sizeof(float) * 3 * size_t(h.vertCount));
    const size_t links = polys + Align4(sizeof(dtPoly) * size_t(h.polyCount));
    const size_t details = links + Align4(sizeof(dtLink) * size_t(h.maxLinkCount));
    const size_t detailVerts = details + Align4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
    const size_t detailTris = detailVerts + Align4(sizeof(float) * 3 * size_t(h.detailVertCount));
    const size_t bvTree = detailTris + Align4(4 * size_t(h.detailTriCount));
    const size_t offMesh = bvTree + Align4(sizeof(dtBVNode) * size_t(h.bvNodeCount));
    const size_t end = offMesh + Align4(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
    if (end != n) return why = "the tile's size does not match its counts", false;
    if (h.offMeshBase + h.offMeshConCount > h.polyCount || h.detailMeshCount > h.polyCount)
        return why = "the tile has more sub-meshes than polygons", false;
    for (int i = 0; i < h.polyCount; ++i) {
        const auto p = At<dtPoly>(d, polys, size_t(i));
        if (p.vertCount < 1 || p.vertCount > DT_VERTS_PER_POLYGON) return why = "a polygon of the tile has no shape", false;
        for (int k = 0; k < p.vertCount; ++k) {
            if (p.verts[k] >= h.vertCount) return why = "a polygon of the tile names a missing vertex", false;
            // Neighbours are stored as index plus one, with 0 for none, so a value equal to
            // polyCount names the last polygon and is valid. Values with DT_EXT_LINK set describe
            // a tile border, not a polygon index.
            if (p.neis[k] && !(p.neis[k] & DT_EXT_LINK) && p.neis[k] > h.polyCount) return why = "a polygon of the tile names a missing neighbour", false;
        }
        // Polygons past the detail meshes, such as those of jump links, have no detail record to
        // read.
        if (i >= h.detailMeshCount) continue;
        const auto m = At<dtPolyDetail>(d, details, size_t(i));
        if (size_t(m.vertBase) + m.vertCount > size_t(h.detailVertCount) || size_t(m.triBase) + m.triCount > size_t(h.detailTriCount))
            return why = "a detail mesh of the tile lies outside it", false;
        // Detail indices count the polygon's own corners first, then its extra vertices: with 4
        // corners and 2 extras, 0 to 5 are valid. Each triangle takes four bytes, of which the
        // first three are indices.
        for (int t = 0; t < m.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (d[detailTris + (size_t(m.triBase) + size_t(t)) * 4 + size_t(k)] >= p.vertCount + m.vertCount)
                    return why = "a detail triangle of the tile names a missing vertex", false;
    }
    for (int i = 0; i < h.bvNodeCount; ++i)
        if (At<dtBVNode>(d, bvTree, size_t(i)).i >= h.polyCount) return why = "a bounding box of the tile names a missing polygon", false;
    for (int i = 0; i < h.offMeshConCount; ++i)
        if (At<dtOffMeshConnection>(d, offMesh, size_t(i)).poly >= h.polyCount) return why = "a link of the tile names a missing polygon", false;
    return true;
}

std::unordered_map<uint64_t, std::vector<unsigned char>>& Memory() {
    static std::unordered_map<uint64_t, std::vector<unsigned char>> m;
    return m;
}

}  // namespace

void NavMeshCache::SetDirectory(const std::string& dir) { Dir() = dir; }
const std::string& NavMeshCache::Directory() { return Dir(); }

// A variable that is set but empty counts as unset. With neither usable the result is empty, which
// as the directory means memory only.
std::string NavMeshCache::DefaultDirectory() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/wrapstrike/navmesh";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/wrapstrike/navmesh";
    return {};
}

// Hashes settings one by one, so a new setting that affects the bake must be added here or old
// meshes would be reused for it. Including kFormat gives each format its own file names. Vertex
// and triangle order matters: the same surface listed differently gets another key.
uint64_t NavMeshCache::Key(const NavMeshBuildSettings& s, const float* verts, int vertexCount, const int* tris, int triangleCount) {
    Hasher h;
    h.Value(kFormat);
    for (float f : {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb, s.agentMaxSlope, s.agentMaxDrop, s.minRegionSize,
                    s.mergeRegionSize, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError})
        h.Value(f);
    h.Value(vertexCount);
    h.Bytes(verts, sizeof(float) * 3 * static_cast<size_t>(vertexCount));
    h.Value(triangleCount);
    h.Bytes(tris, sizeof(int) * 3 * static_cast<size_t>(triangleCount));
    return h.h;
}

// Pads the key to 16 hex digits, so key 255 gives 00000000000000ff.navmesh; those 24 characters
// and the terminator fit the buffer.
std::string NavMeshCache::FileName(uint64_t key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return name;
}

// Meaningful only while a directory is set; Store returns before calling it otherwise.
std::string NavMeshCache::FileFor(uint64_t key) { return Dir() + "/" + FileName(key); }

void NavMeshCache::SetShippedDirectories(std::vector<std::string> dirs) { Shipped() = std::move(dirs); }
const std::vector<std::string>& NavMeshCache::ShippedDirectories() { return Shipped(); }

// The size comparison comes before the checksum in the condition, so short-circuiting keeps
// Checksum from running past the buffer. `data` is assigned only after every check has passed and
// is untouched on failure.
bool NavMeshCache::Read(uint64_t key, const unsigned char* bytes, size_t size, std::vector<unsigned char>& data, std::string& why) {
    Header h{};
    if (size < sizeof h) return why = "is cut short", false;
    std::memcpy(&h, bytes, sizeof h);
    const unsigned char* body = bytes + sizeof h;
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.format != kFormat || h.key != key || h.size != size - sizeof h ||
        h.checksum != Checksum(body, h.size))
        return why = "is damaged or from another version", false;
    std::string tile;
    if (!TileSound(body, h.size, tile)) return why = "is damaged (" + tile + ")", false;
    data.assign(body, body + h.size);
    return true;
}

// The string is a byte buffer: lengths are passed explicitly so that zero bytes survive. `size`
// must not be negative.
std::string NavMeshCache::Encode(uint64_t key, const unsigned char* data, int size) {
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = kFormat;
    h.size = static_cast<uint32_t>(size);
    h.key = key;
    h.checksum = Checksum(data, static_cast<size_t>(size));
    std::string text(reinterpret_cast<const char*>(&h), sizeof h);
    text.append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    return text;
}

bool NavMeshCache::Find(uint64_t key, std::vector<unsigned char>& data) {
    auto& mem = Memory();
    if (auto it = mem.find(key); it != mem.end()) {
        data = it->second;
        return true;
    }
    // What this machine baked before, then the meshes shipped with the game: a shipped file found
    // damaged is baked into the user's folder once and not complained about again.
    auto look = [&](const std::string& dir) {
        if (dir.empty()) return false;
        const std::string path = dir + "/" + FileName(key);
        std::string text, why;
        if (!ReadTextFile(path, text)) return false;  // not baked yet
        if (!Read(key, reinterpret_cast<const unsigned char*>(text.data()), text.size(), data, why)) {
            Log::Warning("navigation: cached mesh {0} {1}; baking it again", path, why);
            return false;
        }
        return true;
    };
    // The first folder with a usable file wins, so a mesh in the user's folder hides a shipped one
    // of the same key.
    bool found = look(Dir());
    for (size_t i = 0; !found && i < Shipped().size(); ++i) found = look(Shipped()[i]);
    if (!found) return false;
    // A full map is emptied rather than evicting single entries; dropped meshes can still come
    // from disk if they were kept there.
    if (mem.size() >= kMemoryEntries) mem.clear();
    mem[key] = data;
    return true;
}

// Memory is filled before the disk is tried, so a failed write costs only the next run: this one
// still finds the mesh until the map is emptied.
void NavMeshCache::Store(uint64_t key, const unsigned char* data, int size) {
    if (!data || size <= 0) return;
    auto& mem = Memory();
    if (mem.size() >= kMemoryEntries) mem.clear();
    mem[key].assign(data, data + size);
    if (Dir().empty()) return;
    if (!Paths::EnsureDir(Dir())) {
        Log::Warning("navigation: cannot make the mesh cache folder {0}; meshes are baked again next run", Dir());
        return;
    }
    std::string error;
    if (!AtomicWriteFile(FileFor(key), Encode(key, data, size), &error)) Log::Warning("navigation: cannot keep the baked mesh: {0}", error);
}

void NavMeshCache::ClearMemory() { Memory().clear(); }

}  // namespace engine
