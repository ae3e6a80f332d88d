// Coins from an enemy: burst sizes and values, the single-burst spawner, the flight onto the HUD
// counter that pays the level's coins, and the paths that pay without flying.
#include "WrapSourceDir.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/controllers/GameController.h"
#include "core/models/GameModel.h"
#include "core/models/GlobalsModel.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/coins/CoinCounterView.h"
#include "screens/coins/CoinsSpawner.h"
#include "screens/coins/UiCoin.h"
#include "screens/coins/WorldToUi.h"

namespace {

// Stands in for the developer console's commands: only the registered "uiEnabled" matters here.
class FakeGameCommands : public engine::Component {
public:
    // Starts true, so the interface counts as shown until a test clears it.
    bool uiEnabled = true;
    // The fake only holds a flag, so it declines all three per-frame callbacks.
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};
// Registered during static initialisation, before main runs. The type name is "GameCommands", not
// the class's own name, and both strings must stay as they are for a lookup by name to reach this
// fake.
engine::TypeBuilder<FakeGameCommands> commandsReg_ =
    engine::TypeBuilder<FakeGameCommands>("GameCommands").Base<engine::Component>().Field("uiEnabled", &FakeGameCommands::uiEnabled);

// Keys into the asset registry, not files on disk: the constructor registers a template under each
// one and the Make helpers load it back by the same key.
constexpr const char* kCoinTemplate = "builtin:test/coin";
constexpr const char* kCoinPictureTemplate = "builtin:test/coin-picture";

// Gives each test its own app, game model, data directory and pair of in-memory templates. Tests
// drive the app frame by frame and read the results from the shared game model.
class CoinsTest : public ::testing::Test {
protected:
    // The members declared at the bottom are built before this body runs, so app and game already
    // exist here.
    CoinsTest() {
        std::random_device rd;
        // Two random numbers in the name keep test processes that run side by side out of each
        // other's directory.
        data_ = std::filesystem::temp_directory_path() / ("wrap-coins-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(data_);
        engine::Paths::SetDataDir(data_.string());
        // The same seed before each test, so that draws from engine::Random repeat from run to
        // run.
        engine::Random::InitState(7);
        engine::TweenSubsystem::Ensure();
        engine::PhysicsWorld::Get();

        auto tpl = std::make_shared<engine::Template>();
        // The object name and the Rigidbody both matter: CoinsAlive finds coins as bodies whose
        // object is called "Coin".
        tpl->document = nlohmann::json::parse(R"({"objects": [{"name": "Coin", "components": [
            {"type": "Rigidbody", "Mass": 0.1}, {"type": "SphereCollider", "Radius": 0.2}]}]})");
        tpl->SetAssetPath(kCoinTemplate);
        engine::Assets::Register(kCoinTemplate, tpl);
        auto picture = std::make_shared<engine::Template>();
        picture->document = nlohmann::json::parse(R"({"objects": [{"name": "CoinPicture", "components": [{"type": "UiCoin"}]}]})");
        picture->SetAssetPath(kCoinPictureTemplate);
        engine::Assets::Register(kCoinPictureTemplate, picture);

        // Built detached and adopted last, so the models and the disabled flag are in place before
        // the scene receives the object.
        engine::SceneObject* gcObj = app.CreateDetached("GameController", nullptr, nullptr);
        controller = gcObj->AddComponent<Controllers::GameController>();
        // The controller shares the fixture's model instead of getting a copy, so coins paid
        // through it show up in game->LevelMoney.
        controller->gameModel = game;
        controller->globals = std::make_shared<Models::GlobalsModel>();
        controller->SetEnabled(false);  // only its game model is wanted here, not its level loading
        app.Adopt({gcObj});
    }
    // The body runs before the members are destroyed, so the app is still alive while the
    // templates and the directory go. The error_code overload keeps a failed removal from throwing
    // out of the destructor.
    ~CoinsTest() override {
        engine::Assets::Clear();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }

    // Builds an enemy that throws coins, placed ten units ahead of the camera MakeCounter sets up.
    // The fields are filled before Adopt, so the spawner enters the scene fully configured. Both
    // maxima are exclusive unless they equal their minimum.
    CoinsSpawner* MakeSpawner(int minCoins = 1, int maxCoins = 8, int minValue = 1, int maxValue = 8) {
        engine::SceneObject* obj = app.CreateDetached("Enemy", nullptr, nullptr);
        obj->GetTransform().SetPosition({0.0f, 1.0f, 10.0f});
        auto* s = obj->AddComponent<CoinsSpawner>();
        s->CoinPrefab = engine::Assets::Load<engine::Template>(kCoinTemplate);
        s->MinCoins = minCoins;
        s->MaxCoins = maxCoins;
        s->MinCoinValue = minValue;
        s->MaxCoinValue = maxValue;
        app.Adopt({obj});
        return s;
    }
    // A camera at the origin looking down +Z and the HUD counter at a window pixel.
    WorldToUi* MakeCounter() {
        engine::SceneObject* camObj = app.CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->AddComponent<engine::Camera>();
        engine::SceneObject* element = app.CreateObject("CoinIcon");
        auto* rect = element->AddComponent<engine::RectTransform>();
        element->GetTransform().SetPosition({480.0f, 900.0f, 0.0f});
        // The component sits on its own object and only points at the icon, so the icon's position
        // can be set independently as the flight's destination.
        engine::SceneObject* hud = app.CreateObject("CoinsHud");
        auto* w = hud->AddComponent<WorldToUi>();
        w->uiElement = rect;
        w->autoDestroy = true;
        return w;
    }
    // The HUD counter: the component on an always-active object, its View and the text below.
    CoinCounterView* MakeCounterView() {
        engine::SceneObject* obj = app.CreateDetached("CoinCounter", nullptr, nullptr);
        obj->GetTransform().SetPosition({480.0f, 900.0f, 0.0f});
        // The label hangs below View and the component sits above it, so hiding View takes the
        // text away without deactivating the component.
        engine::SceneObject* view = app.CreateDetached("View", &obj->GetTransform(), nullptr);
        engine::SceneObject* label = app.CreateDetached("Coins", &view->GetTransform(), nullptr);
        auto* text = label->AddComponent<engine::Text>();
        auto* c = obj->AddComponent<CoinCounterView>();
        c->Text = text;
        c->coinPrefab = engine::Assets::Load<engine::Template>(kCoinPictureTemplate);
        app.Adopt({obj});
        app.Frame();  // first frame: listens to the game model
        return c;
    }
    // Counts coins that still have a physics body. A coin in flight to the counter has lost its
    // body and is no longer counted, which lets tests tell tumbling from flying. The name check
    // leaves out other bodies, such as a wall.
    size_t CoinsAlive() const {
        size_t n = 0;
        for (engine::Rigidbody* b : app.FindObjectsOfType<engine::Rigidbody>())
            if (b->GetName() == "Coin") ++n;
        return n;
    }
    // Advances by frame count, not by a clock: 0.5 gives about 30 calls to Frame. The durations in
    // the tests are therefore in seconds only as far as a frame stands for 1/60 s.
    void RunSeconds(float s) {
        for (float t = 0.0f; t < s; t += 1.0f / 60.0f) app.Frame();
    }

    std::filesystem::path data_;
    // Declared before game, so on teardown the fixture lets go of its model reference first and
    // the app goes afterwards.
    engine::App app;
    std::shared_ptr<Models::GameModel> game = std::make_shared<Models::GameModel>();
    // Points at a component inside the app's scene; the fixture does not own it.
    Controllers::GameController* controller = nullptr;
};

