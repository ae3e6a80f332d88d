/*
 * Builds the victory, unlock and lose screens by hand, ends a level and checks what the player
 * sees, is paid and is offered. The usual path is to boot at a level, make the screens, win or
 * lose, let the routines run, press a button and wait for the next state. Videos and interstitials
 * go through a fake provider, so a test decides whether a video was earned. Screens must exist
 * before the level ends, because they react to the change of state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreensFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "screens/gameend/LoseView.h"
#include "screens/gameend/UnlockView.h"
#include "screens/gameend/VictoryView.h"

namespace screenstest {
namespace {

using Views::GameEnd::GunUnlockView;
using Views::GameEnd::LoseView;
using Views::GameEnd::UnlockView;
using Views::GameEnd::VictoryView;

// The button pointers belong to the screen built last: MakeVictory and MakeLose both overwrite no,
// so a test presses the buttons of one such screen at a time.
class GameEndTest : public ScreensTest {
protected:
    // Assembles the screen with every reference the view needs, wires them, and runs one frame so
    // that the view has started before the level is won.
    VictoryView* MakeVictory() {
        engine::SceneObject* root = ScreenRoot("Victory");
        engine::Text* title = AddText(root, "Title");
        engine::Text* mul = AddText(root, "Mul");
        engine::Text* money = AddText(root, "Money");
        engine::RectTransform* unlock = engine::ui::CreateElement("Unlock", ViewOf(root), {400, 400});
        auto* group = unlock->GetSceneObject()->AddComponent<engine::CanvasGroup>();
        engine::Image* empty = engine::ui::CreateImage("Empty", &unlock->GetTransform(), {300, 300}, glm::vec4(1));
        engine::Image* full = engine::ui::CreateImage("Full", &unlock->GetTransform(), {300, 300}, glm::vec4(1));
        // The fill amount is what the tests read as the unlock progress, so the picture has to be
        // of the filled kind.
        full->Type = engine::ImageType::Filled;
        engine::Text* percent = engine::ui::CreateText("Percent", &unlock->GetTransform(), "", 60, {300, 100});
        engine::RectTransform* fx = engine::ui::CreateElement("Fx", ViewOf(root), {400, 400});
        claim = AddButton(root, "Claim");
        extra = AddButton(root, "Extra");
        no = AddButton(root, "No");
        auto* v = root->AddComponent<VictoryView>();
        v->LevelText = title;
        v->MulText = mul;
        v->LevelMoneyText = money;
        v->UnlockContainer = group;
        v->UnlockFx = fx->GetSceneObject();
        v->UnlockText = percent;
        v->EmptyImage = empty;
        v->UnlockImage = full;
        v->ClaimButton = claim;
        v->ExtraButton = extra;
        v->NoButton = no;
        app->Frame();
        return v;
    }
    // Takes the view class as a parameter because the ordinary and the in-level gun unlock share
    // one layout. Its buttons are reached through the returned view and not the fixture's fields,
    // since a tape and a gun screen can exist in the same test.
    template <class V>
    V* MakeUnlock(Models::ItemType type) {
        // The type chooses the root's name, which keeps the two screens apart.
        engine::SceneObject* root = ScreenRoot(type == Models::ItemType::Tape ? "UnlockTape" : "UnlockGun");
        engine::Image* picture = engine::ui::CreateImage("Picture", ViewOf(root), {400, 400}, glm::vec4(1));
        engine::Button* c = AddButton(root, "Claim");
        engine::Button* n = AddButton(root, "No");
        auto* v = root->AddComponent<V>();
        v->UnlockType = type;
        v->UnlockImage = picture;
        v->ClaimButton = c;
        v->NoButton = n;
        app->Frame();
        return v;
    }
    // Sets only revive and no; claim and extra stay as they were.
    LoseView* MakeLose() {
        engine::SceneObject* root = ScreenRoot("Lose");
        engine::Text* title = AddText(root, "Title");
        revive = AddButton(root, "Revive");
        no = AddButton(root, "No");
        auto* v = root->AddComponent<LoseView>();
        v->LevelText = title;
        v->ReviveButton = revive;
        v->NoButton = no;
        app->Frame();
        return v;
    }
    // Claim, extra and no, as shown.
    std::string Buttons() const {
        std::string s;
        if (Shown(claim)) s += "claim ";
        if (Shown(extra)) s += "extra ";
        if (Shown(no)) s += "no ";
        return s;
    }
    engine::Button *claim = nullptr, *extra = nullptr, *no = nullptr, *revive = nullptr;
};

TEST_F(GameEndTest, VictoryTitleAndOffersFollowTheLevelAndTheCoins) {
    // An empty offer means that none was reported. In the row with level 1 and no coins only claim
    // is shown, yet the coin offer is still reported.
    struct Case { int level; int money; const char* title; const char* buttons; bool moneyShown; const char* offer; };
    // The title names the won level as the player counts it (the saved counter starts at 0).
    for (Case c : {Case{0, 7, "胜利！", "claim ", false, ""}, Case{1, 30, "第2 关", "extra no ", true, "Extra Coins@1"},
                   Case{1, 0, "第2 关", "claim ", true, "Extra Coins@1"}, Case{4, 12, "第5 关", "extra no ", true, "Extra Coins@4"}}) {
        SCOPED_TRACE(c.level);
        Boot(c.level);
        VictoryView* view = MakeVictory();
        // The level multiplier is 2, so 30 coins count up to 60. That is separate from the X3 on
        // the extra button.
        Win(c.money, 2);
        ASSERT_TRUE(view->IsVisible());
        EXPECT_EQ(view->LevelText->GetText(), c.title);
        EXPECT_EQ(view->MulText->GetText(), "金币 X3");
        EXPECT_FALSE(Shown(view->LevelMoneyText.Get())) << "the count runs hidden";
        Seconds(1.0f);
        EXPECT_EQ(Buttons(), c.buttons);
        EXPECT_EQ(view->LevelMoneyText->GetText(), VictoryView::FormatMoney(float(c.money * 2)));
        EXPECT_EQ(Shown(view->LevelMoneyText.Get()), c.moneyShown) << "coins fly only from the second level";
        // The list may be empty, on the first level for instance, and back() on an empty vector is
        // undefined.
        EXPECT_EQ(offers->offers.empty() ? std::string() : offers->offers.back(), c.offer);
    }
    // Halves round up: 12.5 becomes 13.
    EXPECT_EQ(VictoryView::FormatMoney(12.5f), "<size=75%><sprite index=0> <size=100%>13");
}

TEST_F(GameEndTest, VictoryButtonsLoadTheNextLevelWithOrWithoutAnInterstitial) {
    struct Case { const char* button; bool intAfter; int interstitials; };
    for (Case c : {Case{"claim", true, 1}, Case{"no", true, 1}, Case{"no", false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.button << " INT_AFTER " << c.intAfter);
        Boot(3);
        // A global switch, so it is set for each case and put back to true at the end of the loop.
        Kernel::DVR::INT_AFTER = c.intAfter;
        VictoryView* view = MakeVictory();
        // The coins decide which button exists: with none the screen offers claim, with 9 it
        // offers extra and no.
        Win(std::string(c.button) == "claim" ? 0 : 9);
        Seconds(1.0f);
        // Gets past the waiting time between interstitials, so that only the switch decides
        // whether one is shown.
        PassCoolDown();
        Press(std::string(c.button) == "claim" ? claim : no);
        RunUntilState(GameState::StartMenu);
        EXPECT_EQ(provider->interstitials, c.interstitials);
        // The win moves the saved level from 3 to 4, whichever button was pressed.
        EXPECT_EQ(Model().Level, 4);
        EXPECT_FALSE(view->IsVisible());
        Kernel::DVR::INT_AFTER = true;
    }
}

TEST_F(GameEndTest, ExtraCoinsPayTheMultiplierOnlyForAWatchedVideo) {
    for (bool earned : {true, false}) {
        SCOPED_TRACE(earned);
        Boot(1);
        MakeVictory();
        Win(40);
        EXPECT_EQ(Model().Money, 40) << "the level paid once at the finish";
        Seconds(1.0f);
        PassCoolDown();
        Press(extra);
        ASSERT_EQ(provider->videos, 1);
        EXPECT_EQ(Model().State, GameState::LevelCompleted) << "waiting for the video";
        provider->Finish(earned);
        // The 40 coins were paid at the finish, so an earned video adds 80 to reach three times
        // the amount. Paying the full multiple on top would give 160.
        EXPECT_EQ(Model().Money, earned ? 120 : 40);
        RunUntilState(GameState::StartMenu);
        EXPECT_EQ(provider->interstitials, 0) << "no interstitial after a video offer";
    }
}

TEST_F(GameEndTest, ExtraPressWithoutAVideoChangesNothingAndLeavesNoListenerBehind) {
    Boot(1);
    VictoryView* view = MakeVictory();
    Win(40);
    Seconds(1.0f);
    // Simulates a provider with no video loaded, so the press has nothing to start.
    provider->videoReady = false;
    Press(extra);
    EXPECT_EQ(provider->videos, 0);
    EXPECT_EQ(Model().State, GameState::LevelCompleted);
    EXPECT_TRUE(view->IsVisible());
    EXPECT_EQ(Buttons(), "extra no ") << "the buttons stay usable";

    Press(no);
    RunUntilState(GameState::StartMenu);
    provider->videoReady = true;
    // Plays an unrelated video to its earned end. A listener left over from the failed press would
    // react to it and raise the money above 40.
    hyper->ShowRewarded("Other offer");
    provider->Finish(true);
    EXPECT_EQ(Model().Money, 40) << "another screen's video must not pay the victory's extra coins";
    EXPECT_EQ(Model().State, GameState::StartMenu);
}

TEST_F(GameEndTest, WinThatCompletesAnUnlockFillsTheBarThenShowsTheUnlockScreen) {
    // The tape stands at 80 and gains 20 per win, so this single win brings it to exactly 100. The
    // gun is already at 100 and has nothing left to gain.
    Item tape = MakeUnlockable("TapeCandy", Models::ItemType::Tape, 80, 20);
    Item gun = MakeUnlockable("GunVolt", Models::ItemType::Gun, 100, 20);  // unlocked, never offered
    Boot(1, {MakeItem("Gun0", Models::ItemType::Gun, true), MakeItem("Tape0", Models::ItemType::Tape, true), tape, gun});
    VictoryView* view = MakeVictory();
    auto* tapeScreen = MakeUnlock<UnlockView>(Models::ItemType::Tape);
    auto* gunScreen = MakeUnlock<UnlockView>(Models::ItemType::Gun);
    Win(10);
    EXPECT_EQ(tape->UnlockProgress, 100) << "the stored progress rises before it is animated";
    // The picture starts from the old 80 although the item already holds 100, so the animation has
    // something to fill.
    EXPECT_FLOAT_EQ(view->UnlockImage->GetFillAmount(), 0.8f);
    EXPECT_EQ(view->UnlockText->GetText(), "80%");
    EXPECT_EQ(view->current, tape);
    Seconds(1.0f);
    EXPECT_EQ(Buttons(), "") << "no money offers on a win that unlocks";
    EXPECT_FALSE(Shown(view->UnlockContainer.Get())) << "the unlock comes after the coins";
    // The steps follow the routine: coins up to 1.0 s, the unlock container by 1.3 s, the full bar
    // by 2.5 s.
    Seconds(0.3f);
    EXPECT_TRUE(Shown(view->UnlockContainer.Get()));
    Seconds(1.2f);
    EXPECT_FLOAT_EQ(view->UnlockImage->GetFillAmount(), 1.0f);
    EXPECT_EQ(view->UnlockText->GetText(), "100%");
    RunUntilState(GameState::ItemUnlocked);
    EXPECT_FALSE(view->IsVisible());
    EXPECT_TRUE(tapeScreen->IsVisible());
    EXPECT_EQ(tapeScreen->Current(), tape);
    EXPECT_TRUE(tape->UnlockSuggested);
    // Searched in the whole list, because the gun's offer is reported as well and the order of the
    // two does not matter.
    EXPECT_NE(std::find(offers->offers.begin(), offers->offers.end(), "Unlock:TapeCandy@1"), offers->offers.end());
    EXPECT_EQ(std::count(offers->offers.begin(), offers->offers.end(), "Extra Coins@1"), 0) << "no coin offer on an unlocking win";
    EXPECT_TRUE(gunScreen->IsVisible()) << "an unlocked gun never offered is offered on its own screen";

    // The no button goes to the next level with an interstitial allowed.
    tapeScreen->OnNoButton();
    EXPECT_FALSE(tape->IsPurchased);
    RunUntilState(GameState::StartMenu);
    EXPECT_FALSE(tapeScreen->IsVisible());
}

TEST_F(GameEndTest, LeavingTheVictoryMidRoutineNeverSwitchesToTheUnlockLater) {
    // The tutorial win offers claim at once; taking it before the unlock bar has filled must not
    // let the routine call the unlock screen over the next level.
    Item tape = MakeUnlockable("TapeCandy", Models::ItemType::Tape, 80, 20);
    Boot(0, {MakeItem("Gun0", Models::ItemType::Gun, true), MakeItem("Tape0", Models::ItemType::Tape, true), tape});
    MakeVictory();
    Win(5);
    // No time has passed since the win, so the claim button is there while the unlock routine has
    // barely begun.
    ASSERT_EQ(Buttons(), "claim ");
    Press(claim);
    RunUntilState(GameState::StartMenu);
    // Longer than the roughly 2.5 s the bar needs in the test above, so a routine still alive
    // would have switched the state by now.
    Seconds(4.0f);
    EXPECT_EQ(Model().State, GameState::StartMenu);
}

TEST_F(GameEndTest, UnlockScreenOfOneTypeIgnoresItemsOfTheOther) {
    // The gun is ready to be unlocked, so only its type can keep the tape screen closed.
    Item gun = MakeUnlockable("GunVolt", Models::ItemType::Gun, 100, 20);
    Boot(2, {MakeItem("Gun0", Models::ItemType::Gun, true), MakeItem("Tape0", Models::ItemType::Tape, true), gun});
    auto* tapeScreen = MakeUnlock<UnlockView>(Models::ItemType::Tape);
    Model().Unlock();
    EXPECT_FALSE(tapeScreen->IsVisible());
    // Must stay false, or the gun would count as offered without the player having seen it.
    EXPECT_FALSE(gun->UnlockSuggested);
}

TEST_F(GameEndTest, UnlockClaimOwnsTheItemOnlyForAWatchedVideoAndGoesOn) {
    for (bool earned : {true, false}) {
        SCOPED_TRACE(earned);
        // Already at 100, so the model can be sent straight to the unlock state without winning a
        // level first.
        Item tape = MakeUnlockable("TapeLava", Models::ItemType::Tape, 100, 20);
        Boot(2, {MakeItem("Gun0", Models::ItemType::Gun, true), MakeItem("Tape0", Models::ItemType::Tape, true), tape});
        auto* screen = MakeUnlock<UnlockView>(Models::ItemType::Tape);
        Model().Unlock();
        ASSERT_TRUE(screen->IsVisible());
        PassCoolDown();
        Press(screen->ClaimButton.Get());
        ASSERT_EQ(provider->videos, 1);
        provider->Finish(earned);
        EXPECT_EQ(tape->IsPurchased, earned);
        if (earned) {
            // Earning the tape also selects it; the other run makes no claim about the selection.
            EXPECT_EQ(shop->GetSelectedTape(), tape);
        }
        RunUntilState(GameState::StartMenu);
        // Expected both ways: even a video closed early counts as the player's ad for this screen.
        EXPECT_EQ(provider->interstitials, 0);
    }
}

TEST_F(GameEndTest, GunUnlockDecisionHidesTheScreenAndTellsThePickUp) {
    // The middle row separates the two results: a claim whose video was not earned still reports
    // rewarded, but the gun is not owned.
    struct Case { bool claim; bool earned; bool rewarded; bool owned; };
    for (Case c : {Case{true, true, true, true}, Case{true, false, true, false}, Case{false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "claim " << c.claim << " earned " << c.earned);
        Item gun = MakeItem("GunWide", Models::ItemType::Gun);
        Boot(3, {MakeItem("Gun0", Models::ItemType::Gun, true), MakeItem("Tape0", Models::ItemType::Tape, true), gun});
        auto* screen = MakeUnlock<GunUnlockView>(Models::ItemType::Gun);
        // This unlock happens during play, so the level begins first and must still be running at
        // the end.
        Model().BeginGame();
        shop->UnlockItem(gun);
        // Used through the interface from here on, so the test relies only on what the pick-up can
        // call.
        IGunUnlockView* asPickUpSees = screen;
        asPickUpSees->SetUnlock(gun);
        asPickUpSees->ShowView();
        EXPECT_TRUE(asPickUpSees->IsVisible());
        EXPECT_TRUE(gun->UnlockSuggested);
        // The reported number is one below the level the game was booted with.
        EXPECT_EQ(offers->offers.back(), "Unlock:GunWide@2");
        if (c.claim) {
            Press(screen->ClaimButton.Get());
            EXPECT_TRUE(asPickUpSees->IsVisible()) << "up while the video plays";
            provider->Finish(c.earned);
        } else {
            Press(screen->NoButton.Get());
        }
        EXPECT_FALSE(asPickUpSees->IsVisible());
        // Tells that claim was chosen, not that the gun was won; ownership is checked separately
        // below.
        EXPECT_EQ(asPickUpSees->IsRewarded(), c.rewarded);
        EXPECT_EQ(gun->IsPurchased, c.owned);
        EXPECT_EQ(Model().State, GameState::Game) << "the level goes on";
    }
}

TEST_F(GameEndTest, LoseScreenOnTheTutorialNamesTheFirstLevel) {
    // The saved counter is 0 here and the title shows 1, without the special title a first victory
    // gets.
    Boot(0);
    LoseView* view = MakeLose();
    Lose();
    ASSERT_TRUE(view->IsVisible());
    EXPECT_EQ(view->LevelText->GetText(), "第 1 关");
}

TEST_F(GameEndTest, LoseScreenRevivesPastTheLevelOrReplaysIt) {
    // Revive with a watched video: the failed level is skipped, nothing is paid.
    Boot(3);
    LoseView* view = MakeLose();
    // A known balance before the loss, so any payment or charge by the revive would show.
    Model().Money = 50;
    Lose();
    ASSERT_TRUE(view->IsVisible());
    EXPECT_EQ(view->LevelText->GetText(), "第 4 关") << "the level as the player counts it";
    EXPECT_EQ(offers->offers.back(), "Revive@3");
    Press(revive);
    provider->Finish(true);
    RunUntilState(GameState::StartMenu);
    // The level goes from 3 to 4 although it was lost: reviving skips it.
    EXPECT_EQ(Model().Level, 4);
    EXPECT_EQ(Model().Money, 50);

    // A video closed early leaves the screen up; declining replays the level, interstitial allowed.
    Lose();
    Press(revive);
    provider->Finish(false);
    // Gives the screen a frame in which it could wrongly react to the unearned video.
    app->Frame();
    EXPECT_EQ(Model().State, GameState::LevelFailed);
    EXPECT_TRUE(view->IsVisible());
    // Without this the waiting time between ads could hold back the interstitial expected below.
    PassCoolDown();
    Press(no);
    RunUntilState(GameState::StartMenu);
    // Still 4, the level just failed: declining replays it instead of moving on.
    EXPECT_EQ(Model().Level, 4);
    EXPECT_EQ(provider->interstitials, 1);
    EXPECT_FALSE(view->IsVisible());
}

}  // namespace
}  // namespace screenstest
