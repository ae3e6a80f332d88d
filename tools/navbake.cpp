// navbake --content <dir> --out <dir>: bakes the navigation mesh of every level in the build list
// into <dir>, one file per mesh named by the hash of its ground, the same files the game keeps in
// its mesh cache. The build runs it, so a player's first visit to a level reads its mesh instead
// of voxelising the ground (most of a first level switch). A level whose ground later changes
// without a new bake simply misses and is baked by the game as before.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/kernel/GameServices.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavMeshWorld.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string content, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--content") content = argv[i + 1];
        else if (a == "--out") out = argv[i + 1];
    }
    if (content.empty() || out.empty() || argc != 5) {
        std::fputs("usage: navbake --content <content dir> --out <folder for the baked meshes>\n", stderr);
        return 2;
    }
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);  // levels opened without the boot scene warn of missing services
    std::error_code ec;
    fs::create_directories(out, ec);
    // Meshes of grounds that changed since the last bake would only take room.
    for (const auto& e : fs::directory_iterator(out, ec))
        if (e.path().extension() == ".navmesh") fs::remove(e.path(), ec);

    int levels = 0, baked = 0;
    for (int index = 1;; ++index) {
        // Each level in an App of its own, as the game meets it: nothing else on the ground.
        engine::AppConfig config;
        config.headless = true;
        config.contentDir = content;
        engine::App app(config);
        Kernel::GameServicesConfig services;
        services.window = false;
        services.sound = false;
        Kernel::GameServices::Start(services);
        if (!app.LoadBuildList("build.json")) {
            std::fprintf(stderr, "navbake: no usable build list in %s\n", content.c_str());
            return 1;
        }
        if (index >= app.SceneCountInBuildSettings()) break;
        engine::NavMeshCache::ClearMemory();
        engine::NavMeshCache::SetDirectory(out);
        engine::NavMeshWorld* nav = engine::NavMeshWorld::Get();
        const int before = nav->BuildCount();
        if (!app.LoadSceneImmediate(index)) {
            std::fprintf(stderr, "navbake: %s cannot be loaded; the game bakes it when played\n", app.BuildList()[index].c_str());
            continue;
        }
        ++levels;
        if (nav->BuildCount() > before && nav->HasMesh()) ++baked;
    }
    engine::NavMeshCache::SetDirectory("");
    std::printf("navbake: %d meshes of %d scenes in %s\n", baked, levels, out.c_str());
    return 0;
}
