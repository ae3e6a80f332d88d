// The shipped screens: every icon paints, the screen templates load into the boot scene with their
// references wired, and under the offscreen window the start, victory and lose screens draw over a
// real level. Set WRAP_SCREENSHOT_DIR to keep the pictures (docs/screenshots uses them).
#include <gtest/gtest.h>

#include "ShippedGameFixture.h"

#include <cstdlib>
#include <filesystem>

#include "../core/TestDirs.h"
#include "core/controllers/GameController.h"
#include "core/kernel/DVR.h"
#include "core/kernel/Singleton.h"
#include "economy/controllers/ShopController.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiSystem.h"
#include "engine/input/InputSubsystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenSubsystem.h"
#include "play/InputManager.h"
#include "engine/core/SceneLoader.h"
#include "screens/ScreenIcons.h"
#include "screens/coins/CoinCounterView.h"
#include "screens/kit/ProtoUIManager.h"
#include "screens/gameend/LoseView.h"
#include "screens/gameend/UnlockView.h"
#include "screens/gameend/VictoryView.h"
#include "screens/hud/HyperProgressBar.h"
#include "screens/hud/StartView.h"
#include "screens/hud/WorldProgressBarView.h"

namespace {

using Models::GameState;

TEST(ScreenIconsTest, EveryIconPaintsAndUnknownNamesAreNamedInTheError) {
    for (const std::string& name : ScreenIcons::Names()) {
        SCOPED_TRACE(name);
        std::string error;
        auto tex = ScreenIcons::Paint(name, error);
        ASSERT_TRUE(tex) << error;
        int opaque = 0, clear = 0;
        // Starts at 3 and steps by 4 to read the alpha byte of each pixel. The condition picks the
        // counter and the right side adds 1 or 0: alpha 255 adds one to opaque, 10 adds one to
        // clear, and 100 selects clear but adds 0, so soft edges count for neither.
        for (size_t i = 3; i < tex->Pixels().size(); i += 4) (tex->Pixels()[i] > 200 ? opaque : clear) += tex->Pixels()[i] < 20 || tex->Pixels()[i] > 200;
        EXPECT_GT(opaque, 500) << "a visible shape";
        EXPECT_GT(clear, 500) << "on a transparent ground";
    }
    std::string error;
    // An unknown name must yield no texture and must appear in the message, so that a typing error
    // in a template can be found.
    EXPECT_FALSE(ScreenIcons::Paint("unicorn", error));
    EXPECT_NE(error.find("unicorn"), std::string::npos);
}

class ShippedScreensTest : public ShippedGameTest {
protected:
    // Starts from a save that holds only the level counter, for example {"Level":3}. Pass true for
    // window when the test reads pixels.
    void Boot(int level, bool window) { BootFromSave("{\"Level\":" + std::to_string(level) + "}", window); }
    Models::GameModel& Model() { return gc->GameModel(); }
    // Steps frame by frame and stops as soon as the state is reached, so a caller that needs an
    // animation to finish has to add its own Seconds. The limit turns a state that never comes
    // into a failure instead of an endless loop.
    void RunUntilState(GameState s, int limit = 240) {
        for (int i = 0; i < limit && Model().State != s; ++i) app->Frame();
        ASSERT_EQ(Model().State, s);
    }
    // Renders a frame and keeps it when pictures are asked for; returns the frame's pixels.
    std::vector<uint8_t> Shot(const std::string& name, int& w, int& h) {
        const char* dir = std::getenv("WRAP_SCREENSHOT_DIR");
        // The request goes in before the frame, because that frame draws the picture to be kept.
        // An unset or empty variable skips the file, and the pixels are still returned.
        if (dir && *dir) renderer->RequestScreenshot((std::filesystem::path(dir) / ("screen-" + name + ".png")).string());
        app->Frame();
        std::vector<uint8_t> px;
        // Fills w and h with the size of this frame; pass the same pair on to Count, since its
        // indexing depends on the width.
        EXPECT_TRUE(renderer->ReadPixels(px, w, h));
        return px;
    }
    // Pixels of a colour family inside a band of rows (fractions of the height from the bottom).
    static int Count(const std::vector<uint8_t>& px, int w, int h, float y0, float y1, bool (*pred)(int, int, int)) {
        int n = 0;
        // Both bounds are cut to whole rows and the upper one is excluded. With h = 960, the band
        // 0.25 to 0.4 covers rows 240 to 383.
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = 0; x < w; ++x) {
                // Four bytes per pixel, row after row. The cast makes the product size_t, and the
                // alpha byte is not passed to the predicate.
                const uint8_t* p = &px[(size_t(y) * w + x) * 4];
                n += pred(p[0], p[1], p[2]);
            }
        return n;
    }
};

