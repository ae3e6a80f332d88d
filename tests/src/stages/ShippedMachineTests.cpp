// The shipped press and coil stops played the way a player plays them: what counts, and that each
// counted strip shows its count.
#include "src/stages/ShippedMachineFixture.h"
#include "stages/CoilStageRV.h"
#include "stages/PressRV.h"
#include "stages/PressStageRV.h"

namespace {

using ShippedPressTest = ShippedMachineTest;
using ShippedCoilTest = ShippedMachineTest;

TEST_F(ShippedPressTest, StripsHoldingTheRamToAPillarSlowAndStopItAndEachShowsItsCount) {
    auto* stage = ReachAndHelp<PressStageRV>(6);
    ASSERT_NE(stage, nullptr) << "level 7 has a press stop, and the player reaches it and helps";
    PressRV* press = stage->Press();
    ASSERT_NE(press, nullptr);
    ASSERT_EQ(stage->StopBodies.size(), 2u);
    EXPECT_TRUE(AllActive(stage->SnapHints)) << "the ghost strips show where to throw";
    Shot("rescue-press-ghost-strips");

    // A strip on the ram alone holds it to nothing.
    auto ram = [&] { return press->Kernel->GetTransform().Position(); };
    Drag(ram() + glm::vec3(-0.4f, 0, 0), ram() + glm::vec3(0.4f, 0, 0));
    EXPECT_EQ(press->Snaps(), 0);
    EXPECT_TRUE(SnapTexts().empty());
    EXPECT_TRUE(AllActive(stage->SnapHints)) << "a throw that missed leaves the hints up";

    const int of = press->SnapsToStop;
    for (int i = 0; i < of; ++i) {
        const glm::vec3 pillar = stage->StopBodies[size_t(i % 2)]->GetTransform().Position();
        const glm::vec3 r = ram();
        Drag(r, {pillar.x + (pillar.x < r.x ? -0.6f : 0.6f), r.y, pillar.z});
        ASSERT_EQ(press->Snaps(), i + 1) << "strip " << i + 1 << " from the ram over a pillar";
        EXPECT_TRUE(NoneActive(stage->SnapHints)) << "the hints go once a strip counts";
        EXPECT_NEAR(press->Rate(), 1.0f - float(i + 1) / float(of), 1e-5f);
        EXPECT_EQ(SnapTexts(), std::vector<std::string>{std::to_string(i + 1) + "/" + std::to_string(of)})
            << "the count pops off the ram, in place of the one before";
        if (i == 0) Shot("rescue-press-count");
    }
    const float stopped = ram().y;
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(ram().y, stopped) << "the ram stands still";
    EXPECT_TRUE(RunUntil([&] { return stage->IsComplete(); }, 8.0f)) << "the stop completes after the thanks";
}

TEST_F(ShippedCoilTest, StripsPinningTheSwingingCoilToAPostStopItAndEachShowsItsCount) {
    auto* stage = ReachAndHelp<CoilStageRV>(7);
    ASSERT_NE(stage, nullptr) << "level 8 has a coil stop, and the player reaches it and helps";
    ASSERT_EQ(stage->StopBodies.size(), 2u);
    EXPECT_TRUE(AllActive(stage->SnapHints)) << "the ghost strips show where to throw";
    auto coil = [&] { return stage->Coil->GetTransform().Position(); };
    Shot("rescue-coil-ghost-strips");

    // A strip drawn from the coil to a post lands on the post alone (the strip arrives shorter than
    // drawn, and the coil swings away): the throw that counts spans the rig at the coil's height,
    // from past one post to well past the other. Strips a strip's width apart, the third the other way.
    const int of = stage->SnapsToStop;
    for (int i = 0; i < of; ++i) {
        const int side = i == 2 ? 1 : 0;
        const glm::vec3 post = stage->StopBodies[size_t(side)]->GetTransform().Position();
        const glm::vec3 c = coil();
        const glm::vec3 other = stage->StopBodies[size_t(1 - side)]->GetTransform().Position();
        const float dy = i == 0 ? -0.45f : i == 1 ? 0.45f : 0.0f;
        const float out = post.x < c.x ? -1.0f : 1.0f;
        Drag({other.x - 0.5f * out, c.y + dy, c.z}, {post.x + 1.2f * out, c.y + dy, post.z});
        ASSERT_EQ(stage->Snaps(), i + 1) << "strip " << i + 1 << " from the coil over a post";
        EXPECT_TRUE(NoneActive(stage->SnapHints)) << "the hints go once a strip counts";
        EXPECT_EQ(SnapTexts(), std::vector<std::string>{std::to_string(i + 1) + "/" + std::to_string(of)})
            << "the count pops off the coil, in place of the one before";
        if (i == 0) Shot("rescue-coil-count");
    }
    EXPECT_FALSE(stage->IsActive());
    const glm::vec3 stopped = coil();
    Seconds(1.0f);
    EXPECT_LT(glm::length(coil() - stopped), 1e-4f) << "the coil hangs still";
    EXPECT_TRUE(RunUntil([&] { return stage->IsComplete(); }, 8.0f)) << "the stop completes after the thanks";
}

}  // namespace
