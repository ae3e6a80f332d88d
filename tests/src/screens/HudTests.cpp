/*
 * Checks the HUD screens against a booted game model: the level progress bar, the start screen
 * with its shop button, tap-to-play, the loading curtain and the strip of world markers. A test
 * boots at a given level counter, builds a small screen in code, assigns the view's public
 * references and runs a frame, then moves the model to another state and reads the widgets back.
 * HudTest keeps the bar and marker images so that tests can inspect them. WorldStripTest builds on
 * it with its own level catalogue and marker template, which are written before any boot.
 */
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "screens/hud/HudWidgets.h"
#include "screens/hud/HyperProgressBar.h"
#include "screens/shop/ShopView.h"
#include "screens/hud/StartView.h"
#include "screens/hud/WorldMarker.h"
#include "screens/hud/WorldProgressBarView.h"

namespace screenstest {
namespace {

using Views::WorldProgress::WorldMarker;
using Views::WorldProgress::WorldProgressBarView;

class HudTest : public ScreensTest {
protected:
    // Returns the view after one frame, with its references already assigned, so callers can
    // change the model's state straight away. Each call overwrites bar and marker, so they refer
    // to the most recently built screen.
    HyperProgressBar* MakeProgressBar() {
        engine::SceneObject* root = ScreenRoot("Progress");
        bar = engine::ui::CreateImage("Bar", ViewOf(root), {600, 40}, glm::vec4(1));
        bar->Type = engine::ImageType::Filled;
        marker = engine::ui::CreateImage("Marker", ViewOf(root), {20, 60}, glm::vec4(1));
        // The bar is 600 wide and centred, so x = -300 is its left end. Progress p should bring
        // the marker to -300 + 600p while y stays at 40.
        marker->GetTransform().SetLocalPosition({-300, 40, 0});
        engine::Text* current = AddText(root, "Current");
        engine::Text* next = AddText(root, "Next");
        auto* view = root->AddComponent<HyperProgressBar>();
        view->ValueSprite = bar;
        view->VerticalSprite = marker;
        view->CurrentLevelText = current;
        view->NextLevelText = next;
        app->Frame();
        return view;
    }
    engine::Image* bar = nullptr;
    engine::Image* marker = nullptr;
};

TEST_F(HudTest, ProgressBarShowsOnlyWhilePlayingFromTheSecondLevel) {
    // Levels are counted from zero: 0 is the first level, where the bar stays hidden even in the
    // Game state.
    struct Case { int level; GameState state; bool shown; };
    for (Case c : {Case{0, GameState::Game, false}, Case{1, GameState::Game, true}, Case{1, GameState::StartMenu, false},
                   Case{1, GameState::LevelCompleted, false}, Case{1, GameState::LevelFailed, false}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " state " << int(c.state));
        Boot(c.level);
        HyperProgressBar* view = MakeProgressBar();
        // Play begins first in every case, so the three cases that end in another state prove that
        // leaving play hides a bar that was already shown.
        Model().BeginGame();
        bar->SetFillAmount(0.7f);  // left over from the previous level
        // The state is already Game here, so the bar must react to the repeated call too;
        // otherwise the 0.7 set above would remain.
        if (c.state == GameState::Game) Model().BeginGame();
        else Model().SetState(c.state);
        EXPECT_EQ(view->IsVisible(), c.shown);
        if (c.shown) {
            EXPECT_FLOAT_EQ(bar->GetFillAmount(), 0.0f) << "a new level starts empty";
        }
    }
}

TEST_F(HudTest, ProgressFillsOverAFifthOfASecondAndNeverAnimatesBackwards) {
    Boot(1);
    HyperProgressBar* view = MakeProgressBar();
    Model().BeginGame();
    ASSERT_TRUE(view->IsVisible());
    EXPECT_FLOAT_EQ(marker->GetTransform().LocalPosition().x, -300.0f);

    Model().SetProgress(1.0f / 3.0f);
    // Half of the 0.2 s fill has passed, so the amount must lie strictly between empty and the
    // target of one third. The next 0.15 s brings the total to 0.25 s, past the end of the
    // animation.
    Seconds(0.1f);
    EXPECT_GT(bar->GetFillAmount(), 0.05f);
    EXPECT_LT(bar->GetFillAmount(), 0.3f) << "still filling halfway through";
    Seconds(0.15f);
    EXPECT_NEAR(bar->GetFillAmount(), 1.0f / 3.0f, 1e-4f);
    // One third of the 600 track is 200, and -300 + 200 = -100.
    EXPECT_NEAR(marker->GetTransform().LocalPosition().x, -100.0f, 0.05f) << "a third of the way along";
    EXPECT_FLOAT_EQ(marker->GetTransform().LocalPosition().y, 40.0f);

    Model().SetProgress(0.1f);
    // Read without running a frame, so the drop from 0.333 to 0.1 cannot come from an animation.
    EXPECT_FLOAT_EQ(bar->GetFillAmount(), 0.1f) << "a lower value jumps at once";
    Seconds(0.3f);
    // Following the lower value would put the marker at -300 + 60 = -240; it must stay at -100
    // even after a full animation time.
    EXPECT_NEAR(marker->GetTransform().LocalPosition().x, -100.0f, 0.05f) << "and the marker stays";

    // Raises the counter from 1 to 2. The labels show counter + 1 and counter + 2, so the view has
    // to refresh them when the level changes, without a new BeginGame.
    Model().IncreaseLevel();
    EXPECT_EQ(view->CurrentLevelText->GetText(), "3") << "counter 2 is the third level";
    EXPECT_EQ(view->NextLevelText->GetText(), "4");
}

TEST_F(HudTest, StartScreenHintUpToLevelSixAndShopFromLevelOne) {
    struct Case { int level; bool hint; bool shop; };
    // The cases sit on both sides of each limit: the shop button appears between counters 0 and 1,
    // and the hint disappears between 6 and 7.
    for (Case c : {Case{0, true, false}, Case{1, true, true}, Case{6, true, true}, Case{7, false, true}}) {
        SCOPED_TRACE(c.level);
        Boot(c.level);
        engine::SceneObject* root = ScreenRoot("Start");
        engine::Button* shopButton = AddButton(root, "Shop");
        engine::RectTransform* hint = engine::ui::CreateElement("Hint", ViewOf(root), {200, 200});
        auto* view = root->AddComponent<Views::StartView>();
        view->ShopButton = shopButton;
        view->Tutorial = hint->GetSceneObject();
        app->Frame();
        // The references were set and a frame has run, so this state change is what shows the
        // screen and decides which of the two objects are active.
        Model().StartMenu();
        ASSERT_TRUE(view->IsVisible());
        EXPECT_EQ(hint->GetSceneObject()->ActiveSelf(), c.hint);
        EXPECT_EQ(shopButton->GetSceneObject()->ActiveSelf(), c.shop);
        if (c.shop) {
            // The button leads to the shop, which has the way back.
            engine::SceneObject* shopRoot = ScreenRoot("Shop");
            engine::Button* close = AddButton(shopRoot, "Close");
            auto* shopView = shopRoot->AddComponent<Views::Shop::ShopView>();
            shopView->CloseButton = close;
            // The shop screen needs its close button assigned and a frame behind it before the
            // press, because the press is expected to show it at once.
            app->Frame();
            Press(shopButton);
            EXPECT_EQ(Model().State, GameState::Shop);
            EXPECT_FALSE(view->IsVisible());
            EXPECT_TRUE(shopView->IsVisible());
            Press(close);
            EXPECT_EQ(Model().State, GameState::StartMenu);
            EXPECT_TRUE(view->IsVisible());
            EXPECT_FALSE(shopView->IsVisible());
        }
    }
}

TEST_F(HudTest, TapToPlayBeginsTheLevelAndLoadingCurtainFollowsTheLoad) {
    Boot(1);
    engine::SceneObject* root = ScreenRoot("Loading");
    auto* loading = root->AddComponent<Views::LoadingView>();
    auto* panel = engine::ui::CreateImage("Panel", nullptr, {1080, 1920}, glm::vec4(0))->GetSceneObject()->AddComponent<StartScreenPanel>();
    app->Frame();
    Model().StartMenu();
    // Called directly on the panel, so neither layout nor hit testing takes part; only the panel's
    // own delay decides whether the press counts.
    panel->OnPointerDown({});
    EXPECT_EQ(Model().State, GameState::StartMenu) << "a press in the start screen's first moment was aimed at the screen before";
    // Together with the press that follows, this shows that the early press was only ignored and
    // did not disable the panel.
    Seconds(0.6f);
    panel->OnPointerDown({});
    EXPECT_EQ(Model().State, GameState::Game);
    Model().FinishLevel(true, 1);
    gc->NextLevel(false);
    app->Frame();
    EXPECT_EQ(Model().State, GameState::Loading);
    EXPECT_TRUE(loading->IsVisible());
    // The curtain must stay up for the whole load and be gone once the model reports the start
    // menu.
    RunUntilState(GameState::StartMenu);
    EXPECT_FALSE(loading->IsVisible());
}

// A world of six levels (two played, the boss last), a gun announced at level 3 and a tape skin
// at 40 % that gains 20 % per win.
class WorldStripTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // Six entries belong to world 0, with the boss at order 5. The seventh belongs to world 1
        // and must not get a marker, which is why the tests expect six children.
        content.Write("levels.json", R"({"Items":[
            {"scene":"L1","ix":2,"order":0,"world":0},{"scene":"L2","ix":3,"order":1,"world":0},
            {"scene":"L3","ix":4,"order":2,"world":0},{"scene":"L1","ix":2,"order":3,"world":0},
            {"scene":"L2","ix":3,"order":4,"world":0},{"scene":"L3","ix":4,"order":5,"world":0,"boss":true},
            {"scene":"L1","ix":2,"order":6,"world":1,"cycle":true}]})");
        std::string children, refs;
        // One list of names produces both the child objects and the references to them, so the two
        // cannot drift apart. A new marker part needs its name here and an entry in Look.
        for (const char* n : {"Future", "Current", "CurrentPin", "Completed", "Tape", "TapePin", "Gun", "GunPin", "Boss", "BossPin", "Skipped"}) {
            children += std::string(children.empty() ? "" : ",") + R"({"name":")" + n + R"(","components":[{"type":"RectTransform"},{"type":"Image"}]})";
            // Every reference starts with a comma because it follows the "type" property in the
            // same JSON object; the children above put commas only between entries. A path such as
            // #m/Gun names the child Gun under the object with id m.
            refs += std::string(",\"") + n + "\":\"#m/" + n + "\"";
        }
        content.Write("templates/Marker.json", R"({"type":"Template","objects":[{"name":"Marker","id":"m","components":[
            {"type":"RectTransform"},{"type":"WorldMarker")" + refs + R"(}],"children":[)" + children + "]}]}");
    }
    // Call after Boot. The strip is built when the start menu is shown, so no markers exist yet
    // when this returns; tests raise StartMenu and run a frame before they look at them.
    WorldProgressBarView* MakeStrip(int tutorialLevels) {
        engine::SceneObject* root = ScreenRoot("World");
        container = engine::ui::CreateElement("Levels", ViewOf(root), {900, 120});
        auto* view = root->AddComponent<WorldProgressBarView>();
        view->LevelsContainer = container;
        view->CurrentLevelText = AddText(root, "Level");
        view->NumTutorialLevels = tutorialLevels;
        std::string error;
        view->LevelMarkerPrefab = engine::Assets::Load<engine::Template>("templates/Marker.json", &error);
        // An EXPECT, because GoogleTest's ASSERT macros return without a value and cannot be used
        // in a function that returns a pointer.
        EXPECT_TRUE(view->LevelMarkerPrefab) << error;
        app->Frame();
        return view;
    }
    // Children stand in level order, so i is the level's position in the world. The index is not
    // checked here; tests assert ChildCount first. A pointer taken before the strip is rebuilt
    // must not be kept.
    WorldMarker* Marker(size_t i) { return container->GetTransform().GetChild(i)->GetSceneObject()->GetComponent<WorldMarker>(); }
    // Describes a marker as the words of its lit parts, each followed by a space, in the order of
    // the table below. A gun under a skip mark therefore reads "gun skipped ", never the other way
    // round, and a comparison also proves that the unnamed parts are off.
    static std::string Look(WorldMarker* m) {
        std::string s;
        const std::pair<const char*, engine::Ref<engine::Image>> parts[] = {
            {"future ", m->Future}, {"current ", m->Current}, {"pin ", m->CurrentPin}, {"done ", m->Completed}, {"tape ", m->Tape},
            {"tapepin ", m->TapePin}, {"gun ", m->Gun}, {"gunpin ", m->GunPin}, {"boss ", m->Boss}, {"bosspin ", m->BossPin},
            {"skipped ", m->Skipped}};
        for (auto& [name, img] : parts)
            if (WorldMarker::On(img)) s += name;
        return s;
    }
    engine::RectTransform* container = nullptr;
};