TEST_F(ShippedScreensTest, BootSceneCarriesEveryScreenWired) {
    Boot(3, false);
    auto* victory = Find<Views::GameEnd::VictoryView>();
    ASSERT_NE(victory, nullptr);
    // Each reference is turned into a bool up front, so one loop can check them all. A broken path
    // in the screen template shows up as a false here rather than as a crash when the screen is
    // first used.
    for (bool wired : {bool(victory->LevelText), bool(victory->MulText), bool(victory->LevelMoneyText), bool(victory->UnlockContainer),
                       bool(victory->UnlockFx), bool(victory->UnlockText), bool(victory->EmptyImage), bool(victory->UnlockImage),
                       bool(victory->ClaimButton), bool(victory->ExtraButton), bool(victory->NoButton)})
        EXPECT_TRUE(wired);
    auto* lose = Find<Views::GameEnd::LoseView>();
    ASSERT_NE(lose, nullptr);
    EXPECT_TRUE(lose->LevelText && lose->ReviveButton && lose->NoButton);
    auto unlocks = app->FindObjectsOfType<Views::GameEnd::UnlockView>(true);
    EXPECT_EQ(unlocks.size(), 2u) << "the tape skins' screen and the gun pick-up's";
    auto* start = Find<Views::StartView>();
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->ShopButton && start->Tutorial);
    auto* strip = Find<Views::WorldProgress::WorldProgressBarView>();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->LevelMarkerPrefab && strip->LevelsContainer);
    auto* bar = Find<HyperProgressBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->ValueSprite && bar->VerticalSprite);

    // The references above were checked straight after booting; the icons and visibility below are
    // checked once the start menu has been raised.
    RunUntilState(GameState::StartMenu);
    EXPECT_TRUE(start->IsVisible());
    EXPECT_TRUE(strip->IsVisible());
    auto* loader = Find<Kernel::HyperLoader>();
    ASSERT_TRUE(loader && strip->CurrentWorldSprite && strip->CurrentWorldSprite->Sprite && strip->NextWorldSprite->Sprite);
    // The expected icon is derived from the level catalogue, so the test follows when levels move
    // to another world.
    const int world = loader->findSceneByLevelIx(3)->world;
    EXPECT_EQ(strip->CurrentWorldSprite->Sprite->GetName(), "world" + std::to_string(world)) << "this world's icon from the catalogue";
    // The icon after the last one is the first again: with five icons, world 4 is followed by (4 +
    // 1) % 5 = 0.
    EXPECT_EQ(strip->NextWorldSprite->Sprite->GetName(), "world" + std::to_string((world + 1) % int(loader->WorldIcons.size())));
    EXPECT_FALSE(victory->IsVisible());
    // Level 3 is past the first level, so the progress bar shows at once while the start screen
    // goes away.
    Model().BeginGame();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_FALSE(start->IsVisible());
}

