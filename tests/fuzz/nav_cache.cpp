// A navigation-mesh cache file: the header and checksum, then the Detour tile inside, as the game
// reads it from the user's cache or the meshes shipped with it. The first byte picks what the rest
// is: 0, a whole file as found on disk; 1, a tile body sealed here with a right header and
// checksum (so the fuzzer reaches the tile checks and Detour itself, which a random checksum
// never would). The file is laid where a level of one floor looks for its mesh, the level is
// built, and the mesh, taken or baked again, is asked where the floor is.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <glm/glm.hpp>

#include "FuzzSupport.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavMeshWorld.h"

namespace {

const std::vector<glm::vec3> kFloor = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
const std::vector<int> kTriangles = {0, 2, 1, 0, 3, 2};

// Never freed: the clean-up at exit runs after the statics are gone.
const std::string& Folder() {
    static const std::string* dir = [] {
        auto* d = new std::string((std::filesystem::temp_directory_path() / ("wrap-fuzz-navcache-" + std::to_string(::getpid()))).string());
        std::filesystem::create_directories(*d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return d;
    }();
    return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Runtime();
    engine::NavMeshWorld* nav = engine::NavMeshWorld::Get();
    engine::NavMeshCache::SetDirectory(Folder());
    engine::NavMeshCache::ClearMemory();
    std::vector<float> flat;
    for (const glm::vec3& v : kFloor) flat.insert(flat.end(), {v.x, v.y, v.z});
    const uint64_t key = engine::NavMeshCache::Key(nav->Settings(), flat.data(), 4, kTriangles.data(), 2);
    if (size > 0) {
        std::string file;
        if (data[0] & 1) file = engine::NavMeshCache::Encode(key, data + 1, static_cast<int>(size - 1));
        else file.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        std::ofstream(engine::NavMeshCache::FileFor(key), std::ios::binary | std::ios::trunc) << file;
    }
    nav->BuildFromTriangles(kFloor, kTriangles);
    engine::NavMeshHit hit;
    for (const glm::vec3 probe : {glm::vec3(0, 0, 0), glm::vec3(9.5f, 1, -9.5f), glm::vec3(30, 0, 0)})
        nav->SamplePosition(probe, hit, 4.0f, engine::NavMesh::AllAreas);
    nav->Clear();
    return 0;
}
