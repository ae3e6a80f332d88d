// The shipped saw stop of the first world, played the way a player plays it: strips dragged across
// the screen over what he sees, thrown by the level's own controller.
#include "props/Balloon.h"
#include "src/stages/ShippedMachineFixture.h"
#include "stages/ChainSawRV.h"
#include "stages/ChainsawStageRV.h"

namespace {

class ShippedSawTest : public ShippedMachineTest {
protected:
    // Level 9 up to its saw stop, the help accepted and the (simulated) video watched.
    void ReachTheSawAndHelp() {
        stage = ReachAndHelp<ChainsawStageRV>(8);
        ASSERT_NE(stage, nullptr) << "level 9 has a saw stop, and the player reaches it and helps";
        balloons = stage->GetComponentsInChildren<Balloon>(true);
        ASSERT_EQ(balloons.size(), 2u);
        ASSERT_EQ(stage->StopBodies.size(), 2u);
    }
    // A strip from a balloon out past its post, at the balloon's height: the throw that counts.
    void TieBalloon(size_t i) {
        const glm::vec3 b = balloons[i]->GetTransform().Position();
        const glm::vec3 post = stage->StopBodies[i]->GetTransform().Position();
        Drag(b, {post.x + (post.x < b.x ? -0.4f : 0.4f), b.y, post.z});
    }
    ChainsawStageRV* stage = nullptr;
    std::vector<Balloon*> balloons;
};

TEST_F(ShippedSawTest, StripsTyingTheBalloonsToThePostsSlowAndStopTheSawAndEachShowsItsCount) {
    ReachTheSawAndHelp();
    ChainSawRV* saw = stage->ChainSaw.Get();
    ASSERT_NE(saw, nullptr);
    ASSERT_FALSE(stage->SnapHints.empty());
    auto hintsUp = [&] { return AllActive(stage->SnapHints); };
    EXPECT_TRUE(hintsUp()) << "the ghost strips show where to throw";

    // Post to post over the saw: the strip lands on the saw, ties no balloon, and counts nothing.
    const glm::vec3 l = stage->StopBodies[0]->GetTransform().Position(), r = stage->StopBodies[1]->GetTransform().Position();
    const float sawY = saw->GetTransform().Position().y;
    Drag({l.x - 0.3f, sawY, l.z}, {r.x + 0.3f, sawY, r.z});
    EXPECT_EQ(stage->Snaps(), 0);
    EXPECT_FLOAT_EQ(saw->Speed, 1.0f);
    EXPECT_TRUE(SnapTexts().empty());
    EXPECT_TRUE(hintsUp()) << "a throw that missed leaves the hints up";

    const std::vector<float> speeds{2.0f / 3.0f, 1.0f / 3.0f, 0.0f};
    for (size_t i = 0; i < speeds.size(); ++i) {
        TieBalloon(i % 2);
        ASSERT_EQ(stage->Snaps(), int(i) + 1) << "strip " << i + 1 << " from a balloon to its post";
        for (const auto& hint : stage->SnapHints) EXPECT_FALSE(hint->ActiveSelf()) << "the hints go once a strip counts";
        EXPECT_NEAR(saw->Speed, speeds[i], 1e-5f);
        const std::vector<std::string> texts = SnapTexts();
        EXPECT_EQ(texts, std::vector<std::string>{std::to_string(i + 1) + "/3"}) << "the count pops off the saw, in place of the one before";
    }
    EXPECT_TRUE(stage->PendingComplete()) << "stopped: the victim thanks the player";
    const float stopped = saw->GetTransform().Position().y;
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(saw->GetTransform().Position().y, stopped);
    EXPECT_TRUE(RunUntil([&] { return stage->IsComplete(); }, 8.0f)) << "the stop completes after the thanks";
}

}  // namespace
