// The level decoration: grass counts against the one-draw limit and its message, the same layout
// from the same seed, rope point counts and segment lengths, the five shakes of a bush, the ring of
// clouds, and authored values that cannot make any of them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/Clouds.h"
#include "effects/Fooliage.h"
#include "effects/GrassRenderer.h"
#include "effects/Rope.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/RenderSettings.h"

namespace {

// Collects warnings and errors while it lives. The sink holds the address of this object, so it
// must not be copied or moved, and the destructor removes the sink before the vector it writes to
// is gone.
struct LogLines {
    LogLines() {
        id = engine::Log::AddSink([this](engine::LogLevel l, const std::string& m) {
            if (l >= engine::LogLevel::Warning) lines.push_back(m);
        });
    }
    ~LogLines() { engine::Log::RemoveSink(id); }
    int id;
    std::vector<std::string> lines;
};

// A NaN compares false with any number, so a check such as size <= 0 lets it pass; that is why it
// gets cases of its own.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(GrassTest, CountsAgainstTheLimitOfOneDraw) {
    // The count is the whole part of width x height x density: 10 x 10 x 11 = 1100 is cut to 1023,
    // and 0.5 x 0.5 x 3 = 0.75 gives no blade and no message. The recommended density is the whole
    // part of 1023 / area, so 32 x 32 = 1024 yields 0.
    struct Case {
        glm::vec2 size;
        float density;
        size_t drawn;
        const char* message;  // the warning or error, if any
    } cases[] = {
        {{10, 10}, 10, 1000, nullptr},
        {{10, 10}, 11, 1023, "Grass number 1100 exceeded. Max 1023. Recommended density = 10"},
        {{32, 32}, 1, 1023, "Grass number 1024 exceeded. Max 1023. Recommended density = 0"},
        {{0.5f, 0.5f}, 3, 0, nullptr},
        {{-2, 4}, 10, 0, "no grass is drawn"},
        {{4, 4}, kNaN, 0, "no grass is drawn"},
    };
    for (const Case& c : cases) {
        engine::App app;
        LogLines log;
        auto* grass = app.CreateObject("Grass")->AddComponent<GrassRenderer>();
        grass->Size = c.size;
        grass->Density = c.density;
        app.Frame();
        EXPECT_EQ(grass->Matrices().size(), c.drawn) << c.size.x << " x " << c.size.y << " at " << c.density;
        if (c.message) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find(c.message), std::string::npos) << log.lines[0];
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

TEST(GrassTest, TheSameSeedLaysTheSameBladesWithinThePatch) {
    // Returns the matrices by value, since the app and its grass are gone when the lambda ends.
    auto layout = [](int seed) {
        engine::App app;
        auto* obj = app.CreateObject("Grass");
        obj->GetTransform().SetPosition({3, 0, 5});
        auto* grass = obj->AddComponent<GrassRenderer>();
        grass->Size = {4, 2};
        grass->Seed = seed;
        grass->ScaleMin = glm::vec3(0.5f);
        grass->RotationMax = {0, 360, 0};
        app.Frame();
        return grass->Matrices();
    };
    auto a = layout(7), b = layout(7), c = layout(8);
    // The density is left at its default: an area of 4 x 2 with 80 blades means 10 per unit.
    ASSERT_EQ(a.size(), 80u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Column 3 of a matrix is the blade's position, here in world space. The patch is centred on
    // the object at (3, 0, 5), so blades lie within half of each side: 2 along x and 1 along z.
    for (const auto& m : a) {
        EXPECT_LE(std::abs(m[3].x - 3.0f), 2.0f);
        EXPECT_LE(std::abs(m[3].z - 5.0f), 1.0f);
        EXPECT_FLOAT_EQ(m[3].y, 0.0f);
    }
}

// The patch's world box is what lets a camera skip it: it must hold every blade, tips included.
// A lower quality draws a leading share of the blades, never more than there are.
TEST(GrassTest, TheWorldBoxHoldsEveryBladeAndTheDensityDrawsAShare) {
    engine::App app;
    auto* obj = app.CreateObject("Grass");
    obj->GetTransform().SetPosition({-4, 1, 9});
    auto* grass = obj->AddComponent<GrassRenderer>();
    grass->Mesh = engine::MeshPrimitives::Cone(5);
    grass->Size = {6, 3};
    grass->ScaleMin = glm::vec3(0.5f);
    grass->ScaleMax = glm::vec3(1.5f, 3.0f, 1.5f);
    grass->RotationMax = {20, 360, 20};
    app.Frame();
    ASSERT_EQ(grass->Matrices().size(), 180u);
    const engine::Bounds box = grass->WorldBounds();
    for (const glm::mat4& m : grass->Matrices()) {
        // Both corners of a blade's own box lie inside the patch box, and for boxes along the axes
        // that means the whole blade does.
        const engine::Bounds blade = grass->Mesh->GetBounds().Transformed(m);
        EXPECT_TRUE(box.Contains(blade.Min()) && box.Contains(blade.Max()));
    }
    EXPECT_GT(box.Max().y, 1.0f + 1.0f) << "the tallest blades (half a unit up, stretched to three) reach above the ground";

    // The share is rounded up: 0.35 x 180 = 63, while 0.001 x 180 = 0.18 still draws one blade.
    // Values outside 0 to 1 are held to that range. No frame runs in between, so DrawnCount
    // follows the setting at once.
    struct Case {
        float density;
        size_t drawn;
    } cases[] = {{1.0f, 180}, {0.35f, 63}, {0.001f, 1}, {0.0f, 0}, {2.0f, 180}, {-1.0f, 0}};
    for (const Case& c : cases) {
        engine::RenderSettings::SetDecorationDensity(c.density);
        EXPECT_EQ(grass->DrawnCount(), c.drawn) << c.density;
    }
    // The density is a global setting, so it goes back to 1 for the tests that follow.
    engine::RenderSettings::SetDecorationDensity(1.0f);
}

TEST(RopeTest, PointCountsSegmentLengthsAndThePinnedEnd) {
    engine::App app;
    auto* free = app.CreateObject("Free")->AddComponent<Rope>();
    free->Length = 1.0f;
    free->Offset = 0.3f;
    auto* endObj = app.CreateObject("End");
    endObj->GetTransform().SetPosition({0.8f, -0.6f, 0});
    auto* pinned = app.CreateObject("Pinned")->AddComponent<Rope>();
    pinned->Length = 1.0f;
    pinned->Offset = 0.3f;
    pinned->RopeEnd = endObj;
    app.RunFrames(120);
    EXPECT_EQ(free->Points().size(), 6u) << "ceil(1 / 0.3) = 4 segments, two more points without an end";
    // Four segments need five points, and the pinned rope has just those; the free one gets a
    // sixth.
    EXPECT_EQ(pinned->Points().size(), 5u);
    for (size_t i = 1; i < free->Points().size(); ++i) EXPECT_NEAR(glm::distance(free->Points()[i], free->Points()[i - 1]), 0.3f, 1e-4f);
    // Five segments of 0.3 hang 1.5 below the origin, so -1.4 leaves a little room for remaining
    // swing.
    EXPECT_LT(free->Points().back().y, -1.4f) << "a free rope hangs straight down";
    // Compared exactly: the last point is set to the end object's position, not merely pulled
    // towards it.
    EXPECT_EQ(pinned->Points().back(), glm::vec3(0.8f, -0.6f, 0));
    ASSERT_TRUE(free->GetComponent<engine::LineRenderer>());
    EXPECT_EQ(free->GetComponent<engine::LineRenderer>()->PositionCount(), 6);
}

TEST(RopeTest, ZeroNegativeOrNaNSizesDrawNothing) {
    for (auto [length, offset] : std::vector<std::pair<float, float>>{{0, 0.1f}, {1, 0}, {-1, 0.1f}, {kNaN, 0.1f}, {1, kNaN}}) {
        engine::App app;
        LogLines log;
        auto* rope = app.CreateObject("Rope")->AddComponent<Rope>();
        rope->Length = length;
        rope->Offset = offset;
        app.RunFrames(3);
        EXPECT_TRUE(rope->Points().empty()) << length << " / " << offset;
        // One line after three frames: the bad size is reported once, not per frame.
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

TEST(FooliageTest, ABushWithTheDefaultsShakesFiveTimesThenStaysStill) {
    engine::App app;
    auto* bush = app.CreateObject("Bush")->AddComponent<Fooliage>();
    // The mask has one bit per layer, so bit 10 accepts the enemy on layer 10 and leaves out the
    // crate on layer 13.
    bush->Mask = 1 << 10;
    auto* enemy = app.CreateObject("Enemy");
    enemy->SetLayer(10);
    auto* hit = enemy->AddComponent<engine::SphereCollider>();
    auto* prop = app.CreateObject("Crate");
    prop->SetLayer(13);
    auto* other = prop->AddComponent<engine::SphereCollider>();
    app.Frame();
    bush->Bump(other);
    EXPECT_EQ(bush->Shakes(), 0) << "a layer outside the mask does not count";
    // Eight bumps are more than the five shakes allowed, so the last three show that the bush has
    // stopped reacting.
    for (int i = 0; i < 8; ++i) {
        bush->Bump(hit);
        app.RunFrames(12);
    }
    EXPECT_EQ(bush->Shakes(), 5);
    EXPECT_EQ(bush->GetTransform().LocalScale(), glm::vec3(1.0f)) << "back at its own size after the last shake";
}

TEST(CloudsTest, ARingOfCountPlusOneCloudsAndNoneFromBadValues) {
    engine::Assets::Clear();
    auto cloud = std::make_shared<engine::Template>();
    cloud->document = nlohmann::json::parse(R"({"objects": [{"name": "Cloud", "position": [0, 2, 0]}]})");
    engine::Assets::Register("templates/test/Cloud.json", cloud);
    // A positive count makes one more cloud than asked for, but 0 makes none instead of one. The
    // case with equal radius ends fixes the distance at 10, which lets the positions be checked
    // exactly.
    struct Case {
        int count;
        Utils::Range radius;
        int made;
    } cases[] = {{50, {150, 250}, 51}, {4, {10, 10}, 5}, {0, {150, 250}, 0}, {-3, {150, 250}, 0}, {10, {kNaN, 20}, 0}};
    for (const Case& c : cases) {
        engine::App app;
        LogLines log;
        auto* ring = app.CreateObject("Clouds")->AddComponent<Clouds>();
        ring->Prefab = cloud;
        ring->Count = c.count;
        ring->Radius = c.radius;
        app.Frame();
        EXPECT_EQ(ring->SpawnedCount(), c.made) << c.count;
        EXPECT_EQ(int(ring->GetTransform().ChildCount()), c.made);
        // Holds in both directions: bad values must leave a message, and good ones must leave
        // none.
        EXPECT_EQ(log.lines.empty(), c.made > 0);
        if (c.count == 4) {
            // The first and the last sit at the same angle; every cloud is 10 out, its height the template's plus RndY.
            for (size_t i = 0; i < ring->GetTransform().ChildCount(); ++i) {
                glm::vec3 p = ring->GetTransform().GetChild(i)->LocalPosition();
                EXPECT_NEAR(std::hypot(p.x, p.z), 10.0f, 1e-3f);
                EXPECT_GE(p.y, 2.0f - 15.0f);
                EXPECT_LE(p.y, 2.0f + 50.0f);
            }
        }
    }
}

}  // namespace
