// The shipped saw stop of the first world, played the way a player plays it: strips dragged across
// the screen over what he sees, thrown by the level's own controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/Rewarded.h"
#include "enemies/DamagePopup.h"
#include "enemies/Enemy.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "play/IInputProvider.h"
#include "play/InputManager.h"
#include "props/Balloon.h"
#include "screens/rescue/RVStageView.h"
#include "src/screens/ShippedGameFixture.h"
#include "stages/ChainSawRV.h"
#include "stages/ChainsawStageRV.h"

namespace {

struct Finger : IInputProvider {
    glm::vec3 pos{0.0f};
    bool held = false, down = false, up = false;
    glm::vec3 mousePosition() override { return pos; }
    bool GetMouseButtonUp(int b) override { return b == 0 && up; }
    bool GetMouseButton(int b) override { return b == 0 && held; }
    bool GetMouseButtonDown(int b) override { return b == 0 && down; }
    bool GetKeyDown(engine::Key) override { return false; }
    bool GetKeyUp(engine::Key) override { return false; }
};

class ShippedSawTest : public ShippedGameTest {
protected:
    void TearDown() override {
        InputManager::Init();
        Kernel::Advertising::Rewarded::LaunchDebug.reset();
        ShippedGameTest::TearDown();
    }
    template <class Pred> bool RunUntil(Pred done, float seconds) {
        for (float t = 0; t < seconds && !done(); t += 1.0f / 60.0f) app->Frame();
        return done();
    }
    // Level 9 up to its saw stop, the help accepted and the (simulated) video watched.
    void ReachTheSawAndHelp() {
        Kernel::Advertising::Rewarded::LaunchDebug = true;
        BootFromSave("{\"Level\":8}", false);
        // The boot puts in the live pointer; the test's finger takes its place.
        InputManager::Provider = finger;
        ASSERT_TRUE(RunUntil([this] { return gc->GameModel().State == Models::GameState::StartMenu; }, 8.0f));
        stage = Find<ChainsawStageRV>();
        ASSERT_NE(stage, nullptr) << "level 9 has a saw stop";
        gc->GameModel().BeginGame();
        for (Stage* s : app->FindObjectsOfType<Stage>())
            if (s != stage)
                for (Enemy* e : s->Enemies())
                    if (e) e->Kill({0, 0, 1});
        ASSERT_TRUE(RunUntil([&] { return stage->IsBegin(); }, 60.0f)) << "the player walks to the saw";
        Seconds(1.0f);
        auto* view = Find<Views::RVStageView>();
        ASSERT_NE(view, nullptr);
        view->HelpButton->onClick.Raise();
        ASSERT_TRUE(stage->AgreedToHelp());
        Seconds(1.2f);
        balloons = stage->GetComponentsInChildren<Balloon>(true);
        ASSERT_EQ(balloons.size(), 2u);
        ASSERT_EQ(stage->StopBodies.size(), 2u);
    }
    // A drag across the screen from one world point to another, in six moves, then the release.
    void Drag(glm::vec3 fromWorld, glm::vec3 toWorld) {
        const engine::Camera* cam = engine::Camera::Main();
        const glm::vec3 from = cam->WorldToScreenPoint(fromWorld), to = cam->WorldToScreenPoint(toWorld);
        *finger = Finger{};
        finger->pos = from;
        finger->held = finger->down = true;
        app->Frame();
        finger->down = false;
        for (int i = 1; i <= 6; ++i) {
            finger->pos = from + (to - from) * (float(i) / 6.0f);
            app->Frame();
        }
        finger->held = false;
        finger->up = true;
        app->Frame();
        finger->up = false;
        Seconds(1.0f);
    }
    // A strip from a balloon out past its post, at the balloon's height: the throw that counts.
    void TieBalloon(size_t i) {
        const glm::vec3 b = balloons[i]->GetTransform().Position();
        const glm::vec3 post = stage->StopBodies[i]->GetTransform().Position();
        Drag(b, {post.x + (post.x < b.x ? -0.4f : 0.4f), b.y, post.z});
    }
    std::vector<std::string> SnapTexts() {
        std::vector<std::string> out;
        for (DamagePopup* p : app->FindObjectsOfType<DamagePopup>())
            if (p->GetSceneObject()->GetName().rfind("SnapCount", 0) == 0) out.push_back(p->TextMesh->Text);
        return out;
    }
    std::shared_ptr<Finger> finger = std::make_shared<Finger>();
    ChainsawStageRV* stage = nullptr;
    std::vector<Balloon*> balloons;
};

TEST_F(ShippedSawTest, StripsTyingTheBalloonsToThePostsSlowAndStopTheSawAndEachShowsItsCount) {
    ReachTheSawAndHelp();
    ChainSawRV* saw = stage->ChainSaw.Get();
    ASSERT_NE(saw, nullptr);
    ASSERT_FALSE(stage->SnapHints.empty());
    auto hintsUp = [&] {
        for (const auto& hint : stage->SnapHints)
            if (!hint || !hint->ActiveSelf()) return false;
        return true;
    };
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