TEST_F(WorldStripTest, MarkersShowProgressBossGunAndTheTapeTwoLevelsAhead) {
    Item gun = MakeItem("GunVolt", Models::ItemType::Gun);
    gun->UnlockLevel = 3;
    // The skin starts at 40 and gains 20 per win: the wins at markers 2, 3 and 4 bring it to 60,
    // 80 and 100, so its icon belongs on marker 4.
    Item tape = MakeUnlockable("TapeCandy", Models::ItemType::Tape, 40, 20);
    Item wonGun = MakeItem("GunWide", Models::ItemType::Gun);
    // Counter 1 is below the booted counter 2, so this gun counts as handed out, while the one at
    // 3 is still ahead.
    wonGun->UnlockLevel = 1;
    Boot(2, {MakeItem("Gun0", Models::ItemType::Gun, true), MakeItem("Tape0", Models::ItemType::Tape, true), gun, tape, wonGun});
    WorldProgressBarView* view = MakeStrip(1);
    Model().StartMenu();
    ASSERT_TRUE(view->IsVisible());
    EXPECT_EQ(view->CurrentLevelText->GetText(), "第 3 关");
    app->Frame();  // markers start
    ASSERT_EQ(container->GetTransform().ChildCount(), 6u) << "one marker per level of the current world";
    EXPECT_EQ(Look(Marker(0)), "done ");
    EXPECT_EQ(Look(Marker(1)), "done gun ") << "a level whose gun was handed out reads as done, with no pin";
    EXPECT_LT(Marker(1)->Gun->Color.a, 1.0f) << "its icon fades under the check";
    EXPECT_EQ(Look(Marker(2)), "current pin ");
    EXPECT_EQ(Look(Marker(3)), "gun gunpin ");
    EXPECT_EQ(Look(Marker(4)), "tape ") << "the tape completes two wins ahead; its pin gives way to the gun's";
    EXPECT_EQ(Look(Marker(5)), "future boss ");

    // The bob is sampled at one moment, 0.2 s later, so a change to its period or starting
    // direction can affect this comparison.
    float pinY = Marker(2)->CurrentPin->GetTransform().LocalPosition().y;
    Seconds(0.2f);
    EXPECT_GT(Marker(2)->CurrentPin->GetTransform().LocalPosition().y, pinY) << "the current pin bobs";

    Model().StartMenu();  // shown again: the strip is rebuilt, not added to
    Frames(2);
    EXPECT_EQ(container->GetTransform().ChildCount(), 6u);
}

