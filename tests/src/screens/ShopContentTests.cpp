// The shipped shop: the boot scene's shop screen has its tabs, buttons and badge wired, lists every
// shipped item, and under the offscreen window draws over a real level. Set WRAP_SCREENSHOT_DIR to
// keep the picture as shop.png (docs/screenshots uses it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../core/TestDirs.h"
#include "core/controllers/GameController.h"
#include "core/kernel/DVR.h"
#include "core/kernel/Singleton.h"
#include "economy/controllers/ShopController.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/input/InputSubsystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenSubsystem.h"
#include "engine/ui/UiSystem.h"
#include "play/InputManager.h"
#include "screens/hud/StartView.h"
#include "screens/shop/NotificationIcon.h"
#include "screens/shop/RvShopTabView.h"
#include "screens/shop/ShopView.h"
#include "screens/shop/SoftShopTabView.h"
#include "screens/shop/TabView.h"

namespace {

using Models::GameState;

class ShippedShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Assets::Clear();
        Kernel::Singleton<Kernel::HyperLoader>::Init();
        Kernel::DVR::RestoreDefaults();
    }
    void TearDown() override {
        app.reset();
        engine::Assets::Clear();
    }
    void Boot(int level, bool window) {
        data.dir.Write("GameModel.save", "{\"Level\":" + std::to_string(level) + ",\"Money\":1400}");
        engine::AppConfig config;
        config.headless = !window;
        config.contentDir = "content";
        app = std::make_unique<engine::App>(config);
        engine::InputSubsystem::Ensure();
        engine::TweenSubsystem::Ensure();
        engine::PhysicsWorld::Get();
        InputManager::Init();
        if (window) {
            std::string error;
            ASSERT_TRUE(engine::Window::Create(engine::WindowConfig{}, error)) << error;
            renderer = app->GetSubsystem<engine::Renderer>();
            ASSERT_TRUE(renderer);
        }
        engine::UiSystem::Ensure();
        if (renderer)
            renderer->AddOverlayCallback([](engine::IUiPainter& painter) {
                if (auto* ui = engine::UiSystem::Current()) ui->Draw(painter);
            });
        ASSERT_TRUE(app->LoadBuildList());
        ASSERT_NE(app->LoadSceneImmediate(0), nullptr);
        gc = app->FindObjectOfType<Controllers::GameController>();
        ASSERT_NE(gc, nullptr);
        for (int i = 0; i < 240 && gc->GameModel().State != GameState::StartMenu; ++i) app->Frame();
        ASSERT_EQ(gc->GameModel().State, GameState::StartMenu);
    }
    void Seconds(float s) {
        for (float t = 0; t < s; t += 1.0f / 60.0f) app->Frame();
    }
    template <class T> T* Find() { return app->FindObjectOfType<T>(true); }
    size_t Count(Models::ItemType type) {
        size_t n = 0;
        for (const auto& i : Find<Controllers::ShopController>()->Model->Items) n += i->Type == type;
        return n;
    }

    spinetest::DataDirScope data;
    std::unique_ptr<engine::App> app;
    Controllers::GameController* gc = nullptr;
    engine::Renderer* renderer = nullptr;
};

TEST_F(ShippedShopTest, ShopButtonOpensAWiredShopListingEveryItem) {
    Boot(3, false);
    auto* start = Find<Views::StartView>();
    ASSERT_TRUE(start && start->ShopButton);
    auto* badge = start->ShopButton->GetSceneObject()->GetComponentInChildren<Views::Shop::NotificationIcon>(true);
    ASSERT_TRUE(badge && badge->img);
    auto* view = Find<Views::Shop::ShopView>();
    ASSERT_TRUE(view && view->CloseButton);
    EXPECT_FALSE(view->IsVisible());

    start->ShopButton->onClick.Raise();
    app->Frame();
    EXPECT_TRUE(view->IsVisible());
    auto* soft = Find<Views::Shop::SoftShopTabView>();
    auto* rv = Find<Views::Shop::RvShopTabView>();
    ASSERT_TRUE(soft && rv);
    EXPECT_TRUE(soft->UnlockRandomButton && soft->UnlockRewardedButton && soft->UnlockRandomText && soft->UnlockRewardText);
    EXPECT_EQ(soft->Cards().size(), Count(Models::ItemType::Tape));
    EXPECT_GE(soft->PageCount(), 1);
    EXPECT_EQ(soft->PaginatorContainer->GetTransform().ChildCount(), size_t(soft->PageCount()));
    auto tabs = app->FindObjectsOfType<Views::Shop::TabView>(true);
    ASSERT_EQ(tabs.size(), 2u);
    for (auto* tab : tabs)
        if (!tab->isTapeView) tab->TabButton->onClick.Raise();
    app->Frame();
    EXPECT_EQ(rv->Cards().size(), Count(Models::ItemType::Gun) + size_t(rv->NumFakeItems));
    view->CloseButton->onClick.Raise();
    EXPECT_EQ(gc->GameModel().State, GameState::StartMenu);
}

TEST_F(ShippedShopTest, ShopDrawsOverALevel) {
    Boot(3, true);
    auto* shop = Find<Controllers::ShopController>();
    ASSERT_NE(shop, nullptr);
    // A profile a few levels in: two skins bought, the first of them in use, a gun earned.
    std::shared_ptr<Models::ItemModel> caution;
    for (const auto& i : shop->Model->Items) {
        if (i->GetName() == "TapeGalaxy" || i->GetName() == "TapeCaution") shop->PurchaseItem(i, false);
        if (i->GetName() == "TapeCaution") caution = i;
        if (i->GetName() == "GunVolt") shop->UnlockItem(i);
    }
    ASSERT_TRUE(caution);
    shop->SaveSelectedItem(caution);
    // 1400 coins on the start screen: a random tape is affordable, so the shop button wears its badge.
    EXPECT_TRUE(shop->Model->HasNewItems);
    Seconds(1.0f);
    const char* dir = std::getenv("WRAP_SCREENSHOT_DIR");
    if (dir && *dir) renderer->RequestScreenshot((std::filesystem::path(dir) / "shop-badge.png").string());
    gc->Shop();
    Seconds(1.2f);
    if (dir && *dir) renderer->RequestScreenshot((std::filesystem::path(dir) / "shop.png").string());
    app->Frame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadPixels(px, w, h));
    // The backdrop covers the level: the top quarter is mostly the shop's deep purple.
    int purple = 0, total = 0;
    for (int y = int(h * 0.75f); y < h; ++y)
        for (int x = 0; x < w; ++x, ++total) {
            const uint8_t* p = &px[(size_t(y) * w + x) * 4];
            purple += p[2] > p[1] + 20 && p[0] < 120;
        }
    EXPECT_GT(purple, total / 3);

    for (auto* tab : app->FindObjectsOfType<Views::Shop::TabView>(true))
        if (!tab->isTapeView) tab->TabButton->onClick.Raise();
    Seconds(0.8f);
    if (dir && *dir) renderer->RequestScreenshot((std::filesystem::path(dir) / "shop-guns.png").string());
    app->Frame();
    EXPECT_TRUE(Find<Views::Shop::RvShopTabView>()->GetSceneObject()->ActiveInHierarchy());
}

}  // namespace
