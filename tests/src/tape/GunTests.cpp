/*
 * Checks how the gun in the player's hand follows the shop's choices, the level's strips and the
 * remote strip width. The fixture puts an inventory and a shop on top of the level fixture's app
 * and model; a test that needs a running level then calls AddLevel, while the others spawn a bare
 * gun or load templates themselves. Choices go in through the shop and are read back from the
 * gun's renderer, wheel or scene object. Where a change needs a frame to take effect, the test
 * runs one between the action and the check, so adding or dropping a frame changes what is proved.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/kernel/DVR.h"
#include "economy/controllers/ShopController.h"
#include "economy/models/InventoryModel.h"
#include "economy/models/ItemModel.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "play/LevelController.h"
#include "src/play/LevelFixture.h"
#include "stages/GunPicker.h"
#include "tape/Tape.h"
#include "tape/gun/BaseGunExtension.h"
#include "tape/gun/TapeGun.h"
#include "tape/gun/ThicknessParam.h"

using namespace playtest;

namespace {

using Item = std::shared_ptr<Models::ItemModel>;

// A default item starts out purchased; any other must be marked as bought by hand. The id is made
// from the name, so items in one inventory need different names.
Item MakeItem(const std::string& name, Models::ItemType type, bool isDefault = false) {
    auto item = std::make_shared<Models::ItemModel>();
    item->SetName(name);
    item->Id = "id-" + name;
    item->Type = type;
    item->IsDefault = isDefault;
    item->IsPurchased = isDefault;
    return item;
}

// Signed turn of a wheel about its own z axis, degrees in (-180, 180].
float WheelZ(const engine::SceneObject& wheel) {
    // 350 comes out as -10, and 180 stays 180. A wheel that turns past -180 jumps to the positive
    // side, so two readings can be compared only while the wheel stays within half a turn of zero.
    float z = wheel.GetTransform().LocalEulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

// A level with a shop of two guns (the real gun models) and two tape skins, the player, and the
// gun picker putting the selected gun into his hand.
class GunTest : public ::testing::Test, public LevelFixture {
protected:
    // The inventory has its items before the shop that uses it is spawned. Standard and classic
    // are the defaults, so a test that selects nothing works with these two. There is no player,
    // picker or level yet.
    void SetUp() override {
        standard = MakeItem("GunStandard", Models::ItemType::Gun, true);
        standard->GunPrefab = engine::Assets::Load<engine::Template>("templates/guns/GunStandard.json");
        wide = MakeItem("GunWide", Models::ItemType::Gun);
        wide->GunPrefab = engine::Assets::Load<engine::Template>("templates/guns/GunWide.json");
        classic = MakeItem("TapeClassic", Models::ItemType::Tape, true);
        classic->SkinGunMaterial = std::make_shared<engine::Material>("Standard");
        lava = MakeItem("TapeLava", Models::ItemType::Tape);
        lava->SkinGunMaterial = std::make_shared<engine::Material>("Standard");
        // Each skin gets material objects of its own, so comparing pointers is enough to tell
        // which skin a gun wears.
        for (const Item& skin : {classic, lava}) {
            skin->SkinMaterial = std::make_shared<engine::Material>("Tape");
            skin->SkinBackMaterial = std::make_shared<engine::Material>("Tape");
            skin->SkinOverlayMaterial = std::make_shared<engine::Material>("Tape");
        }
        // A fatal failure here keeps googletest from running the test body, which would otherwise
        // work with missing models.
        ASSERT_TRUE(standard->GunPrefab && wide->GunPrefab);
        inventory->SetName("InventoryModel");
        inventory->SetItems({standard, wide, classic, lava});
        shop = Spawn<Controllers::ShopController>(app, "Shop", [this](Controllers::ShopController& s) {
            s.Model = inventory;
            s.gameModel = model;
        });
        // Bought before this run (the shop's start-up load resets what has no save file).
        wide->IsPurchased = lava->IsPurchased = true;
        // On level 0 the gun is hidden, as HiddenOnTheFirstLevelOnly checks, so the other tests
        // start beyond it.
        model->Level = 2;
    }
    // Called by the test and not by SetUp, which leaves room to select items before any gun
    // exists. The order matters: the hand is a child of the player, and the picker needs the hand
    // as its container.
    void AddLevel() {
        AddPath({{0, -1, 2}, {0, -1, 60}});
        player = AddPlayer([](Player&) {});
        hand = app.CreateObject("GunContainer", &player->GetTransform());
        Spawn<GunPicker>(app, "GunPicker", [this](GunPicker& g) { g.container = hand; });
        lc = Spawn<LevelController>(app, "LevelController", [](LevelController& c) {
            c.TapePrefab = engine::Assets::Load<engine::Template>("templates/tape/Tape.json");
        });
        Frames(2);  // the picker places the gun on its first frame, the gun dresses on its own
        model->BeginGame();
    }
    // Null when the player holds no gun, or one that is not a TapeGun. Ask again after a gun
    // selection: the swap destroys the old gun, and a pointer kept from before dangles.
    Gun::TapeGun* Held() const { return dynamic_cast<Gun::TapeGun*>(player->TapeGun().Get()); }

    std::shared_ptr<Models::InventoryModel> inventory = std::make_shared<Models::InventoryModel>();
    Item standard, wide, classic, lava;
    Controllers::ShopController* shop = nullptr;
    Player* player = nullptr;
    engine::SceneObject* hand = nullptr;
    LevelController* lc = nullptr;
    const glm::vec3 centre{270, 480, 0};
};

TEST_F(GunTest, HeldGunsWheelTurnsWhileTheStripIsPulledAndRestsOtherwise) {
    AddLevel();
    Gun::TapeGun* gun = Held();
    ASSERT_TRUE(gun) << "the picker hands the player the gun's TapeGun";
    ASSERT_TRUE(gun->TapeWheel);
    EXPECT_EQ(gun->Skinable->SharedMaterial(), classic->SkinGunMaterial) << "the roll wears the selected tape skin";
    const float rest = WheelZ(*gun->TapeWheel);

    input->Press(centre);
    Frames(1);
    // Eight moves of 20 end 160 above the press point, with a frame after each so the strip grows
    // step by step.
    for (int i = 1; i <= 8; ++i) {
        input->Drag(centre + glm::vec3(0, 20.0f * float(i), 0));
        Frames(1);
    }
    ASSERT_TRUE(lc->CurrentTape());
    const float pulled = WheelZ(*gun->TapeWheel);
    EXPECT_LT(pulled, rest - 1.0f) << "a growing strip unwinds the wheel (negative turn)";

    Frames(30);
    EXPECT_NEAR(WheelZ(*gun->TapeWheel), pulled, 0.5f) << "a held finger that does not move turns nothing";

    // Runs from 140 down to 40, so the strip gets shorter while the finger stays clear of the
    // press point.
    for (int i = 7; i >= 2; --i) {
        input->Drag(centre + glm::vec3(0, 20.0f * float(i), 0));
        Frames(1);
    }
    EXPECT_GT(WheelZ(*gun->TapeWheel), pulled + 0.5f) << "shortening the strip winds it back";
}

TEST_F(GunTest, SelectingAnotherGunSwapsTheModelAndTheNewOneWearsTheSkin) {
    // Saved before any gun exists, so the second gun hears no skin change and must read the
    // current selection when it is dressed.
    shop->SaveSelectedItem(lava);
    AddLevel();
    Gun::TapeGun* first = Held();
    ASSERT_TRUE(first);
    // A Ref turns false once its object is destroyed, which the raw pointer cannot show. After the
    // swap, first must not be used.
    engine::Ref<engine::SceneObject> firstModel(first->GetSceneObject());
    // rfind from position 0 can match only at the start, so this tests a prefix and allows a
    // suffix on the instance's name.
    EXPECT_EQ(firstModel->GetName().rfind("GunStandard", 0), 0u);

    shop->SaveSelectedItem(wide);
    Frames(1);
    EXPECT_FALSE(firstModel) << "the old model is gone";
    Gun::TapeGun* second = Held();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetSceneObject()->GetName().rfind("GunWide", 0), 0u);
    EXPECT_EQ(&second->GetTransform().Parent()->GetSceneObject()->GetTransform(), &hand->GetTransform());
    EXPECT_EQ(second->Skinable->SharedMaterial(), lava->SkinGunMaterial);
    // A single child shows that the old model was removed, not left beside the new one.
    EXPECT_EQ(hand->GetTransform().ChildCount(), 1u);
}

// A bare gun on its own, as the picker would place it, with a roll to skin.
class BareGunTest : public GunTest {
protected:
    // Wheel and roll are the same child object here. With no picker or player involved, the tests
    // see what the gun does by itself; its first skin is there after one frame.
    Gun::TapeGun* MakeGun() {
        return Spawn<Gun::TapeGun>(app, "Gun", [this](Gun::TapeGun& g) {
            auto* wheel = app.CreateObject("Wheel", &g.GetTransform());
            g.TapeWheel = wheel;
            g.RotationSpeed = 1000.0f;
            g.Skinable = wheel->AddComponent<engine::MeshRenderer>();
        });
    }
};

TEST_F(BareGunTest, TapeSkinSelectionReskinsAtOnceAndGunSelectionDoesNot) {
    Gun::TapeGun* gun = MakeGun();
    Frames(1);
    EXPECT_EQ(gun->Skinable->SharedMaterial(), classic->SkinGunMaterial);
    shop->SaveSelectedItem(wide);
    EXPECT_EQ(gun->Skinable->SharedMaterial(), classic->SkinGunMaterial) << "a gun choice leaves the roll alone";
    shop->SaveSelectedItem(lava);
    EXPECT_EQ(gun->Skinable->SharedMaterial(), lava->SkinGunMaterial) << "no frame needed";

    // MakeItem leaves SkinGunMaterial null, and the gun must not put that null on the renderer.
    auto bare = MakeItem("TapeBare", Models::ItemType::Tape);
    inventory->SetItems({standard, wide, classic, lava, bare});
    bare->IsPurchased = true;
    shop->SaveSelectedItem(bare);
    EXPECT_EQ(gun->Skinable->SharedMaterial(), lava->SkinGunMaterial) << "a skin without a roll material keeps the last look";
}

TEST_F(BareGunTest, HiddenOnTheFirstLevelOnly) {
    for (int level : {0, 1, 5}) {
        // Set before the gun is made, because the check comes right after the gun's first frame.
        // Guns of earlier rounds stay in the app, but each round looks only at its own.
        model->Level = level;
        Gun::TapeGun* gun = MakeGun();
        Frames(1);
        EXPECT_EQ(gun->GetSceneObject()->ActiveSelf(), level > 0) << "level " << level;
    }
}

TEST_F(BareGunTest, WheelEasesTowardsTheTurnAndAGunDestroyedStopsListening) {
    Gun::TapeGun* gun = MakeGun();
    Frames(1);
    for (int i = 0; i < 5; ++i) {
        gun->Rotate(-0.5f);
        Frames(1);
    }
    // Each frame adds 0.02 * 1000 * 0.5 = 10 degrees to the target, of which a fifth is taken.
    const float z = WheelZ(*gun->TapeWheel);
    // If the fifth is taken after each Rotate, the wheel goes -2, -5.6, -10.5, -16.4, -23.1 while
    // the target reaches -50. The lower bound therefore fails a wheel that jumps straight to its
    // target, the upper one a wheel that hardly moves.
    EXPECT_LT(z, -5.0f);
    EXPECT_GT(z, -50.0f);

    engine::Destroy(gun->GetSceneObject());
    Frames(1);
    shop->SaveSelectedItem(lava);  // must not reach the destroyed gun
}

struct ThicknessCase {
    double remote;
    bool reward;
    float expected;
};

TEST_F(GunTest, StripThicknessFollowsTheRemoteWidthWithinBoundsAndTheReward) {
    // The width is global and outlives this test, so it is put back at the end. The loop uses
    // EXPECT and not ASSERT, so a failed case does not skip that.
    const double saved = Kernel::DVR::TAPE_WIDTH;
    AddLevel();
    // The bounds 0.8 and 2.5 apply before the reward's factor of 1.4: a remote 3.0 becomes 2.5 and
    // then 3.5. Applied the other way round, 3.0 * 1.4 = 4.2 would be cut to 2.5.
    for (const ThicknessCase c : {ThicknessCase{1.2, false, 1.2f}, ThicknessCase{3.0, false, 2.5f}, ThicknessCase{3.0, true, 3.5f},
                                  ThicknessCase{0.2, false, 0.8f}, ThicknessCase{1.0, true, 1.4f}}) {
        Kernel::DVR::TAPE_WIDTH = c.remote;
        lc->SetHasExtraTapeReward(c.reward);
        auto* o = app.CreateObject("Strip");
        // The object is switched on only once it has both components, so the strip never runs
        // active without its ThicknessParam.
        o->SetActive(false);
        Tape* tape = o->AddComponent<Tape>();
        o->AddComponent<ThicknessParam>();
        o->SetActive(true);
        Frames(1);
        EXPECT_NEAR(tape->Thickness, c.expected, 1e-5f) << "remote " << c.remote << " reward " << c.reward;
        engine::Destroy(o);
    }
    Kernel::DVR::TAPE_WIDTH = saved;
}

// Writes down the calls in the order they arrive. The strip pointer is never touched, which is why
// the test can raise the events with null.
struct CountingExtension : Gun::BaseGunExtension {
    std::vector<std::string> calls;
    void LevelOnTapeCreated(Tape*) override { calls.push_back("created"); }
    void LevelOnTapeCanceled(Tape*) override { calls.push_back("canceled"); }
    void LevelOnTapeThrown(Tape*) override { calls.push_back("thrown"); }
};

TEST_F(GunTest, ExtensionHearsTheLevelsStripsUntilItIsDestroyed) {
    AddLevel();
    auto* ext = Spawn<CountingExtension>(app, "Extension", [](CountingExtension&) {});
    lc->OnTapeCreated.Raise(nullptr);
    lc->OnTapeThrown.Raise(nullptr);
    lc->OnTapeCanceled.Raise(nullptr);
    EXPECT_EQ(ext->calls, (std::vector<std::string>{"created", "thrown", "canceled"}));
    engine::Destroy(ext->GetSceneObject());
    Frames(1);
    lc->OnTapeCreated.Raise(nullptr);  // would touch a freed extension
}

}  // namespace

namespace {

// Each gun item's model loads clean and has a wheel to turn and a roll to skin.
TEST_F(GunTest, EveryGunItemModelHasItsWheelAndRoll) {
    for (const char* path : {"items/GunStandard.json", "items/GunVolt.json", "items/GunWide.json"}) {
        SCOPED_TRACE(path);
        // Opened before the load and anew for each path, so it catches loading messages and ties
        // them to the right item.
        engine::LogCapture log;
        auto item = engine::Assets::Load<Models::ItemModel>(path);
        ASSERT_TRUE(item && item->GunPrefab);
        engine::SceneObject* o = engine::Instantiate(item->GunPrefab);
        ASSERT_TRUE(o);
        auto* gun = o->GetComponent<Gun::TapeGun>();
        ASSERT_TRUE(gun);
        EXPECT_TRUE(gun->TapeWheel);
        EXPECT_TRUE(gun->Skinable);
        EXPECT_GT(gun->RotationSpeed, 0.0f);
        for (const auto& line : log.Lines()) EXPECT_LT(int(line.level), int(engine::LogLevel::Warning)) << line.text;
        engine::Destroy(o);
        Frames(1);
    }
}

}  // namespace

namespace {

// The player as levels place him takes the selected gun from the shop in place of his stand-in,
// and the level then shoots that gun's tape.
TEST_F(GunTest, PlayerTemplateHoldsTheSelectedGunAndTheLevelShootsItsTape) {
    // SetUp gives the gun no tape of its own; without this line the last check would have nothing
    // to tell apart from the level's default.
    standard->TapePrefab = engine::Assets::Load<engine::Template>("items/guns/GunStandardTape.json");
    ASSERT_TRUE(standard->TapePrefab);
    AddPath({{0, -1, 2}, {0, -1, 60}});
    // The level starts out with the common tape template, and the selected gun's tape must replace
    // it. Here the level is spawned before the player, the reverse of AddLevel.
    lc = Spawn<LevelController>(app, "LevelController", [](LevelController& c) {
        c.TapePrefab = engine::Assets::Load<engine::Template>("templates/tape/Tape.json");
    });
    engine::SceneObject* hero = engine::Instantiate(std::string("templates/player/Player.json"));
    ASSERT_TRUE(hero);
    player = hero->GetComponent<Player>();
    Frames(2);
    Gun::TapeGun* gun = Held();
    ASSERT_TRUE(gun);
    engine::Transform* container = hero->GetTransform().FindDeep("GunContainer");
    ASSERT_TRUE(container);
    EXPECT_EQ(gun->GetTransform().Parent(), container);
    EXPECT_EQ(container->ChildCount(), 1u) << "the stand-in is gone";
    EXPECT_TRUE(gun->GetSceneObject()->ActiveInHierarchy());
    EXPECT_EQ(lc->TapePrefab, standard->TapePrefab);
}

}  // namespace