// Only a win earns the check: a level the player was revived past shows the skip mark, also over
// the icon of a gun it handed out; a level revived past and later won again shows the check.
TEST_F(WorldStripTest, ALevelRevivedPastShowsTheSkipMarkInsteadOfTheCheck) {
    Item wonGun = MakeItem("GunWide", Models::ItemType::Gun);
    wonGun->UnlockLevel = 2;
    Boot(4, {MakeItem("Gun0", Models::ItemType::Gun, true), MakeItem("Tape0", Models::ItemType::Tape, true), wonGun});
    // Set after Boot has created the model and before StartMenu builds the strip. Level 9 has no
    // marker among 0 to 5 and must be passed over without disturbing the others; level 2 also
    // hands out the gun.
    Model().RevivedLevels().Levels = {0, 2, 9};
    WorldProgressBarView* view = MakeStrip(1);
    Model().StartMenu();
    ASSERT_TRUE(view->IsVisible());
    app->Frame();
    ASSERT_EQ(container->GetTransform().ChildCount(), 6u);
    EXPECT_EQ(Look(Marker(0)), "skipped ");
    EXPECT_EQ(Look(Marker(1)), "done ");
    EXPECT_EQ(Look(Marker(2)), "gun skipped ");
    EXPECT_EQ(Look(Marker(3)), "done ");
    EXPECT_EQ(Look(Marker(4)), "current pin ");
    EXPECT_EQ(Look(Marker(5)), "future boss ");
}

