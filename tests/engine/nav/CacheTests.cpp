/*
 * Exercises the on-disk cache of baked navigation meshes. A build leaves its result as a file in
 * the folder given to SetDirectory, and a later build with the same settings and ground is
 * expected to answer from it. ClearMemory is what forces the next Build back to the disk, so it
 * comes before the builds that are meant to read a file. Meshes are compared by polygon count and
 * by a sampled point, and damage is recognised by the warning the build logs before it bakes anew.
 */
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>

#include <DetourNavMesh.h>

#include "NavFixture.h"
#include "engine/nav/NavMeshCache.h"

namespace navtest {

// Each case gets its own cache folder and starts with nothing in memory.
class NavCacheTest : public NavTest {
protected:
    NavCacheTest() {
        // The process id keeps test programs running side by side out of each other's folders.
        // Cases in one process share the path, which is why it is emptied before use.
        dir = (std::filesystem::temp_directory_path() / ("wrapstrike-navcache-" + std::to_string(::getpid()))).string();
        shipped = dir + "-shipped";
        std::filesystem::remove_all(dir);
        std::filesystem::remove_all(shipped);
        NavMeshCache::ClearMemory();
        NavMeshCache::SetDirectory(dir);
    }
    // The cache is set through static calls and outlives the fixture, so folders and memory are
    // reset here. Otherwise a later case would still look into directories deleted below.
    ~NavCacheTest() override {
        NavMeshCache::SetDirectory("");
        NavMeshCache::SetShippedDirectories({});
        NavMeshCache::ClearMemory();
        std::filesystem::remove_all(dir);
        std::filesystem::remove_all(shipped);
    }
    static size_t Files(const std::string& folder) {
        // A folder that was never created counts as empty. Iterating it directly would throw, and
        // the cache may have had no reason to create it.
        std::error_code ec;
        return std::filesystem::exists(folder, ec) ? static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {})) : 0;
    }
    static std::string Bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Level() {
        Floor();
        // The wall is on the ground layer like the floor, so it shapes the mesh too: it covers x
        // from -8 to 6 and z from -0.5 to 0.5.
        Slab("Wall", {-1, 1, 0}, {14, 2, 1});
    }
    // Where the mesh ends along a line: an answer that depends on every polygon near it.
    float Reach(glm::vec3 probe) {
        NavMeshHit hit;
        // Adding x and z makes one number that changes when either does. A miss gives NAN, which
        // equals nothing, so two failed samplings can't pass as the same mesh in EXPECT_EQ. The
        // mask -1 has every bit set and so leaves out no area.
        return Nav()->SamplePosition(probe, hit, 3.0f, -1) ? hit.position.x + hit.position.z : NAN;
    }
    std::string dir, shipped;
};