TEST_F(CoinsTest, BurstSizeAndCoinValuesFollowTheirRanges) {
    // The first four values configure the spawner; the last two are the inclusive limits for the
    // number of coins seen.
    struct Case {
        int minCoins, maxCoins, minValue, maxValue;
        int fewestCoins, mostCoins;
    };
    // Upper bounds are exclusive; equal bounds give exactly that many.
    for (const Case& c : {Case{1, 8, 1, 8, 1, 7}, Case{3, 3, 5, 5, 3, 3}}) {
        SCOPED_TRACE(testing::Message() << "coins [" << c.minCoins << ", " << c.maxCoins << ")");
        CoinsSpawner* spawner = MakeSpawner(c.minCoins, c.maxCoins, c.minValue, c.maxValue);
        // The size and the values are random, so one burst would prove little; twenty give the
        // range a chance to be broken.
        for (int burst = 0; burst < 20; ++burst) {
            // Cleared per burst, so the sums below cover only the coins of this one.
            game->SetLevelMoney(0);
            spawner->Spawn();
            RunSeconds(0.5f);  // every coin of the burst is out, none has left yet
            int coins = static_cast<int>(CoinsAlive());
            EXPECT_GE(coins, c.fewestCoins);
            EXPECT_LE(coins, c.mostCoins);
            // No counter to fly to: each coin pays once its tumble is over.
            RunSeconds(2.5f);
            EXPECT_EQ(CoinsAlive(), 0u);
            EXPECT_GE(game->LevelMoney, coins * c.minValue);
            // With values in [1, 8) a coin is worth at most 7, so five coins pay between 5 and 35.
            // With both bounds at 5 nothing is subtracted, and three coins must pay exactly 15.
            EXPECT_LE(game->LevelMoney, coins * (c.maxValue > c.minValue ? c.maxValue - 1 : c.minValue));
        }
        // Removed before the next case builds its own spawner; the extra frame lets the
        // destruction take effect.
        engine::Destroy(spawner->GetSceneObject());
        app.Frame();
    }
}