TEST_F(ShippedScreensTest, PrototypingKitTemplateWiresItsParts) {
    Boot(1, false);
    // The boot scene carries the kit (under the developer console); a second copy would not be the instance.
    auto* placed = Find<ProtoUIManager>();
    // Works whether or not the boot scene holds the kit. Either way the object found or made here
    // must be the one that Instance returns.
    engine::SceneObject* kit = placed ? placed->GetSceneObject() : engine::Instantiate("templates/screens/ProtoUI.json");
    ASSERT_NE(kit, nullptr);
    auto* manager = &ProtoUIManager::Instance();
    EXPECT_EQ(manager->GetSceneObject(), kit);
    EXPECT_TRUE(manager->_failScreen && manager->_successScreen && manager->_slideTutorial && manager->_swipeTutorial &&
                manager->_swerveTutorial && manager->_confetti && manager->_message);
    ASSERT_TRUE(manager->Coins() && manager->Progress());
    int next = 0;
    engine::ScopedConnection c = manager->onNextLevelEvent.Subscribe([&] { ++next; });
    manager->ShowLevelCompletedScreen(4);
    ASSERT_TRUE(manager->_successScreen->levelText);
    // The number is shown as it was passed, with nothing added, unlike the strip and the progress
    // bar, which show their zero-based counter plus one.
    EXPECT_EQ(manager->_successScreen->levelText->GetText(), "第 4 关");
    // Raised on the button itself, so the link from the button to the manager is tested and not
    // just the manager's handler.
    manager->nextButton->onClick.Raise();
    EXPECT_EQ(next, 1);
    EXPECT_FALSE(manager->_successScreen->GetSceneObject()->ActiveSelf());
    manager->Progress()->SetProgress01(0.5f, true);
    manager->Progress()->SetLevel(2);
    // The label is compared exactly, including its spacing, which differs from that of the success
    // screen above.
    EXPECT_EQ(manager->Progress()->levelText->GetText(), "第 2关");
    app->Frame();
    manager->ShowTutorial(TutorialType::Swerve);
    manager->ShowMessage("hello", 2, 0.2f);
    app->RunFrames(5);
    EXPECT_TRUE(manager->_swerveTutorial->GetSceneObject()->ActiveInHierarchy());
}

// A world of the campaign holds ten levels: its row of markers must stay on the strip between the
// two world icons, not run out under them and past the window's edge.
TEST_F(ShippedScreensTest, WorldStripKeepsEveryMarkerBetweenTheWorldIcons) {
    Boot(3, false);
    RunUntilState(GameState::StartMenu);
    // Gives the markers time to be created and started before their places are measured.
    Seconds(0.2f);
    auto* strip = Find<Views::WorldProgress::WorldProgressBarView>();
    ASSERT_TRUE(strip && strip->LevelsContainer && strip->CurrentWorldSprite && strip->NextWorldSprite);
    engine::UiSystem::Current()->UpdateLayout();
    // Gives an object's left and right screen edges as x and y of the result. Taking the extremes
    // of all four corners makes it independent of corner order and of rotation.
    auto span = [](engine::SceneObject* o) {
        glm::vec2 c[4];
        o->GetComponent<engine::RectTransform>()->GetScreenCorners(c);
        return glm::vec2(std::min({c[0].x, c[1].x, c[2].x, c[3].x}), std::max({c[0].x, c[1].x, c[2].x, c[3].x}));
    };
    // The free stretch runs from the right edge (y) of the current world's icon to the left edge
    // (x) of the next world's icon.
    const float leftIcon = span(strip->CurrentWorldSprite->GetSceneObject()).y;
    const float rightIcon = span(strip->NextWorldSprite->GetSceneObject()).x;
    engine::Transform& row = strip->LevelsContainer->GetTransform();
    // Guards the loop below, which would pass without checking anything if the row were empty.
    ASSERT_GE(row.ChildCount(), 8u) << "a world of the campaign";
    for (size_t i = 0; i < row.ChildCount(); ++i) {
        // The marker's centre is what must lie in the stretch: a marker spanning 200 to 240 is
        // judged at 220.
        float centre = 0.5f * (span(row.GetChild(i)->GetSceneObject()).x + span(row.GetChild(i)->GetSceneObject()).y);
        EXPECT_TRUE(centre > leftIcon && centre < rightIcon) << "marker " << i << " at " << centre << " outside (" << leftIcon << ", " << rightIcon << ")";
    }
}

// Colour tests on 0 to 255 channels. The green ranges of Mint (above 200), Orange (131 to 184) and
// Purple (below 120) do not meet, so one pixel never counts for two of them.
bool Mint(int r, int g, int b) { return r < 140 && g > 200 && b > 110 && b < 180; }
bool Orange(int r, int g, int b) { return r > 220 && g > 130 && g < 185 && b < 80; }
bool Purple(int r, int g, int b) { return r > 130 && r < 190 && g < 120 && b > 220; }

