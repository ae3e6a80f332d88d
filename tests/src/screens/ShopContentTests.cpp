// The shipped shop: the boot scene's shop screen has its tabs, buttons and badge wired, lists every
// shipped item, and under the offscreen window draws over a real level. Set WRAP_SCREENSHOT_DIR to
// keep the picture as shop.png (docs/screenshots uses it).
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
#include "engine/input/Input.h"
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
#include "screens/shop/ShopItemView.h"
#include "screens/shop/ShopView.h"
#include "screens/shop/SoftShopTabView.h"
#include "screens/shop/TabView.h"

namespace {

using Models::GameState;

class ShippedShopTest : public ShippedGameTest {
protected:
    // Boots with 1400 coins and waits for the start screen.
    void Boot(int level, bool window) {
        BootFromSave("{\"Level\":" + std::to_string(level) + ",\"Money\":1400}", window);
        if (HasFatalFailure()) return;
        for (int i = 0; i < 240 && gc->GameModel().State != GameState::StartMenu; ++i) app->Frame();
        ASSERT_EQ(gc->GameModel().State, GameState::StartMenu);
    }
    size_t Count(Models::ItemType type) {
        size_t n = 0;
        for (const auto& i : Find<Controllers::ShopController>()->Model->Items) n += i->Type == type;
        return n;
    }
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

// The finger on the shipped layout: a swipe across the cards turns the page without using the card
// it started on; a tap on an owned card puts it to use; a tap on a hidden one does nothing.
TEST_F(ShippedShopTest, SwipeTurnsThePageAndTapsUseOnlyOwnedCards) {
    engine::Input::Reset();
    engine::Input::SetScreenSize({540, 960});
    Boot(3, false);
    auto* shop = Find<Controllers::ShopController>();
    gc->Shop();
    Seconds(0.6f);
    auto* soft = Find<Views::Shop::SoftShopTabView>();
    ASSERT_TRUE(soft && soft->ScrollContainer);
    ASSERT_GE(soft->PageCount(), 2) << "the shipped tapes fill more than one page";
    auto* ui = engine::UiSystem::Current();
    auto centre = [&](Views::Shop::ShopItemView* card) {
        ui->UpdateLayout();
        glm::vec2 c[4];
        EXPECT_TRUE(card->GetComponent<engine::RectTransform>()->GetScreenCorners(c));
        return (c[0] + c[2]) * 0.5f;
    };
    auto frame = [&](bool down, bool up, glm::vec2 p) {
        if (down || up) engine::Input::QueueButton(0, down, p);
        else engine::Input::QueueMove(p);
        app->Frame();
    };
    auto cards = soft->Cards();
    Views::Shop::ShopItemView* owned = nullptr;
    Views::Shop::ShopItemView* hidden = nullptr;
    for (auto* c : cards) {
        if (soft->PageOf(c->Model) != 0) continue;
        if (c->Model->IsPurchased && !owned) owned = c;
        if (!c->Model->IsPurchased && !hidden) hidden = c;
    }
    ASSERT_TRUE(owned && hidden);
    shop->PurchaseItem(hidden->Model, false);  // owned now, but not in use
    shop->SaveSelectedItem(owned->Model);
    const auto inUse = shop->GetSelectedTape();

    glm::vec2 p = centre(hidden);
    frame(true, false, p);
    for (int i = 1; i <= 6; ++i) frame(false, false, p - glm::vec2(40.0f * i, 0));
    frame(false, true, p - glm::vec2(240, 0));
    Seconds(0.5f);
    EXPECT_EQ(soft->ScrollContainer->CurrentPage(), 1);
    EXPECT_EQ(shop->GetSelectedTape(), inUse) << "a swipe is not a tap";

    soft->ScrollContainer->ScrollToPage(0, true);
    app->Frame();
    p = centre(hidden);
    frame(true, false, p);
    frame(false, true, p);
    EXPECT_EQ(shop->GetSelectedTape(), hidden->Model);
    EXPECT_EQ(soft->ScrollContainer->CurrentPage(), 0);
    engine::Input::Reset();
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
    // 1400 coins on the start screen: a random tape is affordable, so the shop button wears its badge
    // (the badge starts listening on its first frame, after the first start menu of the run).
    app->Frame();
    gc->StartMenu();
    EXPECT_TRUE(shop->Model->HasNewItems);
    Seconds(1.0f);
    const char* dir = std::getenv("WRAP_SCREENSHOT_DIR");
    if (dir && *dir) renderer->RequestScreenshot((std::filesystem::path(dir) / "shop-badge.png").string());
    app->Frame();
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
