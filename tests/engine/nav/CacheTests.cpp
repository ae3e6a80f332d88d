#include <filesystem>
#include <fstream>

#include "NavFixture.h"
#include "engine/nav/NavMeshCache.h"

namespace navtest {

// Each case gets its own cache folder and starts with nothing in memory.
class NavCacheTest : public NavTest {
protected:
    NavCacheTest() {
        dir = (std::filesystem::temp_directory_path() / ("wrapstrike-navcache-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir);
        NavMeshCache::ClearMemory();
        NavMeshCache::SetDirectory(dir);
    }
    ~NavCacheTest() override {
        NavMeshCache::SetDirectory("");
        NavMeshCache::ClearMemory();
        std::filesystem::remove_all(dir);
    }
    void Level() {
        Floor();
        Slab("Wall", {-1, 1, 0}, {14, 2, 1});
    }
    // Where the mesh ends along a line: an answer that depends on every polygon near it.
    float Reach(glm::vec3 probe) {
        NavMeshHit hit;
        return Nav()->SamplePosition(probe, hit, 3.0f, -1) ? hit.position.x + hit.position.z : NAN;
    }
    std::string dir;
};

TEST_F(NavCacheTest, ABakedMeshComesBackFromDiskTheSameAndADamagedFileIsBakedAgain) {
    Level();
    ASSERT_TRUE(Nav()->Build());
    const int polygons = Nav()->PolygonCount();
    const float reach = Reach({9.9f, 0, 0.6f});
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    const std::string file = std::filesystem::directory_iterator(dir)->path().string();

    NavMeshCache::ClearMemory();  // as a later run would find it
    ASSERT_TRUE(Nav()->Build());
    EXPECT_EQ(Nav()->PolygonCount(), polygons);
    EXPECT_EQ(Reach({9.9f, 0, 0.6f}), reach);

    for (const char* damage : {"cut", "flipped"}) {
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        if (std::string(damage) == "cut") bytes.resize(bytes.size() / 2);
        else bytes[bytes.size() - 7] ^= 0x5a;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        NavMeshCache::ClearMemory();
        LogCapture log;
        ASSERT_TRUE(Nav()->Build()) << damage;
        EXPECT_TRUE(log.Contains("baking it again", LogLevel::Warning)) << damage;
        EXPECT_EQ(Nav()->PolygonCount(), polygons) << damage;
        EXPECT_EQ(Reach({9.9f, 0, 0.6f}), reach) << damage;
    }
}

TEST_F(NavCacheTest, OtherSettingsOrOtherGroundNeverGetAnOldMesh) {
    Level();
    ASSERT_TRUE(Nav()->Build());
    const float narrow = Reach({9.9f, 0, 0.6f});
    NavMeshBuildSettings wide = Nav()->Settings();
    wide.agentRadius = 1.2f;
    Nav()->SetSettings(wide);
    ASSERT_TRUE(Nav()->Build());
    const float cachedWide = Reach({9.9f, 0, 0.6f});
    EXPECT_NE(cachedWide, narrow);  // a fatter agent keeps further from the floor's edge

    // The same answers as a build that never saw a cache.
    NavMeshCache::SetDirectory("");
    NavMeshCache::ClearMemory();
    ASSERT_TRUE(Nav()->Build());
    EXPECT_EQ(Reach({9.9f, 0, 0.6f}), cachedWide);

    NavMeshCache::SetDirectory(dir);
    Slab("Step", {6, 0.2f, 6}, {3, 0.4f, 3});
    ASSERT_TRUE(Nav()->Build());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 3);
}

}  // namespace navtest