TEST_F(ShippedScreensTest, StartVictoryAndLoseScreensDrawOverALevel) {
    Boot(3, true);
    RunUntilState(GameState::StartMenu);
    Seconds(1.6f);  // the strip's markers pop in
    int w = 0, h = 0;
    auto start = Shot("start", w, h);
    EXPECT_GT(Count(start, w, h, 0.0f, 0.2f, Purple), 500) << "the shop button at the bottom left";

    Model().BeginGame();
    Model().SetProgress(0.5f);
    // Longer than the bar's 0.2 s fill, so the picture shows the bar settled at one half.
    Seconds(0.5f);
    int pw = 0, ph = 0;
    auto playing = Shot("progress", pw, ph);
    EXPECT_GT(Count(playing, pw, ph, 0.9f, 0.97f, Mint), 300) << "the stage bar half full at the top";

    // Set before the level is finished, so the victory screen has an amount to show.
    Model().SetLevelMoney(35);
    gc->FinishLevel(true, 1);
    RunUntilState(GameState::LevelCompleted);
    Seconds(1.6f);
    auto victory = Shot("victory", w, h);
    EXPECT_GT(Count(victory, w, h, 0.2f, 0.33f, Orange), 2000) << "the x3 video offer";

    // Moves on to a fresh level, which is then lost on purpose to reach the lose screen.
    gc->NextLevel(false);
    RunUntilState(GameState::StartMenu);
    Model().BeginGame();
    gc->FinishLevel(false, 1);
    RunUntilState(GameState::LevelFailed);
    Seconds(1.2f);
    auto lose = Shot("lose", w, h);
    EXPECT_GT(Count(lose, w, h, 0.25f, 0.4f, Orange), 2000) << "the revive offer";

    // Replay, and win with the tape skin one step from unlocked: the unlock screen follows.
    gc->RestartLevel(false);
    RunUntilState(GameState::StartMenu);
    auto* shop = Find<Controllers::ShopController>();
    ASSERT_NE(shop, nullptr);
    auto tape = shop->GetCurrentUnlockableItem(Models::ItemType::Tape);
    ASSERT_TRUE(tape);
    // Leaves exactly one win to go: with 20 per win the progress is set to 80, and the win below
    // brings it to 100. It is derived from the item's own amount, so it holds for whichever skin
    // is offered.
    tape->UnlockProgress = 100 - tape->UnlockAmount;
    Model().BeginGame();
    Model().SetLevelMoney(20);
    gc->FinishLevel(true, 1);
    RunUntilState(GameState::ItemUnlocked, 600);
    Seconds(1.0f);
    auto unlock = Shot("unlock", w, h);
    EXPECT_GT(Count(unlock, w, h, 0.25f, 0.4f, Orange), 2000) << "the free-for-a-video claim";
}