TEST_F(CoinsTest, CoinsAreThrownUpwardsAsPhysicalBodies) {
    CoinsSpawner* spawner = MakeSpawner(3, 3);
    spawner->Spawn();
    // Long enough for all three coins to be out, short enough that they are still rising.
    RunSeconds(0.1f);
    auto bodies = app.FindObjectsOfType<engine::Rigidbody>();
    // Nothing else in this scene has a body, so the unfiltered search must return just the coins.
    ASSERT_EQ(bodies.size(), 3u);
    for (engine::Rigidbody* b : bodies) EXPECT_GT(b->Velocity().y, 0.5f);
}

TEST_F(CoinsTest, SingleItemSpawnerIgnoresItsSecondBurst) {
    CoinsSpawner* spawner = MakeSpawner(2, 2, 1, 1);
    // Two coins worth 1 each: a second burst that got through would show as four coins and a level
    // money of 4.
    spawner->SingleItem = true;
    spawner->Spawn();
    spawner->Spawn();
    RunSeconds(0.5f);
    EXPECT_EQ(CoinsAlive(), 2u);
    RunSeconds(2.5f);
    EXPECT_EQ(game->LevelMoney, 2);
}

TEST_F(CoinsTest, CoinsFlyToTheCounterPayOnArrivalAndAVictoryPaysThemTimesTheMultiplier) {
    WorldToUi* counter = MakeCounter();
    // Four coins worth exactly 3 make the total predictable: 12 once all have landed.
    CoinsSpawner* spawner = MakeSpawner(4, 4, 3, 3);
    spawner->Spawn();
    RunSeconds(0.5f);
    ASSERT_EQ(CoinsAlive(), 4u);
    RunSeconds(1.6f);  // tumble over: the bodies are gone and the coins are in the air
    EXPECT_EQ(CoinsAlive(), 0u);
    EXPECT_FALSE(counter->_tweens.empty());
    // Less than 12 about 2.1 s after the spawn means that at least one coin is still unpaid, so
    // payment waits for arrival instead of happening at lift-off.
    EXPECT_LT(game->LevelMoney, 12);
    RunSeconds(3.0f);
    EXPECT_TRUE(counter->_tweens.empty());
    EXPECT_EQ(game->LevelMoney, 12);

    // The level must be in play before it is finished. The 12 level coins times the multiplier 3
    // give the 36 expected below.
    game->SetState(Models::GameState::Game);
    game->FinishLevel(true, 3);
    EXPECT_EQ(game->Money, 36);
}

TEST_F(CoinsTest, TapeJointsOnACoinGoWithItsBodyWhenItLifts) {
    MakeCounter();
    CoinsSpawner* spawner = MakeSpawner(1, 1, 1, 1);
    spawner->Spawn();
    RunSeconds(0.1f);
    auto bodies = app.FindObjectsOfType<engine::Rigidbody>();
    ASSERT_EQ(bodies.size(), 1u);
    engine::Rigidbody* coinBody = bodies.front();
    // A strip stuck to the coin: one joint on the coin, one on a wall body joined to it.
    engine::SceneObject* wall = app.CreateObject("Wall");
    auto* wallBody = wall->AddComponent<engine::Rigidbody>();
    // Kinematic, so the wall stays put and the joints do not drag it along with the coin.
    wallBody->SetIsKinematic(true);
    // The two joints cover both directions: this one belongs to the coin and points at the wall,
    // the next belongs to the wall and points at the coin. The second is the harder case, since
    // its owner outlives the coin's body.
    coinBody->GetSceneObject()->AddComponent<engine::SpringJoint>()->SetConnectedBody(wallBody);
    wall->AddComponent<engine::FixedJoint>()->SetConnectedBody(coinBody);
    // Capturing starts after the setup, so only messages from the lift-off are judged.
    engine::LogCapture log;
    RunSeconds(2.2f);  // the coin has lifted off
    // No joint of either kind may remain, not even the one on the wall, although the wall itself
    // is still there.
    EXPECT_TRUE(app.FindObjectsOfType<engine::Joint>().empty());
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Warning) << line.text;
}

