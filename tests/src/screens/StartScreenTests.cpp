// What a new player meets first: the hero waits with the start screen, the screen gives one
// instruction, and the first drag both starts the level and pulls out a strip.
#include <gtest/gtest.h>

#include "ShippedGameFixture.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "play/LevelController.h"
#include "play/Player.h"
#include "screens/hud/StartView.h"
#include "tape/Tape.h"

namespace {

using Models::GameState;

class StartScreenTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        engine::Input::Reset();
        engine::Input::SetScreenSize({540, 960});
    }
    void TearDown() override {
        engine::Input::Reset();
        ShippedGameTest::TearDown();
    }
    void BootAt(int level) {
        BootFromSave("{\"Level\":" + std::to_string(level) + "}", false);
        for (int i = 0; i < 600 && gc->GameModel().State != GameState::StartMenu; ++i) app->Frame();
        ASSERT_EQ(gc->GameModel().State, GameState::StartMenu);
    }
};

TEST_F(StartScreenTest, TheHeroWaitsAndTheFirstDragStartsTheLevelWithAStrip) {
    BootAt(0);
    Player* p = Find<Player>();
    auto* lc = Find<LevelController>();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(lc, nullptr);
    const glm::vec3 at = p->GetTransform().Position();
    Seconds(12.0f);
    EXPECT_EQ(gc->GameModel().State, GameState::StartMenu);
    EXPECT_LT(glm::distance(p->GetTransform().Position(), at), 0.01f) << "he waits for the first touch";

    const glm::vec2 from(270, 300), to(270, 520);
    engine::Input::QueueButton(0, true, from);
    app->Frame();
    app->Frame();
    EXPECT_EQ(gc->GameModel().State, GameState::Game);
    ASSERT_NE(lc->CurrentTape(), nullptr) << "the same press pulls out a strip";
    for (int i = 1; i <= 10; ++i) {
        engine::Input::QueueMove(from + (to - from) * (float(i) / 10.0f));
        app->Frame();
    }
    engine::Input::QueueButton(0, false, to);
    app->Frame();
    EXPECT_EQ(lc->TotalTapes(), 1);
}

TEST_F(StartScreenTest, OneInstructionAtATime) {
    struct Case {
        int level;
        bool hint, tap;
    };
    for (const Case& c : {Case{0, true, false}, Case{7, false, true}}) {
        SCOPED_TRACE(c.level);
        BootAt(c.level);
        auto* view = Find<Views::StartView>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->IsVisible());
        ASSERT_TRUE(view->Tutorial && view->TapToPlay);
        EXPECT_EQ(view->Tutorial->ActiveInHierarchy(), c.hint);
        EXPECT_EQ(view->TapToPlay->ActiveInHierarchy(), c.tap);
        TearDown();
        SetUp();
    }
}

// "点击屏幕开始" stands in the open middle of the field at every window shape: clear of the buttons
// (at 1280x720 the shop button's circle touched it) and above the hero, not over his body.
TEST_F(StartScreenTest, TheTapInstructionStandsClearOfTheButtonsAndTheHeroAtEveryShape) {
    BootAt(7);
    auto* view = Find<Views::StartView>();
    Player* hero = Find<Player>();
    ASSERT_TRUE(view && view->TapToPlay && hero);
    engine::SceneObject* pill = nullptr;
    for (engine::Transform* t : view->TapToPlay->GetTransform().Children())
        if (t->GetSceneObject()->GetName() == "Pill") pill = t->GetSceneObject();
    ASSERT_NE(pill, nullptr);
    auto box = [](engine::SceneObject* o, glm::vec2& lo, glm::vec2& hi) {
        glm::vec2 c[4];
        auto* rt = o->GetComponent<engine::RectTransform>();
        if (!rt || !rt->GetScreenCorners(c)) return false;
        lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
        hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
        return true;
    };
    for (glm::vec2 w : {glm::vec2(540, 960), glm::vec2(1280, 720), glm::vec2(800, 800), glm::vec2(768, 1024), glm::vec2(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(int(w.x)) + "x" + std::to_string(int(w.y)));
        engine::Input::SetScreenSize(w);
        Seconds(0.5f);
        engine::UiSystem::Current()->UpdateLayout();
        glm::vec2 lo, hi;
        ASSERT_TRUE(box(pill, lo, hi));
        for (engine::Button* b : app->FindObjectsOfType<engine::Button>()) {
            if (!b->IsActiveAndEnabled() || !b->Interactable || !b->GetComponentInParent<Views::StartView>()) continue;
            glm::vec2 blo, bhi;
            if (!box(b->GetSceneObject(), blo, bhi)) continue;
            const glm::vec2 olo = glm::max(lo, blo), ohi = glm::min(hi, bhi);
            EXPECT_FALSE(ohi.x - olo.x > -4 && ohi.y - olo.y > -4) << b->GetSceneObject()->GetName() << " touches the pill";
        }
        // The top of his head, in window pixels from the top (headless, the camera keeps the
        // portrait frame it was made with, so he is measured at that shape).
        const engine::Camera* cam = engine::Camera::Main();
        ASSERT_NE(cam, nullptr);
        if (cam->PixelWidth() != int(w.x) || cam->PixelHeight() != int(w.y)) continue;
        const glm::vec3 head = cam->WorldToScreenPoint(hero->GetTransform().Position() + glm::vec3(0, 1.9f, 0));
        EXPECT_LT(hi.y, float(cam->PixelHeight()) - head.y) << "the pill covers the hero";
    }
}

}  // namespace
