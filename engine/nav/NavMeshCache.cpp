#include "engine/nav/NavMeshCache.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/serialize/AtomicFile.h"

namespace engine {

namespace {

// Bumped whenever the build steps change what comes out for the same input.
constexpr uint32_t kFormat = 2;  // 2: jump-down links
constexpr char kMagic[8] = {'W', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
// A run opens a dozen levels; more distinct meshes than this (tools, tests) start over.
constexpr size_t kMemoryEntries = 64;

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
    template <class T> void Value(const T& v) { Bytes(&v, sizeof v); }
};

uint64_t Checksum(const unsigned char* data, size_t n) {
    Hasher h;
    h.Bytes(data, n);
    return h.h;
}

std::string& Dir() {
    static std::string dir;
    return dir;
}

std::unordered_map<uint64_t, std::vector<unsigned char>>& Memory() {
    static std::unordered_map<uint64_t, std::vector<unsigned char>> m;
    return m;
}

}  // namespace

void NavMeshCache::SetDirectory(const std::string& dir) { Dir() = dir; }
const std::string& NavMeshCache::Directory() { return Dir(); }

std::string NavMeshCache::DefaultDirectory() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/wrapstrike/navmesh";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/wrapstrike/navmesh";
    return {};
}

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

std::string NavMeshCache::FileFor(uint64_t key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return Dir() + "/" + name;
}

bool NavMeshCache::Find(uint64_t key, std::vector<unsigned char>& data) {
    auto& mem = Memory();
    if (auto it = mem.find(key); it != mem.end()) {
        data = it->second;
        return true;
    }
    if (Dir().empty()) return false;
    const std::string path = FileFor(key);
    std::string text;
    if (!ReadTextFile(path, text)) return false;  // not baked yet
    Header h{};
    if (text.size() < sizeof h) {
        Log::Warning("navigation: cached mesh {0} is cut short; baking it again", path);
        return false;
    }
    std::memcpy(&h, text.data(), sizeof h);
    const auto* body = reinterpret_cast<const unsigned char*>(text.data()) + sizeof h;
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.format != kFormat || h.key != key ||
        h.size != text.size() - sizeof h || h.checksum != Checksum(body, h.size)) {
        Log::Warning("navigation: cached mesh {0} is damaged or from another version; baking it again", path);
        return false;
    }
    data.assign(body, body + h.size);
    if (mem.size() >= kMemoryEntries) mem.clear();
    mem[key] = data;
    return true;
}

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
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = kFormat;
    h.size = static_cast<uint32_t>(size);
    h.key = key;
    h.checksum = Checksum(data, static_cast<size_t>(size));
    std::string text(reinterpret_cast<const char*>(&h), sizeof h);
    text.append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    std::string error;
    if (!AtomicWriteFile(FileFor(key), text, &error)) Log::Warning("navigation: cannot keep the baked mesh: {0}", error);
}

void NavMeshCache::ClearMemory() { Memory().clear(); }

}  // namespace engine
