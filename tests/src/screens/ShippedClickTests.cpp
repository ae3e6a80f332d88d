// The shipped boot scene's click: the core service's own audio source carries a real clip, and the
// start tap and the screen buttons sound it through the normal audio output.
#include <gtest/gtest.h>

#include "ShippedGameFixture.h"
#include "core/kernel/HyperCore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/Button.h"
#include "screens/gameend/LoseView.h"
#include "screens/hud/HudWidgets.h"

namespace {

class ShippedClickTest : public ShippedGameTest {
protected:
    void Boot() {
        BootFromSave("{\"Level\":2}", false);
        engine::AudioSystem::Ensure();
        for (int i = 0; i < 240 && gc->GameModel().State != Models::GameState::StartMenu; ++i) app->Frame();
        ASSERT_EQ(gc->GameModel().State, Models::GameState::StartMenu);
        core = Kernel::Singleton<Kernel::HyperCore>::Instance();
        ASSERT_TRUE(core && core->_audioSource);
    }
    bool Clicking() const { return core->_audioSource->IsPlaying(); }
    void Quiet() {
        core->_audioSource->Stop();
        ASSERT_FALSE(Clicking());
    }
    Kernel::HyperCore* core = nullptr;
};

TEST_F(ShippedClickTest, TheStartTapAndTheLoseButtonsClick) {
    Boot();
    auto clip = core->_audioSource->Clip;
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->Length(), 0.02f);
    EXPECT_LT(clip->Peak(), 0.99f) << "the click is not clipped";
    EXPECT_FALSE(Clicking()) << "nothing clicks by itself at start-up";

    Seconds(0.6f);  // the start screen has come up and been seen (a press in its first moment is not taken)
    auto* panel = Find<StartScreenPanel>();
    ASSERT_NE(panel, nullptr);
    panel->OnPointerDown(engine::PointerEventData{});
    EXPECT_TRUE(Clicking()) << "the tap that starts the level";
    EXPECT_EQ(gc->GameModel().State, Models::GameState::Game);

    auto* lose = Find<Views::GameEnd::LoseView>();
    ASSERT_NE(lose, nullptr);
    for (auto* button : {lose->NoButton.Get(), lose->ReviveButton.Get()}) {
        ASSERT_NE(button, nullptr);
        Quiet();
        button->onClick.Raise();
        EXPECT_TRUE(Clicking()) << button->GetName();
    }
}

}  // namespace