// The balance shows in its top-right corner while the level's coins fly into it: the victory
// screen's stars, ribbon and coin count keep out of that corner, at every window shape.
TEST_F(ShippedScreensTest, VictoryHeaderKeepsClearOfTheCoinCounterWhileCoinsFly) {
    struct Shape { int w, h; };
    // A tall, a wide and a square window, since the header and the counter may shift differently
    // with each shape.
    for (Shape shape : {Shape{540, 960}, Shape{1280, 720}, Shape{800, 800}}) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        // GoogleTest has already run SetUp once, so that game is closed first and a new one is
        // opened for each shape. The last SetUp is matched by the TearDown that GoogleTest runs
        // after the body.
        TearDown();
        SetUp();
        BootFromSave("{\"Level\":3}", true, {shape.w, shape.h});
        RunUntilState(GameState::StartMenu);
        Model().BeginGame();
        Model().SetLevelMoney(35);
        gc->FinishLevel(true, 1);
        RunUntilState(GameState::LevelCompleted);
        auto* counter = Find<CoinCounterView>();
        auto* victory = Find<Views::GameEnd::VictoryView>();
        ASSERT_TRUE(counter && victory);
        // The counter is of interest only while coins are on their way, so frames run until they
        // start; the assert below catches a flight that never begins.
        for (int i = 0; i < 240 && !counter->CoinsFlying(); ++i) app->Frame();
        ASSERT_TRUE(counter->CoinsFlying());
        Seconds(0.7f);  // the header's pop-in is over
        engine::UiSystem::Current()->UpdateLayout();
        // Packs a screen rectangle into a vec4: x and y hold the lower bounds, z and w the upper
        // ones. It starts as a point at the first corner and grows to take in the others.
        auto box = [](engine::Transform* t) {
            glm::vec2 c[4];
            t->GetSceneObject()->GetComponent<engine::RectTransform>()->GetScreenCorners(c);
            glm::vec4 b(c[0], c[0]);
            for (auto& p : c) b = glm::vec4(glm::min(glm::vec2(b.x, b.y), p), glm::max(glm::vec2(b.z, b.w), p));
            return b;
        };
        const glm::vec4 held = box(&counter->GetTransform());
        for (const char* name : {"StarL", "StarM", "StarR", "Ribbon", "LevelMoney"}) {
            // Looked up by name, so renaming one of these parts in the screen's template fails
            // here.
            engine::Transform* part = victory->GetTransform().FindDeep(name);
            ASSERT_NE(part, nullptr) << name;
            const glm::vec4 b = box(part);
            // Two boxes are apart if a gap exists on at least one axis, and touching edges count
            // as apart. A part spanning x 100 to 400 clears a counter that starts at x = 400,
            // whatever their heights.
            const bool apart = b.z <= held.x || held.z <= b.x || b.w <= held.y || held.w <= b.y;
            EXPECT_TRUE(apart) << name << " (" << b.x << "," << b.y << ")-(" << b.z << "," << b.w << ") under the counter ("
                               << held.x << "," << held.y << ")-(" << held.z << "," << held.w << ")";
        }
    }
}

// A bluish dark grey: blue must exceed red by more than 20 and green by more than 12. (70, 80,
// 100) passes, while the neutral grey (100, 100, 100) does not.
bool Slate(int r, int g, int b) { return r > 40 && r < 110 && b > r + 20 && b > g + 12; }

// The gun won at a gun stage shows as the shop shows guns: the gun's picture over its colour, not
// a flat square of that colour.
TEST_F(ShippedScreensTest, GunUnlockScreenShowsTheGunOverItsColour) {
    Boot(3, true);
    RunUntilState(GameState::StartMenu);
    auto* shop = Find<Controllers::ShopController>();
    auto* view = Find<Views::GameEnd::GunUnlockView>();
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(view, nullptr);
    Controllers::ShopController::Item gun;
    // No break, so the last gun that is not a default one is used; the assert below fails if the
    // shop has none.
    for (auto& item : shop->Select(Models::ItemType::Gun))
        if (!item->IsDefault) gun = item;
    ASSERT_TRUE(gun);
    Model().BeginGame();
    // The item is handed over before the view is shown, and the screen is driven directly instead
    // of by winning a gun stage.
    view->SetUnlock(gun);
    view->ShowView();
    Seconds(1.0f);
    ASSERT_TRUE(view->IsVisible());
    int w = 0, h = 0;
    auto shot = Shot("gun-unlock", w, h);
    // The card sits in the middle of the screen; the gun's slate body is drawn on its colour.
    EXPECT_GT(Count(shot, w, h, 0.35f, 0.65f, Slate), 1000) << "the gun's picture on the card";
}

}  // namespace

#include "engine/input/Input.h"
#include "engine/render/Font.h"
#include "engine/render/UiDraw.h"
#include "screens/rescue/RVStageView.h"

