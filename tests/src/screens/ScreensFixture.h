// A headless game for the screens: a boot scene with the game controller and the level loader
// over three blank level scenes, an ad stack whose videos end when the test says so, a shop over
// items made in code, and helpers that build a screen's object tree the way the templates do.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../core/TestDirs.h"
#include "ads/AdProviderBase.h"
#include "ads/HyperRewarded.h"
#include "ads/Rewarded.h"
#include "core/controllers/GameController.h"
#include "core/kernel/DVR.h"
#include "core/kernel/Singleton.h"
#include "economy/controllers/ShopController.h"
#include "economy/models/InventoryModel.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "screens/IOfferAnalytics.h"

namespace screenstest {

using Models::GameState;
using Item = std::shared_ptr<Models::ItemModel>;

// Videos wait for Finish(); interstitials close at once and are counted.
class ScriptedProvider : public Kernel::Advertising::AdProviderBase {
public:
    bool videoReady = true;
    int videos = 0, interstitials = 0;
    void ShowRewarded() override { ++videos; }
    void ShowInterstitial() override {
        ++interstitials;
        OnInterstitialShown();
    }
    bool IsRewardedAvailable() override { return videoReady; }
    void Finish(bool earned) { OnRewardedShown(earned); }
};

class RecordingOffers : public engine::Component, public Views::IOfferAnalytics {
public:
    void RewardedSuggested(const std::string& name, int32_t level) override { offers.push_back(name + "@" + std::to_string(level)); }
    std::vector<std::string> offers;
};

inline Item MakeItem(const std::string& name, Models::ItemType type, bool isDefault = false) {
    auto item = std::make_shared<Models::ItemModel>();
    item->SetName(name);
    item->Id = "id-" + name;
    item->ItemName = name;
    item->Type = type;
    item->IsDefault = isDefault;
    item->IsPurchased = isDefault;
    return item;
}
inline Item MakeUnlockable(const std::string& name, Models::ItemType type, int32_t progress, int32_t amount, int32_t order = 0) {
    Item item = MakeItem(name, type);
    item->Unlockable = true;
    item->UnlockProgress = progress;
    item->UnlockAmount = amount;
    item->UnlockOrder = order;
    return item;
}

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        content.Write("build.json", R"({"scenes":["scenes/Boot.json","scenes/Blank.json","scenes/L1.json","scenes/L2.json","scenes/L3.json"]})");
        content.Write("scenes/Blank.json", R"({"objects":[]})");
        for (int i = 1; i <= 3; ++i) content.Write("scenes/L" + std::to_string(i) + ".json", R"({"objects":[]})");
        content.Write("levels.json", R"({"Items":[{"scene":"L1","ix":2,"order":0,"tutorial":true},
                                               {"scene":"L2","ix":3,"order":1,"cycle":true},
                                               {"scene":"L3","ix":4,"order":2,"cycle":true,"boss":true}]})");
        content.Write("models/GameModel.json", R"({"type":"GameModel","name":"GameModel"})");
        content.Write("models/GlobalsModel.json", R"({"type":"GlobalsModel","WinMul":3})");
        content.Write("scenes/Boot.json", R"({"objects":[
            {"name":"GameController","components":[{"type":"GameController","gameModel":"models/GameModel.json",
                                                    "globals":"models/GlobalsModel.json","BannerPlacement":"0123456789abcd"}]},
            {"name":"HyperLoader","components":[{"type":"HyperLoader"}]}]})");
        engine::Assets::Clear();
        Kernel::Singleton<Kernel::HyperLoader>::Init();
        Kernel::DVR::RestoreDefaults();
        Kernel::Advertising::Rewarded::LaunchDebug.reset();
        Kernel::Advertising::Rewarded::ClockSource = [this] { return now; };
    }
    void TearDown() override {
        app.reset();
        Kernel::Advertising::Rewarded::ClockSource = nullptr;
        Kernel::DVR::RestoreDefaults();
        engine::Assets::Clear();
    }

    // Boots at a saved level and waits for the start menu; the ad stack and the shop come along.
    // Items keep the progress and ownership they were made with (the shop would load them from
    // their save files); every boot starts from an empty data directory.
    void Boot(int level = 0, std::vector<Item> items = {}) {
        for (const auto& e : std::filesystem::directory_iterator(data.dir.Path())) std::filesystem::remove_all(e.path());
        data.dir.Write("GameModel.save", "{\"Level\":" + std::to_string(level) + "}");
        engine::AppConfig config;
        config.contentDir = content.Path();
        app.reset();  // one App at a time: a new one made while the old lives would outlive it as current
        app = std::make_unique<engine::App>(config);
        engine::TweenSubsystem::Ensure();
        ASSERT_TRUE(app->LoadBuildList());
        ASSERT_NE(app->LoadSceneImmediate(0), nullptr);
        gc = app->FindObjectOfType<Controllers::GameController>();
        ASSERT_NE(gc, nullptr);

        engine::SceneObject* ads = app->CreateDetached("Ads", nullptr, app->PersistentScene());
        provider = ads->AddComponent<ScriptedProvider>();
        rewarded = ads->AddComponent<Kernel::Advertising::Rewarded>();
        rewarded->Debug = true;
        rewarded->DebugProvider = provider;
        rewarded->_gameModel = gc->GameModelAsset();
        hyper = ads->AddComponent<Kernel::Advertising::HyperRewarded>();
        hyper->gameModel = gc->GameModelAsset();
        offers = ads->AddComponent<RecordingOffers>();
        if (items.empty()) items = {MakeItem("Gun0", Models::ItemType::Gun, true), MakeItem("Tape0", Models::ItemType::Tape, true)};
        inventory->SetName("InventoryModel");
        inventory->SetItems(std::move(items));
        struct Made { bool purchased, suggested; int32_t progress; };
        std::vector<Made> made;
        for (const Item& i : inventory->Items) made.push_back({i->IsPurchased, i->UnlockSuggested, i->UnlockProgress});
        shop = ads->AddComponent<Controllers::ShopController>();
        shop->Model = inventory;
        app->Adopt({ads});
        for (size_t i = 0; i < made.size(); ++i) {
            inventory->Items[i]->IsPurchased = made[i].purchased;
            inventory->Items[i]->UnlockSuggested = made[i].suggested;
            inventory->Items[i]->UnlockProgress = made[i].progress;
        }
        gc->Rewarded = rewarded;
        gc->HyperRewarded = hyper;
        RunUntilState(GameState::StartMenu);
    }

    Models::GameModel& Model() { return gc->GameModel(); }
    void RunUntilState(GameState s, int limit = 60) {
        for (int i = 0; i < limit && Model().State != s; ++i) app->Frame();
        ASSERT_EQ(Model().State, s);
    }
    void Frames(int n) { app->RunFrames(n); }
    void Seconds(float s) {
        for (float t = 0; t < s; t += 1.0f / 60.0f) app->Frame();
    }
    // Lets interstitials through the cool-down.
    void PassCoolDown() { now += std::chrono::hours(1); }

    // Plays the level and ends it the way the level controller does.
    void Win(int32_t levelMoney, int32_t mul = 1) {
        Model().BeginGame();
        Model().SetLevelMoney(levelMoney);
        gc->FinishLevel(true, mul);
        app->Frame();
    }
    void Lose() {
        Model().BeginGame();
        gc->FinishLevel(false, 1);
        app->Frame();
    }

    // A screen object with a "View" child; the screen's component is added by the caller after the
    // parts below View exist, as a template instance would have them.
    engine::SceneObject* ScreenRoot(const std::string& name) {
        // In the boot scene, which level loads leave alone.
        engine::SceneObject* canvas = app->CreateObject(name + "Canvas", nullptr, app->GetSceneByBuildIndex(0));
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        engine::RectTransform* root = engine::ui::CreateElement(name, &canvas->GetTransform(), {1080, 1920});
        engine::ui::CreateElement("View", &root->GetTransform(), {1080, 1920});
        return root->GetSceneObject();
    }
    engine::Transform* ViewOf(engine::SceneObject* root) { return root->GetTransform().GetChild(0); }
    engine::Text* AddText(engine::SceneObject* root, const std::string& name) {
        return engine::ui::CreateText(name, ViewOf(root), "", 60, {600, 100});
    }
    engine::Button* AddButton(engine::SceneObject* root, const std::string& name) {
        return engine::ui::CreateButton(name, ViewOf(root), name, {400, 140});
    }
    static void Press(engine::Button* b) { b->onClick.Raise(); }
    static bool Shown(engine::Component* c) { return c && c->GetSceneObject()->ActiveInHierarchy(); }

    spinetest::TempDir content{"wrap-screens-"};
    spinetest::DataDirScope data;
    std::unique_ptr<engine::App> app;
    Kernel::Advertising::Rewarded::Clock::time_point now = Kernel::Advertising::Rewarded::Clock::time_point() + std::chrono::hours(1000);
    Controllers::GameController* gc = nullptr;
    ScriptedProvider* provider = nullptr;
    Kernel::Advertising::Rewarded* rewarded = nullptr;
    Kernel::Advertising::HyperRewarded* hyper = nullptr;
    RecordingOffers* offers = nullptr;
    std::shared_ptr<Models::InventoryModel> inventory = std::make_shared<Models::InventoryModel>();
    Controllers::ShopController* shop = nullptr;
};

}  // namespace screenstest
