// The navigation meshes the build bakes are the ones the shipped levels ask for: a first visit to
// any level reads its mesh instead of voxelising the ground. Fails when the content changed after
// the last bake (build the navmesh_baked target) or when a level's ground stops coming out the
// same from one load to the next.
#include <filesystem>

#include <gtest/gtest.h>

#include "TestDirs.h"
#include "core/kernel/ContentDir.h"
#include "core/kernel/GameServices.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavMeshWorld.h"

namespace {

TEST(BakedNavMeshes, EveryShippedLevelFindsItsMeshInTheBuildsBakeAndBakesNothing) {
    std::vector<std::string> shipped;
    for (const std::string& d : Kernel::ContentDir::BakedMeshCandidates(spinetest::GameExecutable()))
        if (std::filesystem::is_directory(d)) shipped.push_back(d);
    if (shipped.empty()) GTEST_SKIP() << "this build bakes no navigation meshes (WRAP_BAKE_NAVMESH off)";
    spinetest::TempDir userCache("wrap-navcache-");
    engine::NavMeshCache::SetShippedDirectories(shipped);
    int withGround = 0;
    for (int index = 1;; ++index) {
        engine::AppConfig config;
        config.headless = true;
        config.contentDir = "content";
        engine::App app(config);
        Kernel::GameServicesConfig services;
        services.window = false;
        services.sound = false;
        Kernel::GameServices::Start(services);
        ASSERT_TRUE(app.LoadBuildList("build.json"));
        if (index >= app.SceneCountInBuildSettings()) break;
        engine::NavMeshCache::ClearMemory();
        engine::NavMeshCache::SetDirectory(userCache.Path());
        engine::NavMeshWorld* nav = engine::NavMeshWorld::Get();
        const std::string scene = app.BuildList()[index];
        ASSERT_NE(app.LoadSceneImmediate(index), nullptr) << scene;
        if (!nav->HasMesh()) continue;  // a scene without ground (the blank one)
        ++withGround;
        EXPECT_FALSE(std::filesystem::exists(userCache.Path()) && !std::filesystem::is_empty(userCache.Path()))
            << scene << " was baked at load: its mesh is not among the build's (" << shipped.front() << ")";
        std::filesystem::remove_all(userCache.Path());
    }
    engine::NavMeshCache::SetDirectory("");
    engine::NavMeshCache::SetShippedDirectories({});
    engine::NavMeshCache::ClearMemory();
    EXPECT_GT(withGround, 20);
}

}  // namespace
