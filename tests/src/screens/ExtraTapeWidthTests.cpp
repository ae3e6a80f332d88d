// The wide-tape offer on the start screen: which levels show it, and its video flow.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreensFixture.h"
#include "engine/ui/Image.h"
#include "play/LevelController.h"
#include "screens/hud/ExtraTapeWidthButton.h"

namespace screenstest {
namespace {

using Views::ExtraTapeWidthButton;

// Checks the rule as a pure function, without a scene: the level must have reached the minimum,
// and its remainder by the frequency must not be 1. From 6 every 3, level 9 leaves 0 and shows the
// offer while level 10 leaves 1 and hides it. A frequency of 0 must not divide.
TEST(ExtraTapeWidthOffer, LevelsFromTheFirstOnWhoseRemainderIsNotOne) {
    struct Case {
        int32_t level, minLevel, freq;
        bool shown;
    };
    for (Case c : {Case{5, 6, 2, false}, Case{6, 6, 2, true}, Case{7, 6, 2, false}, Case{8, 6, 2, true}, Case{10, 6, 2, true},
                   Case{7, 6, 1, true}, Case{6, 6, 1, true}, Case{5, 6, 1, false},  // every level from the first on
                   Case{1, 1, 0, false}, Case{2, 1, 0, true},                     // 0: the level itself is the remainder
                   Case{7, 6, -1, true}, Case{9, 6, 3, true}, Case{10, 6, 3, false}})
        EXPECT_EQ(ExtraTapeWidthButton::OfferedOn(c.level, c.minLevel, c.freq), c.shown)
            << "level " << c.level << " from " << c.minLevel << " every " << c.freq;
}

class ExtraTapeWidthTest : public ScreensTest {
protected:
    // Builds the offer with its marks as siblings of the button and keeps them in the fixture,
    // where the tests read which one is active. The frame at the end lets the component set its
    // first state.
    ExtraTapeWidthButton* MakeButton() {
        engine::SceneObject* root = ScreenRoot("Start");
        engine::Transform* v = ViewOf(root);
        engine::RectTransform* offer = engine::ui::CreateElement("WideTape", v, {200, 200});
        button = engine::ui::CreateButton("ExtraTapeWidthButton", &offer->GetTransform(), "", {200, 200});
        rv = engine::ui::CreateElement("Rv", &offer->GetTransform(), {60, 60})->GetSceneObject();
        checked = engine::ui::CreateElement("Checked", &offer->GetTransform(), {60, 60})->GetSceneObject();
        fx = engine::ui::CreateElement("Fx", &offer->GetTransform(), {60, 60})->GetSceneObject();
        // The component sits on the very object it uses as its view.
        auto* b = offer->GetSceneObject()->AddComponent<ExtraTapeWidthButton>();
        b->view = offer->GetSceneObject();
        b->img = button->GetSceneObject()->GetComponent<engine::Image>();
        b->imgRv = rv;
        b->imgChecked = checked;
        b->fx = fx;
        app->Frame();
        return b;
    }
    engine::Button* button = nullptr;
    engine::SceneObject *rv = nullptr, *checked = nullptr, *fx = nullptr;
};

TEST_F(ExtraTapeWidthTest, EarnedVideoChecksTheOfferAndWidensTheLevelsTape) {
    Boot(6);
    // Created before the offer, so a level is there to receive the reward.
    auto* level = app->CreateObject("Level")->AddComponent<LevelController>();
    ExtraTapeWidthButton* offer = MakeButton();
    ASSERT_TRUE(offer->Shown());
    EXPECT_TRUE(rv->ActiveSelf());
    EXPECT_FALSE(checked->ActiveSelf());
    EXPECT_EQ(offers->offers.back(), "Double Tape Width@6");
    EXPECT_EQ(std::count(offers->offers.begin(), offers->offers.end(), "Double Tape Width@6"), 1) << "one offer, reported once";

    Press(button);
    EXPECT_EQ(provider->videos, 1);
    // A video that ends unearned must change neither the marks nor the level, so the next press
    // can ask again.
    provider->Finish(false);
    EXPECT_TRUE(rv->ActiveSelf()) << "a video not earned leaves the offer open";
    EXPECT_FALSE(level->hasExtraTapeReward());
    EXPECT_FALSE(offer->TakeReward());

    Press(button);
    provider->Finish(true);
    EXPECT_TRUE(checked->ActiveSelf());
    EXPECT_FALSE(rv->ActiveSelf());
    EXPECT_TRUE(fx->ActiveSelf());
    EXPECT_TRUE(level->hasExtraTapeReward());
    Press(button);
    // Two is the count from the earlier presses, one unearned and one earned.
    EXPECT_EQ(provider->videos, 2) << "a second press after the reward asks for no video";

    Model().BeginGame();
    EXPECT_FALSE(offer->Shown()) << "gone once the level begins";
    EXPECT_TRUE(level->hasExtraTapeReward()) << "the wide tape lasts the level";
}

TEST_F(ExtraTapeWidthTest, HiddenOnLevelsWithoutTheOffer) {
    // Only the level differs from the test above, where level 6 shows the offer.
    Boot(7);
    EXPECT_FALSE(MakeButton()->Shown());
}

}  // namespace
}  // namespace screenstest