namespace {

// Records, in drawing order, the box and strongest alpha of each shape and the glyph box of each text.
struct LayerRecorder : engine::IUiPainter {
    struct Layer {
        std::string text;  // empty for a shape
        glm::vec2 lo, hi;
        float alpha = 0.0f;
    };
    // The index is the drawing order: a layer with a smaller index lies beneath one with a larger
    // index.
    std::vector<Layer> layers;
    void DrawTriangles(const engine::UiVertex* v, size_t count, const engine::Texture*, const glm::vec4&) override {
        // An empty batch has no first vertex to start the box from.
        if (count == 0) return;
        Layer l{"", v[0].pos, v[0].pos, 0.0f};
        for (size_t i = 0; i < count; ++i) {
            l.lo = glm::min(l.lo, v[i].pos);
            l.hi = glm::max(l.hi, v[i].pos);
            // Keeps the strongest vertex alpha, so a shape that fades out towards its edge is
            // recorded with its full strength over its whole box.
            l.alpha = std::max(l.alpha, v[i].color.a);
        }
        layers.push_back(l);
    }
    glm::vec2 MeasureText(const std::string& s, float size, const engine::Font* font) override {
        // A null font means the default one. If that is missing too, the size is zero.
        engine::Font* f = font ? const_cast<engine::Font*>(font) : engine::Font::Default().get();
        return f ? f->Measure(s, size) : glm::vec2(0.0f);
    }
    void DrawText(const std::string& s, glm::vec2 baseline, float size, const glm::vec4& color, const engine::Font* font,
                  const glm::vec4&) override {
        engine::Font* f = font ? const_cast<engine::Font*>(font) : engine::Font::Default().get();
        const glm::vec2 m = MeasureText(s, size, font);
        const float ascent = f ? f->Ascent(size) : size * 0.8f;
        // Here y grows upwards. The box reaches from one text height below the ascent line up to
        // 90 % of the ascent: with the baseline at 100, an ascent of 40 and a height of 50, it
        // runs from 90 to 136.
        layers.push_back({s, {baseline.x, baseline.y + ascent - m.y}, {baseline.x + m.x, baseline.y + ascent * 0.9f}, color.a});
    }
};

}  // namespace

// The rescue offer's title stands high on the screen, where the level shows sky, clouds or a saw
// stop's balloons: a dark backdrop drawn under it keeps it readable at every window shape.
TEST_F(ShippedScreensTest, RescueOfferTitleReadsOverWhateverTheLevelShows) {
    Boot(6, false);
    RunUntilState(GameState::StartMenu);
    auto* view = Find<Views::RVStageView>();
    ASSERT_NE(view, nullptr);
    Model().BeginGame();
    // Shown directly, so the level does not have to be played up to a rescue stop.
    view->Show();
    Seconds(1.0f);  // the appear animations end
    auto* ui = engine::UiSystem::Current();
    ASSERT_NE(ui, nullptr);
    for (glm::vec2 w : {glm::vec2(540, 960), glm::vec2(1280, 720), glm::vec2(800, 800)}) {
        SCOPED_TRACE(std::to_string(int(w.x)) + "x" + std::to_string(int(w.y)));
        // No window was opened, so each shape is set through the input system's screen size. The
        // short run and the layout pass that follow come before the drawing, so that the recorded
        // boxes belong to the new shape.
        engine::Input::SetScreenSize(w);
        Seconds(0.1f);
        ui->UpdateLayout();
        LayerRecorder rec;
        ui->Draw(rec);
        int titles = 0;
        for (size_t i = 0; i < rec.layers.size(); ++i) {
            const auto& t = rec.layers[i];
            // Text is matched exactly, and a copy fainter than 0.9 alpha is skipped, so only the
            // solid title is judged.
            if (t.text != "有人需要帮助！" || t.alpha < 0.9f) continue;
            ++titles;
            bool backed = false;
            // Stops at i because only layers drawn before the title lie under it.
            for (size_t j = 0; j < i && !backed; ++j) {
                const auto& b = rec.layers[j];
                // A single shape has to contain the whole title box at half opacity or more;
                // several that cover it only together do not count.
                backed = b.text.empty() && b.alpha >= 0.5f && b.lo.x <= t.lo.x && b.lo.y <= t.lo.y && b.hi.x >= t.hi.x && b.hi.y >= t.hi.y;
            }
            EXPECT_TRUE(backed) << "the title from (" << t.lo.x << ", " << t.lo.y << ") to (" << t.hi.x << ", " << t.hi.y
                                << ") has nothing dark under it";
        }
        // Without this, a title that was renamed or not drawn would skip the check above and pass.
        EXPECT_EQ(titles, 1);
    }
}
