// The developer console over the shipped boot scene: its commands found by reflection, the
// controls built from them, key W, the level selector, the enemy-size slider, "Hide UI",
// chromakey; and the marker's rules on members of the wrong shape, selectors with one choice and
// the value paths of TextReflect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../screens/ShippedGameFixture.h"
#include "debug/CommandInfoCache.h"
#include "debug/ConsoleCommand.h"
#include "debug/ConsoleControls.h"
#include "debug/GameCommands.h"
#include "debug/HidableAttribute.h"
#include "debug/HyperConsole.h"
#include "debug/TextReflect.h"
#include "economy/controllers/ShopController.h"
#include "effects/Clouds.h"
#include "props/SkySetter.h"
#include "enemies/Enemy.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Text.h"
#include "screens/hud/StartView.h"

namespace {

using Models::GameState;

// Fixture that boots the shipped game from a save and drives the console as a player would, with
// keys and raised clicks. `console` and `commands` are borrowed from the running scene and are set
// by Boot alone, so a test that calls BootFromSave directly has to find them itself.
class ConsoleTest : public ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        // Input is reached through static calls and so is shared by the tests of one process; a
        // key left down by an earlier test must not reach this one.
        engine::Input::Reset();
    }
    // Boots at `level` and returns with the game in the start menu. A fatal assertion leaves just
    // the function it stands in, so the result of BootFromSave has to be asked for before the
    // scene is searched. Enabled is set before WaitFor runs its frames, because the console
    // collects its commands during them.
    void Boot(int level, bool window = false) {
        BootFromSave("{\"Level\":" + std::to_string(level) + "}", window);
        if (HasFatalFailure()) return;
        console = Find<HyperConsole>();
        commands = Find<GameCommands>();
        ASSERT_TRUE(console && commands);
        console->Enabled = true;  // as --debug does
        WaitFor(GameState::StartMenu);
    }
    // Runs frames until state `s` is reached, 400 at most by default, then asserts it. The state
    // is tested before each frame, so none runs when it already holds.
    void WaitFor(GameState s, int frames = 400) {
        for (int i = 0; i < frames && gc->GameModel().State != s; ++i) app->Frame();
        ASSERT_EQ(gc->GameModel().State, s);
    }
    // Press and release are queued with a frame after each, so the game sees the key down for one
    // whole frame and up again before the next call. One Key therefore advances the game by two
    // frames.
    void Key(engine::Key k) {
        engine::Input::QueueKey(k, true);
        app->Frame();
        engine::Input::QueueKey(k, false);
        app->Frame();
    }
    // Finds a built control. The name is compared for sliders alone; for another type the first
    // one found is returned, which is enough while the console has a single selector. The result
    // is null if nothing matches.
    template <class T> T* Control(const std::string& name) {
        for (T* c : app->FindObjectsOfType<T>(true)) {
            // The branch is chosen at compile time, so a control type without a `Name` member
            // still compiles: the discarded part is not instantiated.
            if constexpr (std::is_same_v<T, ConsoleSlider>) {
                if (c->Name && c->Name->GetText() == name) return c;
            } else {
                (void)name;
                return c;
            }
        }
        return nullptr;
    }
    HyperConsole* console = nullptr;
    GameCommands* commands = nullptr;
};