TEST_F(WorldStripTest, TapeWithoutAnUnlockAmountIsLeftOffTheStripWithAnError) {
    // With 0 gained per win, 40 never reaches 100, so no marker can be worked out for this skin.
    Item tape = MakeUnlockable("TapeBroken", Models::ItemType::Tape, 40, 0);
    Boot(2, {MakeItem("Gun0", Models::ItemType::Gun, true), MakeItem("Tape0", Models::ItemType::Tape, true), tape});
    WorldProgressBarView* view = MakeStrip(1);
    // Capture starts before the strip is built, since that is when the error is logged.
    engine::LogCapture logs;
    Model().StartMenu();
    ASSERT_TRUE(view->IsVisible());
    app->Frame();
    ASSERT_EQ(container->GetTransform().ChildCount(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_FALSE(WorldMarker::On(Marker(i)->Tape));
    EXPECT_TRUE(logs.Contains("item TapeBroken: UnlockAmount must be above 0", engine::LogLevel::Error));
}

TEST_F(WorldStripTest, StripStaysHiddenThroughTheTutorialLevels) {
    Boot(2);
    WorldProgressBarView* view = MakeStrip(2);
    Model().StartMenu();
    EXPECT_FALSE(view->IsVisible());
    // With the counter at 2, two tutorial levels hide the strip and one lets it show. The value is
    // changed on the live view, so it has to be read again each time the start menu is raised.
    view->NumTutorialLevels = 1;
    Model().StartMenu();
    EXPECT_TRUE(view->IsVisible());
    Model().BeginGame();
    EXPECT_FALSE(view->IsVisible());
}

}  // namespace
}  // namespace screenstest