TEST_F(CoinsTest, ACoinDestroyedInFlightIsDroppedAndNeverPaid) {
    WorldToUi* counter = MakeCounter();
    counter->duration = 100.0f;  // slow enough to catch it on the way
    CoinsSpawner* spawner = MakeSpawner(1, 1, 5, 5);
    spawner->Spawn();
    RunSeconds(2.2f);
    // Confirms that the coin is really in flight; without it the checks after the destruction
    // would hold trivially.
    ASSERT_EQ(counter->_tweens.size(), 1u);
    engine::Destroy(counter->_tweens.front().target.Get());
    RunSeconds(0.1f);
    EXPECT_TRUE(counter->_tweens.empty());
    // The coin was worth 5, so any payment for it would be visible here.
    EXPECT_EQ(game->LevelMoney, 0);
}

TEST_F(CoinsTest, WithTheInterfaceHiddenCoinsPayAfterTheirTumbleWithoutFlying) {
    WorldToUi* counter = MakeCounter();
    counter->duration = 100.0f;  // a coin that flew would not arrive within the test
    auto* commands = app.CreateObject("Console")->AddComponent<FakeGameCommands>();
    // Ties this instance to the registration at the top, with its name "GameCommands" and its
    // uiEnabled field.
    commands->SetTypeInfo(engine::TypeRegistry::Get().Of<FakeGameCommands>());
    // Cleared before the spawn, so the coins meet a hidden interface from the start.
    commands->uiEnabled = false;
    CoinsSpawner* spawner = MakeSpawner(3, 3, 2, 2);
    spawner->Spawn();
    RunSeconds(0.9f);
    // Still tumbling at 0.9 s, so hiding the interface must not make coins pay early. By 2.4 s all
    // three have paid 2 each.
    EXPECT_EQ(game->LevelMoney, 0);
    RunSeconds(1.5f);
    EXPECT_EQ(game->LevelMoney, 6);
    // Empty tweens together with no bodies show that the coins ended without ever being handed to
    // the counter.
    EXPECT_TRUE(counter->_tweens.empty());
    EXPECT_EQ(CoinsAlive(), 0u);
}

TEST_F(CoinsTest, ArrivalsWithinTheAudioDelayPulseEachButChimeOnce) {
    WorldToUi* counter = MakeCounter();
    counter->audioDelay = 0.5f;
    auto* source = counter->GetSceneObject()->AddComponent<engine::AudioSource>();
    // Keeps the source from playing by itself at start, so that sound is left to the arrivals.
    source->PlayOnAwake = false;
    RunSeconds(1.0f);  // started, and later than the first audioDelay
    engine::Transform* element = &counter->uiElement->GetTransform();
    std::vector<float> arrivals;
    int pulses = 0;
    // Runs when a flight ends. It notes the time and counts a pulse only if the icon is being
    // tweened and stands at exactly its start scale. An icon caught in the middle of an earlier
    // pulse would have another scale, so a match means that the pulse was begun afresh for this
    // arrival.
    auto arrive = [&](engine::SceneObject*) {
        arrivals.push_back(static_cast<float>(engine::Time::TimeSinceStart()));
        if (engine::TweenManager::Instance().IsTweening(element) && element->LocalScale() == counter->_startScale) ++pulses;
    };
    // Sends a plain object, not a coin, from ten units ahead of the camera, so the counter is
    // tested without the spawner.
    auto launch = [&] {
        engine::SceneObject* thing = app.CreateObject("Thing");
        thing->GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
        counter->MoveObject(thing, arrive);
    };
    launch();
    // Both flights use the same settings, so launching them 0.1 s apart should make them land
    // about 0.1 s apart, inside the 0.5 s delay.
    RunSeconds(0.1f);
    launch();
    RunSeconds(2.0f);
    ASSERT_EQ(arrivals.size(), 2u);
    // Guards the premise: if the two landed further apart than the delay, a second chime would be
    // correct and the checks below would mean nothing.
    ASSERT_LT(arrivals[1] - arrivals[0], counter->audioDelay);
    EXPECT_EQ(pulses, 2);
    EXPECT_FLOAT_EQ(counter->_lastPlayTime, arrivals[0]);  // the second arrival did not chime

    launch();
    RunSeconds(2.0f);
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_FLOAT_EQ(counter->_lastPlayTime, arrivals[2]);  // well after: it chimes again
}