TEST_F(ConsoleTest, FindsTheNineGameCommandsAndBuildsTheirControlsOnFirstOpening) {
    Boot(2);
    std::vector<std::string> names;
    for (const auto& c : console->cache) names.push_back(c->Name);
    // Each name is looked up by itself, so neither the order of the commands nor further ones in
    // the scene matter to this test.
    for (const char* n : {"Win Level", "Reset to beginning", "Level", "Enemy size", "Red enemy", "Chromakey", "Hide UI", "Hide Ads", "Unlock all items"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    EXPECT_FALSE(console->Container->ActiveSelf());
    EXPECT_EQ(app->FindObjectsOfType<ConsoleSlider>(true).size(), 0u) << "controls wait for the first opening";
    Key(engine::Key::BackQuote);
    EXPECT_TRUE(console->Container->ActiveSelf());
    EXPECT_EQ(app->FindObjectsOfType<ConsoleSlider>(true).size(), 1u);
    EXPECT_EQ(app->FindObjectsOfType<ConsoleSelector>(true).size(), 1u);
    // The same button closes an open panel: the key opened it above, so one click hides it.
    console->OpenButton->onClick.Raise();
    EXPECT_FALSE(console->Container->ActiveSelf());
    // Opening a second time must reuse the controls. If they were built on each opening, the
    // slider count below would be 2.
    console->Show();
    EXPECT_EQ(app->FindObjectsOfType<ConsoleSlider>(true).size(), 1u) << "built once";
}

TEST_F(ConsoleTest, DisabledConsoleStaysHiddenAndIgnoresShowAndKeys) {
    // Boot would enable the console, so this test boots by itself and clears the flag before the
    // first awaited frames, in which the commands would otherwise be collected.
    BootFromSave("{\"Level\":2}", false);
    console = Find<HyperConsole>();
    ASSERT_TRUE(console);
    console->Enabled = false;
    WaitFor(GameState::StartMenu);
    EXPECT_FALSE(console->ConsoleCanvas->ActiveSelf());
    EXPECT_TRUE(console->cache.empty());
    console->Show();
    EXPECT_FALSE(console->Container->ActiveSelf());
    // The level has to run before W is pressed: in the start menu the key does nothing even with
    // an enabled console, so the check would prove nothing there.
    gc->BeginGame();
    Key(engine::Key::W);
    Seconds(0.2f);
    EXPECT_EQ(gc->GameModel().State, GameState::Game);
}

TEST_F(ConsoleTest, KeyWWinsOnlyARunningLevel) {
    Boot(3);
    Key(engine::Key::W);
    Seconds(0.2f);
    EXPECT_EQ(gc->GameModel().State, GameState::StartMenu) << "no win before the level starts";
    EXPECT_EQ(gc->GameModel().Level, 3);
    gc->BeginGame();
    // The same key now counts. The level number goes from 3 to 4 as part of the win, while the
    // state is still LevelCompleted and before a further level is asked for.
    Key(engine::Key::W);
    Seconds(0.5f);
    EXPECT_EQ(gc->GameModel().State, GameState::LevelCompleted);
    EXPECT_EQ(gc->GameModel().Level, 4);
}

TEST_F(ConsoleTest, ResetToBeginningSavesLevelZeroBeforeLoading) {
    Boot(5);
    console->FindCommand("Reset to beginning")->Invoke();
    // No frame runs between Invoke and this read, so the file must have been written inside the
    // command itself and not by a later save.
    EXPECT_NE(data.dir.Read("GameModel.save").find("\"Level\":0"), std::string::npos) << "saved at once";
    WaitFor(GameState::StartMenu);
    EXPECT_EQ(gc->GameModel().Level, 0);
    ASSERT_TRUE(gc->LevelLoader->CurrentLevel);
    // Level 0 of the profile maps to the first entry of the level list.
    EXPECT_EQ(gc->LevelLoader->CurrentLevel->ix, gc->LevelLoader->Levels.front().ix);
}

TEST_F(ConsoleTest, LevelSelectorOpensOnThePlayedLevelWrapsAndLoadsTheChoice) {
    Boot(6);
    console->Show();
    app->Frame();  // the selector wires its buttons on its first frame
    auto* selector = Control<ConsoleSelector>("Level");
    ASSERT_TRUE(selector);
    const auto& levels = gc->LevelLoader->Levels;
    // Index 6 is used further down, so the list must be long enough for it.
    ASSERT_GE(levels.size(), 8u);
    EXPECT_EQ(selector->Shown(), gc->LevelLoader->CurrentLevel->scene);
    // The index is put on the last entry by hand, so that a single click to the right has to wrap.
    // With 8 levels it goes from 7 to 0, and the click to the left then goes from 0 back to 7.
    selector->_index = int32_t(levels.size()) - 1;
    selector->rightButton->onClick.Raise();
    EXPECT_EQ(selector->_index, 0);
    EXPECT_EQ(selector->actionText->GetText(), levels.front().scene);
    selector->leftButton->onClick.Raise();
    EXPECT_EQ(selector->Shown(), levels.back().scene);
    // Level 7 of the list, then win it with W.
    selector->_index = 6;
    // The action hands over the value of the choice, not its place in the list: index 6 is the
    // seventh entry, and what arrives in selectedLevel is that entry's `ix`.
    selector->actionButton->onClick.Raise();
    WaitFor(GameState::StartMenu);
    EXPECT_EQ(gc->LevelLoader->CurrentLevel->ix, levels[6].ix);
    EXPECT_EQ(commands->selectedLevel, levels[6].ix);
    gc->BeginGame();
    Key(engine::Key::W);
    Seconds(0.5f);
    EXPECT_EQ(gc->GameModel().State, GameState::LevelCompleted);
}

TEST_F(ConsoleTest, EnemySliderShowsThePreviousValueAndSizesPresentAndLaterEnemies) {
    Boot(2);
    console->Show();
    app->Frame();
    auto* slider = Control<ConsoleSlider>("Enemy size");
    ASSERT_TRUE(slider && slider->Slider);
    EXPECT_EQ(slider->Value->GetText(), "1.00");
    auto enemies = app->FindObjectsOfType<Enemy>(true);
    ASSERT_FALSE(enemies.empty());
    // The text lags one move behind the slider. It starts at 1.00, still reads 1.00 after the move
    // to 2.0, and reads 2.00 after the move to 2.5, while enemySize and the enemies take the new
    // value at once.
    slider->Slider->SetValue(2.0f);
    EXPECT_EQ(slider->Value->GetText(), "1.00") << "the value text shows the value before the move";
    EXPECT_FLOAT_EQ(commands->enemySize, 2.0f);
    for (Enemy* e : enemies) EXPECT_FLOAT_EQ(e->GetTransform().LocalScale().x, 2.0f);
    slider->Slider->SetValue(2.5f);
    EXPECT_EQ(slider->Value->GetText(), "2.00");

    gc->LoadGame();  // the next level's enemies take the size on their first frame
    WaitFor(GameState::StartMenu);
    app->Frame();
    // The enemies are searched for again, since the pointers above are those of the level before
    // the load. The expected 2.5 is the last slider value, which has to outlast the change of
    // level.
    auto later = app->FindObjectsOfType<Enemy>(true);
    ASSERT_FALSE(later.empty());
    for (Enemy* e : later) EXPECT_FLOAT_EQ(e->GetTransform().LocalScale().x, 2.5f);
}

TEST_F(ConsoleTest, HideUiKeepsMarkedScreensHiddenEvenWhenTheGameShowsThem) {
    Boot(2);
    auto* start = Find<Views::StartView>();
    // The HidableAttribute component is what marks a screen for the command, so the test would be
    // pointless on a screen without it.
    ASSERT_TRUE(start && start->GetComponent<HidableAttribute>());
    app->Frame();
    EXPECT_TRUE(start->View->ActiveSelf());
    console->FindCommand("Hide UI")->Invoke();
    app->Frame();
    EXPECT_FALSE(start->View->ActiveSelf());
    // Leaving the start menu and coming back makes the game hide and show the screen by itself.
    // Without this round trip the test would cover just the first hiding.
    gc->BeginGame();
    app->Frame();
    gc->StartMenu();  // the start screen asks to be shown again
    app->Frame();
    // Two things are kept apart here: IsViewActive tells what the game asked for, ActiveSelf what
    // is really displayed. While the UI is hidden the first may be true and the second must stay
    // false.
    EXPECT_TRUE(start->IsViewActive());
    EXPECT_FALSE(start->View->ActiveSelf());
}

TEST_F(ConsoleTest, UnlockAllOwnsEveryItemAndHideAdsStopsAdvertising) {
    Boot(2);
    console->FindCommand("Unlock all items")->Invoke();
    // The item name is streamed with each check, so a failure tells which item was left out.
    for (const auto& item : Find<Controllers::ShopController>()->Model->Items) EXPECT_TRUE(item->IsPurchased) << item->GetName();
    console->FindCommand("Hide Ads")->Invoke();
    EXPECT_FALSE(gc->AdController().IsInterstitialAvailable());
}

TEST_F(ConsoleTest, ChromakeyTurnsTheSkyGreenAndTakesTheFogWaterAndCloudsAway) {
    Boot(2);  // a level of the first world: sky setter, pond and clouds
    engine::SceneObject* water = app->FindObjectByName("Water");
    // The clouds are collected before the command runs, because the same objects are needed
    // afterwards, when they are switched off.
    auto clouds = app->FindObjectsOfType<Clouds>();
    ASSERT_TRUE(water && water->ActiveSelf());
    ASSERT_FALSE(clouds.empty());
    console->FindCommand("Chromakey")->Invoke();
    EXPECT_FALSE(water->ActiveSelf());
    for (Clouds* c : clouds) EXPECT_FALSE(c->GetSceneObject()->ActiveSelf());
    for (SkySetter* sky : app->FindObjectsOfType<SkySetter>(true)) EXPECT_EQ(sky->Top, GameCommands::CHROMA_GREEN);
    // The setter's own colour changes within the command, but the skybox material is checked after
    // one more frame, which gives the setter time to pass it on.
    app->Frame();
    auto sky = engine::RenderSettings::Skybox();
    ASSERT_TRUE(sky);
    // Both sky colours must be the same green. If one kept its old value, the backdrop would be a
    // blend and could not be keyed out evenly.
    EXPECT_EQ(sky->GetColor("_Color1"), GameCommands::CHROMA_GREEN);
    EXPECT_EQ(sky->GetColor("_Color2"), GameCommands::CHROMA_GREEN);
    for (auto* r : app->FindObjectsOfType<engine::MeshRenderer>(true))
        for (const auto& m : r->SharedMaterials())
            if (m) EXPECT_FALSE(m->IsKeywordEnabled("FOG_ENABLED"));
}

// ---- the marker's rules, on a component of the test's own ----

class MarkedThing : public engine::Component {
public:
    int pressed = 0;
    float level = 0.5f;
    int32_t pick = 0;
    void Press() { ++pressed; }
    // The factor of ten keeps the label apart from the bare press count: after one press it must
    // read 10, not 1.
    int32_t Count() const { return pressed * 10; }
    // The parameter is the point: a button has no argument to give, so a marker on this method
    // must be refused.
    void Needs(int) {}
    // Supplies the choices for `Pick`, which refers to this method by its registered name. The
    // list has one entry, with the label "only" and the value 42.
    SelectorList<int32_t> One() const {
        SelectorList<int32_t> l;
        l.Add("only", 42);
        return l;
    }
};

// A marker belongs to the member registered just before its With call, so the order of this chain
// matters. Press, Count and Pick are valid. Needs takes an argument, WrongSlider puts a range on a
// method, and Level is a property marked without one. `One` carries no marker and so is no
// command, but has to be registered for Pick to find it. As a global object the builder is
// constructed before the tests run.
engine::TypeBuilder<MarkedThing> g_marked =
    engine::TypeBuilder<MarkedThing>("ConsoleTestMarkedThing")
        .Base<engine::Component>()
        .Method("Press", &MarkedThing::Press)
        .With(ConsoleCommand("Press"))
        .Method("Count", &MarkedThing::Count)
        .With(ConsoleCommand("Count"))
        .Method("Needs", &MarkedThing::Needs)
        .With(ConsoleCommand("Needs an argument"))
        .Method("WrongSlider", &MarkedThing::Press)
        .With(ConsoleCommand("Slider on a method", 0.0f, 1.0f))
        .Property<float>(
            "Level", [](const MarkedThing& t) { return t.level; }, [](MarkedThing& t, const float& v) { t.level = v; }, kConsoleProperty)
        .With(ConsoleCommand("Button on a property"))
        .Property<int32_t>(
            "Pick", [](const MarkedThing& t) { return t.pick; }, [](MarkedThing& t, const int32_t& v) { t.pick = v; }, kConsoleProperty)
        .With(ConsoleCommand("Pick", "One"))
        .Method("One", &MarkedThing::One);

TEST(ConsoleMarkerTest, MembersOfTheWrongShapeAreSkippedWithAWarningNamingThem) {
    engine::App app;
    std::vector<std::string> warnings;
    // Warnings are collected from here on, so that the ones raised by FindCommands can be searched
    // by member name.
    int sink = engine::Log::AddSink([&](engine::LogLevel l, const std::string& m) {
        if (l == engine::LogLevel::Warning) warnings.push_back(m);
    });
    auto* obj = app.CreateObject("Thing");
    auto* thing = obj->AddComponent<MarkedThing>();
    // The console finds members through a component's type info. This component is created in code
    // and gets its type info set explicitly, before the search runs.
    thing->SetTypeInfo(engine::TypeRegistry::Get().Of<MarkedThing>());
    auto* console = app.CreateObject("Console")->AddComponent<HyperConsole>();
    console->FindCommands();
    // The sink writes into `warnings` by reference, so it has to be removed before that local goes
    // out of scope.
    engine::Log::RemoveSink(sink);

    std::vector<std::string> names;
    for (const auto& c : console->cache) names.push_back(c->Name);
    // The commands appear in the order of registration, without the three refused members.
    EXPECT_EQ(names, (std::vector<std::string>{"Press", "Count", "Pick"}));
    // A warning has to name both type and member, for example "ConsoleTestMarkedThing.Needs", so
    // that the wrong marker can be found in the code.
    auto named = [&](const char* member) {
        for (const auto& w : warnings)
            if (w.find(std::string("ConsoleTestMarkedThing.") + member) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(named("Needs"));
    EXPECT_TRUE(named("WrongSlider"));
    EXPECT_TRUE(named("Level"));

    CommandInfoCache* count = console->FindCommand("Count");
    EXPECT_TRUE(count->IsLabel());
    // One call sets `pressed` to 1, and Count then gives 1 * 10. The label is asked for after the
    // call, so it must show the present result and not one stored during the search.
    console->FindCommand("Press")->Invoke();
    EXPECT_EQ(count->GetLabel(), "10") << "a method with a result is a label showing it";
    EXPECT_FALSE(console->FindCommand("Press")->IsLabel());
}

TEST(ConsoleMarkerTest, ASelectorWithASingleChoiceCannotBeUsed) {
    engine::App app;
    auto* selector = app.CreateObject("Selector")->AddComponent<ConsoleSelector>();
    auto button = [&](const char* n) {
        auto* b = app.CreateObject(n)->AddComponent<engine::Button>();
        return engine::Ref<engine::Button>(b);
    };
    selector->leftButton = button("L");
    selector->rightButton = button("R");
    selector->actionButton = button("A");
    SelectorList<int32_t> one;
    one.Add("only", 42);
    // The values are set before the first frame, so the selector already knows that it has a
    // single choice when it wires its buttons.
    selector->SetValues(one);
    int executed = 0;
    auto conn = selector->actionExecuted.Subscribe([&](nlohmann::json) { ++executed; });
    // The selector connects its buttons on its first frame. Without this frame the clicks below
    // would reach nobody and a count of 0 would prove nothing.
    app.Frame();
    selector->rightButton->onClick.Raise();
    selector->leftButton->onClick.Raise();
    selector->actionButton->onClick.Raise();
    EXPECT_EQ(executed, 0);
    EXPECT_EQ(selector->_index, 0);
    EXPECT_FALSE(selector->Usable());
}

TEST(TextReflectTest, FollowsMemberPathsAndAWrongPathFailsWithItsMessage) {
    engine::App app;
    auto* obj = app.CreateObject("Commands");
    auto* commands = obj->AddComponent<GameCommands>();
    commands->SetTypeInfo(engine::TypeRegistry::Get().Of<GameCommands>());
    commands->enemySize = 2.5f;
    EXPECT_EQ(TextReflect::GetDeepPropertyValue(commands, "enemySize"), 2.5);
    // A path that meets an unset reference ends with null and no exception: that is a normal state
    // of the scene, whereas a wrong name is an error of the path.
    EXPECT_TRUE(TextReflect::GetDeepPropertyValue(commands, "GameController.gameModel").is_null()) << "an unset reference yields none";
    try {
        // The first step gives a number, which has no members to go on with. The exception is
        // caught by hand because its message is checked too.
        TextReflect::GetDeepPropertyValue(commands, "enemySize.nothing");
        ADD_FAILURE() << "a step into a number must fail";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Properties path is not correct");
    }
    EXPECT_THROW(TextReflect::GetDeepPropertyValue(commands, "NoSuchMember"), std::invalid_argument);

    auto* textObj = app.CreateObject("Label");
    auto* text = textObj->AddComponent<engine::Text>();
    // The tag stands twice in the text, so the result shows that each occurrence is replaced and
    // not just the first.
    text->SetText("size {S} / {S}");
    auto* reflect = textObj->AddComponent<TextReflect>();
    reflect->Tag = "{S}";
    reflect->Object = commands;
    reflect->Property = "enemySize";
    auto* badObj = app.CreateObject("Bad");
    auto* bad = badObj->AddComponent<engine::Text>();
    bad->SetText("keep {S}");
    auto* badReflect = badObj->AddComponent<TextReflect>();
    badReflect->Tag = "{S}";
    badReflect->Object = commands;
    // This path cannot be followed. The component has to deal with the exception itself: the frame
    // must finish, the other label must still be filled, and this text must stay as it was.
    badReflect->Property = "Nope.Nothing";
    app.Frame();
    EXPECT_EQ(text->GetText(), "size 2.5 / 2.5");
    EXPECT_EQ(bad->GetText(), "keep {S}");
}

// Under the offscreen window the opened console draws its controls over the level;
// WRAP_SCREENSHOT_DIR keeps the picture.
TEST_F(ConsoleTest, OpenConsoleDrawsOverTheLevel) {
    // The second argument asks for the window, without which there would be no picture to read
    // back.
    Boot(6, true);
    console->Show();
    Seconds(0.3f);
    const char* dir = std::getenv("WRAP_SCREENSHOT_DIR");
    // The screenshot is requested before the frame that is to be captured. An unset or empty
    // variable means that no picture is written.
    if (dir && *dir) renderer->RequestScreenshot((std::filesystem::path(dir) / "console.png").string());
    app->Frame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadPixels(px, w, h));
    // The panel darkens the middle of the window.
    const uint8_t* mid = &px[(size_t(h / 2) * w + w / 2) * 4];
    // The limit is on the sum of red, green and blue: below 330 is an average below 110 out of
    // 255.
    EXPECT_LT(int(mid[0]) + mid[1] + mid[2], 3 * 110);
}

}  // namespace