TEST_F(NavCacheTest, ABakedMeshComesBackFromDiskTheSameAndADamagedFileIsBakedAgain) {
    Level();
    ASSERT_TRUE(Nav()->Build());
    const int polygons = Nav()->PolygonCount();
    // The probe is 0.1 m inside the floor's edge at x = 10, where the agents' clearance has cut
    // the mesh away, so the answer is a point on the mesh border.
    const float reach = Reach({9.9f, 0, 0.6f});
    // Exactly one file is required, since the next line takes whatever entry the folder lists
    // first.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    const std::string file = std::filesystem::directory_iterator(dir)->path().string();

    NavMeshCache::ClearMemory();  // as a later run would find it
    ASSERT_TRUE(Nav()->Build());
    EXPECT_EQ(Nav()->PolygonCount(), polygons);
    EXPECT_EQ(Reach({9.9f, 0, 0.6f}), reach);

    for (const char* damage : {"cut", "flipped"}) {
        std::string bytes;
        {
            // The inner scope closes the reader before the same path is opened again for
            // truncation.
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // Halving changes the length, while flipping bits in the seventh byte from the end keeps
        // it, so only a check of the content can notice the second damage.
        if (std::string(damage) == "cut") bytes.resize(bytes.size() / 2);
        else bytes[bytes.size() - 7] ^= 0x5a;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // Build opens the file.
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
    // With the default clearance of about 0.3 m the mesh ends near x = 9.7; with 1.2 m it ends
    // near 8.8, still within the 3 m that Reach searches.
    wide.agentRadius = 1.2f;
    Nav()->SetSettings(wide);
    ASSERT_TRUE(Nav()->Build());
    const float cachedWide = Reach({9.9f, 0, 0.6f});
    EXPECT_NE(cachedWide, narrow);  // a fatter agent keeps further from the floor's edge

    // The same answers as a build that never saw a cache.
    NavMeshCache::SetDirectory("");
    // The wide mesh was just built and could still be answered from memory, which would make the
    // comparison below prove nothing.
    NavMeshCache::ClearMemory();
    ASSERT_TRUE(Nav()->Build());
    EXPECT_EQ(Reach({9.9f, 0, 0.6f}), cachedWide);

    NavMeshCache::SetDirectory(dir);
    Slab("Step", {6, 0.2f, 6}, {3, 0.4f, 3});
    ASSERT_TRUE(Nav()->Build());
    // One file each for the narrow agent, the wide agent, and the wide agent with the step. New
    // input adds a file and leaves the older ones in place.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 3);
}

TEST_F(NavCacheTest, ShippedMeshesAreReadNeverWrittenAndABadOneIsBakedIntoTheUsersCache) {
    Level();
    NavMeshCache::SetDirectory(shipped);  // as the build's bake writes them
    ASSERT_TRUE(Nav()->Build());
    const float reach = Reach({9.9f, 0, 0.6f});
    ASSERT_EQ(Files(shipped), 1u);
    const std::string file = std::filesystem::directory_iterator(shipped)->path().string();

    NavMeshCache::SetDirectory(dir);
    // The first folder doesn't exist, so the search has to pass over it and go on to the next.
    NavMeshCache::SetShippedDirectories({dir + "-missing", shipped});
    NavMeshCache::ClearMemory();
    ASSERT_TRUE(Nav()->Build());
    EXPECT_EQ(Reach({9.9f, 0, 0.6f}), reach);
    EXPECT_EQ(Files(dir), 0u) << "a shipped mesh is not copied into the user's cache";

    std::string bytes = Bytes(file);
    // XOR with a nonzero value is certain to change the byte, whatever it held.
    bytes[bytes.size() - 9] ^= 0x21;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    NavMeshCache::ClearMemory();
    LogCapture log;
    ASSERT_TRUE(Nav()->Build());
    EXPECT_TRUE(log.Contains("baking it again", LogLevel::Warning));
    EXPECT_EQ(Reach({9.9f, 0, 0.6f}), reach);
    // The replacement goes to the user's folder, and the check below shows that the damaged
    // shipped file still has its damaged bytes.
    EXPECT_EQ(Files(dir), 1u);
    EXPECT_EQ(Bytes(file), bytes) << "the shipped folder is only read";

    // The next run finds the mesh this machine baked, quietly.
    NavMeshCache::ClearMemory();
    // A second capture, because the first already holds the warning from the build above. Silence
    // now means the user's copy answers before the damaged shipped one is complained about.
    LogCapture again;
    ASSERT_TRUE(Nav()->Build());
    EXPECT_FALSE(again.Contains("baking it again", LogLevel::Warning));
    EXPECT_EQ(Reach({9.9f, 0, 0.6f}), reach);
}

// A file whose checksum holds can still carry a tile Detour would read outside of (written by a
// faulty build, or by hand): each damage below is re-sealed with a right checksum and refused.
TEST_F(NavCacheTest, ATileWhoseChecksumHoldsIsStillRefusedWhenItPointsOutsideItself) {
    Level();
    ASSERT_TRUE(Nav()->Build());
    const std::string file = std::filesystem::directory_iterator(dir)->path().string();
    // The file name without its extension is the cache key in hexadecimal. Read and Encode both
    // need it.
    const uint64_t key = std::stoull(std::filesystem::path(file).stem().string(), nullptr, 16);
    const std::string text = Bytes(file);
    std::vector<unsigned char> tile;
    std::string why;
    // Read unwraps the file into the bare Detour tile, the good copy that each case below starts
    // from.
    ASSERT_TRUE(NavMeshCache::Read(key, reinterpret_cast<const unsigned char*>(text.data()), text.size(), tile, why)) << why;

    dtMeshHeader h;
    std::memcpy(&h, tile.data(), sizeof h);
    ASSERT_GT(h.polyCount, 0);
    // The last case overwrites the first bounding box node, so there must be one; the polygon
    // cases need a polygon in the same way.
    ASSERT_GT(h.bvNodeCount, 0);
    // Polygons follow the header and the vertices, each section rounded up to 4 bytes: a length of
    // 101 becomes (101 + 3) & ~3 = 104. Ten vertices take 10 * 3 * 4 = 120 bytes.
    const size_t polys = ((sizeof h + 3) & ~size_t(3)) + ((sizeof(float) * 3 * size_t(h.vertCount) + 3) & ~size_t(3));
    // Makes a damage function that changes one integer of the header and leaves the rest of the
    // tile alone. The inner lambda captures by value because it is called long after this one has
    // returned.
    auto header = [](int dtMeshHeader::*field, int value) {
        return [=](std::vector<unsigned char>& t) {
            dtMeshHeader m;
            std::memcpy(&m, t.data(), sizeof m);
            m.*field = value;
            std::memcpy(t.data(), &m, sizeof m);
        };
    };
    // One fault per entry, so a refusal can be traced to it. The overflow case claims 0x7fffffff
    // detail triangles: at 4 bytes each that is 8589934588 bytes, more than 32 bits can hold, so a
    // size summed in an int could wrap round and look plausible.
    const struct {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
    } cases[] = {
        {"another Detour version", header(&dtMeshHeader::version, DT_NAVMESH_VERSION + 1)},
        {"one polygon more than stored", header(&dtMeshHeader::polyCount, h.polyCount + 1)},
        {"a negative vertex count", header(&dtMeshHeader::vertCount, -4)},
        {"a count that overflows the size", header(&dtMeshHeader::detailTriCount, 0x7fffffff)},
        {"cut short", [](std::vector<unsigned char>& t) { t.resize(t.size() - 4); }},
        {"a polygon's vertex past the end",
         [&](std::vector<unsigned char>& t) {
             dtPoly p;
             std::memcpy(&p, t.data() + polys, sizeof p);
             // Vertex indices start at 0, so the count itself is the first bad one: with 20
             // vertices the last good index is 19.
             p.verts[1] = static_cast<unsigned short>(h.vertCount);
             std::memcpy(t.data() + polys, &p, sizeof p);
         }},
        {"a polygon's neighbour past the end",
         [&](std::vector<unsigned char>& t) {
             dtPoly p;
             std::memcpy(&p, t.data() + polys, sizeof p);
             // Detour stores a neighbour as its index plus one and keeps 0 for none. With 12
             // polygons the value 12 still names the last of them, and 13 is the first that names
             // nothing.
             p.neis[0] = static_cast<unsigned short>(h.polyCount + 1);
             std::memcpy(t.data() + polys, &p, sizeof p);
         }},
        {"a bounding box naming a missing polygon",
         [&](std::vector<unsigned char>& t) {
             // The bounding box nodes and the off-mesh connections are the last two sections, so
             // counting back from the end avoids adding up all the sections before them.
             const size_t bv = t.size() - ((sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount) + 3) & ~size_t(3)) -
                               ((sizeof(dtBVNode) * size_t(h.bvNodeCount) + 3) & ~size_t(3));
             dtBVNode n;
             std::memcpy(&n, t.data() + bv, sizeof n);
             // A node index of zero or more names a polygon, and a negative one is a jump within
             // the tree. The polygon count is therefore the smallest index that points outside.
             n.i = h.polyCount;
             std::memcpy(t.data() + bv, &n, sizeof n);
         }},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bad = tile;
        c.damage(bad);
        // Encode computes the checksum over the damaged bytes, so only a look at the tile's own
        // counts and indices can reveal the fault.
        const std::string sealed = NavMeshCache::Encode(key, bad.data(), static_cast<int>(bad.size()));
        std::vector<unsigned char> out;
        EXPECT_FALSE(NavMeshCache::Read(key, reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size(), out, why)) << c.what;
        EXPECT_NE(why.find("damaged"), std::string::npos) << c.what << ": " << why;

        // In a cache folder it is baked again instead.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << sealed;
        NavMeshCache::ClearMemory();
        LogCapture log;
        ASSERT_TRUE(Nav()->Build()) << c.what;
        EXPECT_TRUE(log.Contains("baking it again", LogLevel::Warning)) << c.what;
    }
}

}  // namespace navtest
