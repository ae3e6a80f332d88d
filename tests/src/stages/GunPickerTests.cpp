/*
 * Checks that the gun model under the hero's hand and the level controller's strip template both
 * follow the gun the shop has selected. Two gun items get JSON templates registered as assets, a
 * shop is wired to an inventory holding them, and a picker is given the hand as its container. The
 * test then changes the selection through the shop or the game state, runs one frame and reads
 * back what hangs under the hand. Shop and picker are created detached and adopted only once their
 * fields are set, so neither goes live half wired.
 */
#include <gtest/gtest.h>

#include "economy/controllers/ShopController.h"
#include "economy/models/InventoryModel.h"
#include "economy/models/ItemModel.h"
#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"
#include "play/LevelController.h"
#include "play/Player.h"
#include "src/enemies/EnemyFixture.h"
#include "stages/GunPicker.h"
#include "tape/ITapeGun.h"

using namespace enemytest;

namespace {
// The wheel of a gun model: what the player holds.
struct TestTapeGun : engine::Component, ITapeGun {
    // The body is empty because the test only asks which object the hero's gun sits on, not how it
    // turns.
    void Rotate(float) override {}
};
// The gun templates name this component by string, so it must be registered under exactly that
// name before one of them is instantiated.
engine::TypeBuilder<TestTapeGun> regTestGun_ = engine::TypeBuilder<TestTapeGun>("TestTapeGun").Base<engine::Component>();

std::shared_ptr<engine::Template> Registered(const std::string& path, const char* doc) {
    auto t = std::make_shared<engine::Template>();
    t->document = nlohmann::json::parse(doc);
    engine::Assets::Register(path, t);
    return t;
}

// Only the default gun starts out purchased, so Gun0 is owned from the beginning and Gun1 is not.
std::shared_ptr<Models::ItemModel> Gun(const std::string& name, bool isDefault) {
    auto g = std::make_shared<Models::ItemModel>();
    g->SetName(name);
    g->Id = "id-" + name;
    g->Type = Models::ItemType::Gun;
    g->IsDefault = isDefault;
    g->IsPurchased = isDefault;
    // The root takes the item's name, which HeldModel reads back. The gun component sits one level
    // down on Wheel, so the hero's gun must be found below the root.
    g->GunPrefab = Registered("tests/guns/" + name + ".json",
                              (R"({"type": "Template", "object": {"name": ")" + name + R"(", "children": [{"name": "Wheel", "components": [{"type": "TestTapeGun"}]}]}})").c_str());
    g->TapePrefab = Registered("tests/guns/" + name + "Tape.json", R"({"type": "Template", "object": {"name": "Strip"}})");
    return g;
}
}  // namespace

class GunPickerTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        inventory->SetName("InventoryModel");
        inventory->SetItems({gun0, gun1});
        engine::SceneObject* s = app.CreateDetached("Shop", nullptr, nullptr);
        shop = s->AddComponent<Controllers::ShopController>();
        shop->Model = inventory;
        shop->gameModel = game;
        shop->globals = std::make_shared<Models::GlobalsModel>();
        app.Adopt({s});
        hero = app.CreateObject("Hero")->AddComponent<Player>();
        hand = app.CreateObject("Hand", &hero->GetTransform());
        levelController = app.CreateObject("LevelController")->AddComponent<LevelController>();
        engine::SceneObject* p = app.CreateDetached("GunPicker", nullptr, nullptr);
        picker = p->AddComponent<GunPicker>();
        picker->container = hand;
        app.Adopt({p});
    }
    // The gun model under the hand, if exactly one is there.
    std::string HeldModel() const {
        // Models already marked for destruction are skipped, as they can still be listed as
        // children. Two live models come back joined, as in "Gun0,Gun1", so a leftover also fails
        // a comparison with one name; an empty hand gives an empty string.
        const auto& kids = hand->GetTransform().Children();
        std::string names;
        for (engine::Transform* t : kids)
            if (!t->GetSceneObject()->IsPendingDestroy()) names += (names.empty() ? "" : ",") + t->GetSceneObject()->GetName();
        return names;
    }

    std::shared_ptr<Models::InventoryModel> inventory = std::make_shared<Models::InventoryModel>();
    std::shared_ptr<Models::ItemModel> gun0 = Gun("Gun0", true), gun1 = Gun("Gun1", false);
    Controllers::ShopController* shop = nullptr;
    Player* hero = nullptr;
    engine::SceneObject* hand = nullptr;
    LevelController* levelController = nullptr;
    GunPicker* picker = nullptr;
};

// The selected gun goes into the hand and sets the level's strip; a single-level gun is swapped in
// and, back at the start menu, swapped out again.
TEST_F(GunPickerTest, HandFollowsTheSelectedGun) {
    Frames(1);
    EXPECT_EQ(HeldModel(), "Gun0");
    ASSERT_TRUE(hero->TapeGun());
    EXPECT_EQ(hero->TapeGun()->GetName(), "Wheel");
    EXPECT_EQ(levelController->TapePrefab, gun0->TapePrefab);

    shop->PurchaseItemForSingleLevel(gun1);
    Frames(1);
    EXPECT_EQ(HeldModel(), "Gun1") << "the old model is gone";
    EXPECT_EQ(levelController->TapePrefab, gun1->TapePrefab);

    game->SetState(Models::GameState::StartMenu);
    Frames(1);
    EXPECT_EQ(HeldModel(), "Gun0");
    EXPECT_EQ(levelController->TapePrefab, gun0->TapePrefab);
}