TEST_F(CoinsTest, CounterShowsBalanceAndLevelCoinsWhilePlayingFromTheSecondLevel) {
    CoinCounterView* counter = MakeCounterView();
    // Levels count from 0, so level 1 is the second one and the first row where the counter may
    // show.
    struct Case {
        Models::GameState state;
        int32_t level;
        bool shown;
    };
    for (const Case& c : {Case{Models::GameState::Game, 1, true}, Case{Models::GameState::Shop, 3, true},
                          Case{Models::GameState::Game, 0, false}, Case{Models::GameState::StartMenu, 2, false},
                          Case{Models::GameState::LevelCompleted, 2, false}}) {
        // The level is set first, so that whatever reacts to the state change already sees the new
        // number.
        game->Level = c.level;
        game->SetState(c.state);
        EXPECT_EQ(counter->IsVisible(), c.shown) << Models::GameStateName(c.state) << " at level " << c.level;
    }

    game->Level = 1;
    game->SetState(Models::GameState::Game);
    game->AddMoney(1200);
    EXPECT_EQ(counter->Text->GetText(), "1,200");
    game->AddLevelMoney(34);  // a coin arrives: counted at once, before the level is paid
    EXPECT_EQ(counter->Text->GetText(), "1,234");
    // The balance is now 1,200 + 123,000 = 124,200, and the 34 level coins make 124,234, which is
    // shortened to thousands.
    game->AddMoney(123000);
    EXPECT_EQ(counter->Text->GetText(), "124K");
}

// The victory's coin burst flies into the counter after the level has paid: its coins show once.
TEST_F(CoinsTest, CounterOverAVictoryShowsTheLevelsCoinsOnce) {
    CoinCounterView* counter = MakeCounterView();
    game->Level = 9;
    game->SetState(Models::GameState::Game);
    game->AddLevelMoney(362);
    EXPECT_EQ(counter->Text->GetText(), "362");
    // The multiplier 1 moves 362 into the balance while the level's 362 stays. Simply adding the
    // two, as during play, would show 724.
    game->FinishLevel(true, 1);
    ASSERT_EQ(game->Money, 362);
    ASSERT_EQ(game->LevelMoney, 362) << "kept for the victory screen";
    counter->CollectCoins(12, {200.0f, 300.0f, 0.0f});
    RunSeconds(0.1f);
    ASSERT_TRUE(counter->IsVisible());
    EXPECT_EQ(counter->Text->GetText(), "362");
    // Added on top of the balance alone: 362 + 724 = 1,086.
    game->AddMoney(724);  // the video's extra coins
    EXPECT_EQ(counter->Text->GetText(), "1,086");
}

TEST_F(CoinsTest, CollectCoinsReleasesEveryPictureWithin50MillisecondsAndEndsWhenTheFirstArrives) {
    CoinCounterView* counter = MakeCounterView();
    auto pictures = [&] { return app.FindObjectsOfType<UiCoin>().size(); };
    const glm::vec3 from(200.0f, 300.0f, 0.0f);
    engine::RoutineHandle burst = counter->CollectCoins(20, from);
    // Measured on the unscaled clock, so the release window does not depend on the time scale.
    const double start = engine::Time::UnscaledTime();
    size_t most = 0;
    // The window is 50 ms plus one frame, because the last release is only seen at the next frame
    // boundary.
    while (engine::Time::UnscaledTime() - start < 0.05 + 1.0 / 60.0) {
        app.Frame();
        // Keeps the highest count, so a picture that leaves early cannot hide that all 20 were out
        // together.
        most = std::max(most, pictures());
    }
    EXPECT_EQ(most, 20u);
    EXPECT_TRUE(burst.IsRunning());
    // The frame limit turns a burst that never ends into a failed check instead of a hang.
    for (int i = 0; i < 120 && burst.IsRunning(); ++i) app.Frame();
    EXPECT_TRUE(burst.IsDone());
    EXPECT_LT(pictures(), 20u);  // the first is gone, having reached the counter
    EXPECT_EQ(game->Money, 0);   // only a picture of coins paid before
    // Gives the rest of the pictures time to land: the routine ends with the first arrival, not
    // the last.
    for (int i = 0; i < 120; ++i) app.Frame();
    EXPECT_EQ(pictures(), 0u);
}

// The victory burst flies into the counter: the counter shows while they fly, even on the
// victory screen where it is otherwise hidden, and the coins go with the screen that threw them.
TEST_F(CoinsTest, CounterShowsWhileCoinsFlyAndStoppedCoinsGoAtOnce) {
    CoinCounterView* counter = MakeCounterView();
    auto pictures = [&] {
        size_t n = 0;
        // Adds 1 for each picture that is active in the hierarchy, so one that is hidden but not
        // yet freed no longer counts.
        for (UiCoin* c : app.FindObjectsOfType<UiCoin>()) n += c->GetSceneObject()->ActiveInHierarchy();
        return n;
    };
    game->Level = 2;
    // A state in which the counter is hidden by itself, so anything that shows it below must come
    // from the coins.
    game->SetState(Models::GameState::LevelCompleted);
    ASSERT_FALSE(counter->IsVisible());
    engine::RoutineHandle burst = counter->CollectCoins(12, {200.0f, 300.0f, 0.0f});
    RunSeconds(0.1f);
    EXPECT_TRUE(counter->IsVisible()) << "the coins' destination is on screen";
    EXPECT_TRUE(counter->CoinsFlying());
    for (int i = 0; i < 240 && counter->CoinsFlying(); ++i) app.Frame();
    EXPECT_FALSE(counter->CoinsFlying());
    EXPECT_FALSE(counter->IsVisible()) << "hidden again once the last has landed";

    // Tapped through: the screen goes before its coins have landed.
    counter->CollectCoins(12, {200.0f, 300.0f, 0.0f});
    RunSeconds(0.2f);
    // Coins must be in the air at this point, or stopping them would prove nothing.
    ASSERT_GT(pictures(), 0u);
    game->SetState(Models::GameState::Loading);
    counter->StopCoins();
    EXPECT_EQ(pictures(), 0u) << "gone in the same frame";
    EXPECT_FALSE(counter->IsVisible());
    app.Frame();
    // The search now takes in inactive pictures too: after one more frame they must be freed, not
    // merely hidden.
    EXPECT_EQ(app.FindObjectsOfType<UiCoin>(true).size(), 0u);
}

TEST_F(CoinsTest, ShippedHudAndCoinTemplatesAreWired) {
    // Loads the real content of the source tree, since the built-in test templates say nothing
    // about the shipped ones.
    engine::Assets::SetContentDir((std::filesystem::path(WRAP_SOURCE_DIR) / "content").string());
    engine::LogCapture log;
    engine::SceneObject* hud = engine::Instantiate("templates/boot/CoinsHud.json");
    ASSERT_TRUE(hud);
    auto* view = hud->GetComponentInChildren<CoinCounterView>();
    // These references come from the template alone, so a null here means broken wiring in the
    // JSON.
    ASSERT_TRUE(view && view->Text && view->coinPrefab);
    WorldToUi* target = WorldToUi::GetWorldToUI("Coins");
    ASSERT_TRUE(target && target->uiElement);
    engine::SceneObject* coin = engine::Instantiate("templates/coins/Coin.json", nullptr, glm::vec3(0.0f, 2.0f, 0.0f));
    ASSERT_TRUE(coin);
    EXPECT_TRUE(coin->GetComponent<engine::Rigidbody>());
    EXPECT_EQ(coin->Layer(), engine::Layers::NameToLayer("Coin"));  // coins pass through enemies and each other
    EXPECT_TRUE(coin->GetComponentInChildren<engine::Collider>());
    auto* look = coin->GetComponentInChildren<engine::MeshRenderer>();
    ASSERT_TRUE(look && !look->Materials.empty() && look->Materials[0]);
    // Instantiated below the view, the way the counter uses it; the picture needs a UiCoin on its
    // root object.
    EXPECT_TRUE(engine::Instantiate(view->coinPrefab, &view->GetTransform())->GetComponent<UiCoin>());
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Warning) << line.text;
    // The content directory is global, so it is put back for the tests that follow.
    engine::Assets::SetContentDir("content");
}

TEST_F(CoinsTest, CounterIsFoundById) {
    WorldToUi* counter = MakeCounter();
    // No frame runs between setting the id and looking it up, so the lookup has to work with the
    // id as it is now.
    counter->id = "Coins";
    EXPECT_EQ(WorldToUi::GetWorldToUI("Coins"), counter);
    // An unknown id gives null, not some other counter that happens to exist.
    EXPECT_EQ(WorldToUi::GetWorldToUI("Gems"), nullptr);
}

}  // namespace
