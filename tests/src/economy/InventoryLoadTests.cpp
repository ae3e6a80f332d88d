/*
 * Checks which items a shop ends up with when its inventory comes from JSON and save files, first
 * over small temporary folders and then over the shipped content. The fixture points the shared
 * asset loader at a temporary folder; tests write item files and a list naming them, load the
 * model and sometimes build a shop over it. Refused entries show up as error lines, so a
 * LogCapture has to exist before the load. The shipped-content tests use no fixture and put the
 * content folder back themselves.
 */
#include "WrapSourceDir.h"
#include <gtest/gtest.h>

#include <set>

#include "core/kernel/SaveMeEx.h"
#include "economy/controllers/ShopController.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "tests/src/economy/EconomyFixture.h"

using namespace economytest;
using Models::ItemType;

namespace {

// Joins the JSON text with nothing escaped. idField goes in raw after the name's closing quote, so
// it is either empty, giving an item with no Id, or starts with its own comma. type is raw too: 1
// for the guns here and 0 for the tapes.
std::string ItemFile(const std::string& name, const std::string& idField, const std::string& type, bool isDefault) {
    return std::string("{\"type\": \"ItemModel\", \"name\": \"") + name + "\"" + idField + ", \"ItemName\": \"" + name + "\", \"Type\": " + type +
           ", \"IsDefault\": " + (isDefault ? "true" : "false") + "}";
}

// The content folder is a member, so it exists before the constructor body hands out its path, and
// the destructor body switches the loader back before that member is destroyed.
class InventoryFilesTest : public ShopTest {
protected:
    InventoryFilesTest() { engine::Assets::SetContentDir(content.Path()); }
    ~InventoryFilesTest() override { engine::Assets::SetContentDir("content"); }
    TempDir content;
};

}  // namespace

TEST_F(InventoryFilesTest, ItemsWithoutAnIdOrWithATakenIdAreLeftOutAndTheRestWorks) {
    content.Write("items/GunA.json", ItemFile("GunA", ", \"Id\": \"gun-a\"", "1", true));
    content.Write("items/TapeA.json", ItemFile("TapeA", ", \"Id\": \"tape-a\"", "0", true));
    content.Write("items/TapeB.json", ItemFile("TapeB", ", \"Id\": \"tape-b\"", "0", false));
    content.Write("items/NoId.json", ItemFile("NoId", "", "0", false));
    content.Write("items/TapeCopy.json", ItemFile("TapeCopy", ", \"Id\": \"tape-b\"", "0", false));
    content.Write("items/Broken.json", "{\"type\": \"ItemModel\", \"name\": ");
    content.Write("items/InventoryModel.json",
                  R"({"type": "InventoryModel", "name": "InventoryModel",
                      "Items": ["items/GunA.json", "items/TapeA.json", "items/NoId.json", "items/TapeB.json",
                                "items/TapeCopy.json", "items/Broken.json", "items/Missing.json"]})");
    engine::LogCapture log;
    auto model = engine::Assets::Load<Models::InventoryModel>("items/InventoryModel.json");
    ASSERT_TRUE(model);
    // Seven paths are listed and three remain, in list order: GunA, TapeA, TapeB. TapeCopy loses
    // because it comes after the item that already holds its id.
    ASSERT_EQ(model->Items.size(), 3u);
    EXPECT_EQ(model->Items[2]->Id, "tape-b");

    // True when one single Error line holds all the parts. Parts spread over two lines do not
    // count, so a message has to name both the file and the cause itself.
    auto errorNaming = [&](std::initializer_list<const char*> parts) {
        for (const auto& line : log.Lines()) {
            if (line.level != engine::LogLevel::Error) continue;
            bool all = true;
            for (const char* p : parts) all = all && line.text.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    };
    EXPECT_TRUE(errorNaming({"items/NoId.json", "Id"}));
    EXPECT_TRUE(errorNaming({"items/TapeCopy.json", "items/TapeB.json", "tape-b"}));
    EXPECT_TRUE(errorNaming({"items/Broken.json"}));
    EXPECT_TRUE(errorNaming({"items/Missing.json"}));

    auto* shop = MakeShopOver(model);
    // TapeA is the default and already owned, so TapeB is the one tape left to draw and the random
    // pick has a known result.
    game->Money = 500;
    Item bought = shop->UnlockRandomTape(false);
    ASSERT_TRUE(bought);
    EXPECT_EQ(bought->Id, "tape-b");
    EXPECT_EQ(shop->GetSelectedTape(), bought);
}

TEST_F(InventoryFilesTest, TwoItemsWithOneAssetNameWouldShareASaveFileSoTheSecondIsLeftOut) {
    auto a = MakeItem("Same", ItemType::Tape);
    auto b = MakeItem("Same", ItemType::Tape);
    // A separate id leaves the shared asset name as the reason for the refusal; otherwise the pair
    // could be turned away for its id.
    b->Id = "other";
    engine::LogCapture log;
    inventory->SetItems({a, b});
    EXPECT_EQ(inventory->Items, std::vector<Item>{a});
    EXPECT_TRUE(log.Contains("share one save file", engine::LogLevel::Error));
}

TEST_F(InventoryFilesTest, SaveFilesOfItemsThatLeftTheShopAreIgnored) {
    data.Write("RetiredTape.save", R"({"IsPurchased":true,"UnlockProgress":100})");
    // Both ids match no standard item, so the selections fall back to the defaults, while
    // HasNewItems from the same file is still applied.
    data.Write("InventoryModel.save", R"({"SelectedTapeId":"id-RetiredTape","SelectedGunId":"id-RetiredGun","HasNewItems":true})");
    auto* shop = MakeShop(StandardItems());
    EXPECT_EQ(shop->GetSelectedTape(), tape0);
    EXPECT_EQ(shop->GetSelectedGun(), gun0);
    EXPECT_TRUE(inventory->HasNewItems);
    // Exactly the price with one tape owned. If the retired tape's save counted as a second owned
    // tape, the price would be 1000 and the purchase would fail.
    game->Money = 500;
    EXPECT_TRUE(shop->UnlockRandomTape(false));  // prices count only the items that exist
    EXPECT_EQ(game->Money, 0);
}

TEST_F(InventoryFilesTest, ASaveFileSetsOnlyTheSelectionNeverTheItemFiles) {
    // A save naming item files (none, an absolute path, a path out of the content folder) was
    // taken as the shop's item list, leaving it without its default gun and tape.
    for (const char* items : {R"([])", R"(["/etc/hostname"])", R"(["../../outside.json"])"}) {
        SCOPED_TRACE(items);
        auto shop = MakeShop(StandardItems());
        data.Write("InventoryModel.save", std::string(R"({"SelectedTapeId":"id-Tape1","Items":)") + items + "}");
        engine::Assets::Clear();
        Kernel::SaveMeEx::LoadMe(*inventory);
        EXPECT_EQ(inventory->Items.size(), 6u);
        // Asked of the inventory and not of the shop: the inventory resolves the stored id as it
        // stands, while the shop would fall back to tape0 because tape1 is not owned.
        EXPECT_EQ(inventory->SelectedTape(), tape1) << "the saved fields still load";
        EXPECT_EQ(shop->GetSelectedGun(), gun0);
    }
}

TEST_F(InventoryFilesTest, ItemPathsAndNamesThatWouldLeaveTheirFolderAreRefused) {
    content.Write("items/GunA.json", ItemFile("GunA", ", \"Id\": \"gun-a\"", "1", true));
    content.Write("items/Sneaky.json", ItemFile("../../Sneaky", ", \"Id\": \"sneaky\"", "0", true));
    // Four paths are listed and one gets through. The last two lead to the same existing
    // GunA.json, so they are refused for the form of the path and not because a file is missing.
    content.Write("items/InventoryModel.json",
                  R"({"type": "InventoryModel", "name": "InventoryModel",
                      "Items": ["items/GunA.json", "items/Sneaky.json", "items/../items/GunA.json", ")" + content.Path() + R"(/items/GunA.json"]})");
    engine::LogCapture log;
    auto model = engine::Assets::Load<Models::InventoryModel>("items/InventoryModel.json");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->Items.size(), 1u);
    EXPECT_EQ(model->Items[0]->Id, "gun-a");
    EXPECT_TRUE(log.Contains("\"../../Sneaky\" cannot name a save file", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("items/../items/GunA.json is not a path inside the content folder", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains(content.Path() + "/items/GunA.json is not a path inside", engine::LogLevel::Error));
    // And a model whose name leaves the folder is never written.
    Models::ItemModel stray;
    stray.SetName("../stray");
    EXPECT_FALSE(Kernel::SaveMeEx::SaveMe(stray));
    // From the data folder, ../stray would end up as stray.save one level up, so that is where the
    // test looks.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data.Path()).parent_path() / "stray.save"));
}

// The shipped item content: the shop the first game starts with.
TEST(ShippedItems, LoadCleanlyWithDistinctSkinsGunsAndTheBestRewardSkin) {
    TempDir data;
    engine::Paths::SetDataDir(data.Path());
    engine::App app;
    engine::Assets::Clear();
    engine::Assets::SetContentDir((std::filesystem::path(WRAP_SOURCE_DIR) / "content").string());
    engine::LogCapture log;
    auto model = engine::Assets::Load<Models::InventoryModel>("items/InventoryModel.json");
    ASSERT_TRUE(model);
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::LogLevel::Warning) << line.text;

    int tapes = 0, guns = 0, electric = 0, defaultTapes = 0, defaultGuns = 0;
    std::set<std::string> looks, unlockOrders;
    bool bestReward = false;
    for (const Item& item : model->Items) {
        EXPECT_FALSE(item->ItemName.empty()) << item->AssetPath();
        EXPECT_TRUE(item->Thumb) << item->AssetPath();
        bestReward = bestReward || item->Id == Controllers::ShopController::kBestRewardSkinId;
        if (item->Unlockable) {
            EXPECT_GT(item->UnlockAmount, 0) << item->AssetPath();
            // The key joins type and order, so a gun and a tape may share an order but two items
            // of one type may not: insert reports false for the second.
            EXPECT_TRUE(unlockOrders.insert(ItemTypeName(item->Type) + std::to_string(item->UnlockOrder)).second) << item->AssetPath();
        }
        if (item->Type == ItemType::Tape) {
            ++tapes;
            defaultTapes += item->IsDefault;
            ASSERT_TRUE(item->SkinMaterial && item->SkinBackMaterial && item->SkinOverlayMaterial && item->SkinGunMaterial) << item->AssetPath();
            auto tex = item->SkinMaterial->MainTexture();
            looks.insert(item->SkinMaterial->AssetPath());
            EXPECT_TRUE(tex) << item->AssetPath();
        } else {
            ++guns;
            defaultGuns += item->IsDefault;
            ASSERT_TRUE(item->GunPrefab && item->TapePrefab) << item->AssetPath();
            const auto& doc = item->TapePrefab->document;
            // dump() without arguments writes no spaces, so the search text has none after the
            // colon. A prefab counts once however often the text occurs in it.
            if (doc.dump().find("\"IsElectric\":true") != std::string::npos) ++electric;
        }
    }
    EXPECT_GE(tapes, 5);
    EXPECT_GE(guns, 3);
    EXPECT_EQ(defaultTapes, 1);
    EXPECT_EQ(defaultGuns, 1);
    EXPECT_EQ(electric, 1);
    // looks holds material paths, so two tapes sharing a skin material would leave the set smaller
    // than the tape count, such as 4 paths for 5 tapes.
    EXPECT_EQ(looks.size(), static_cast<size_t>(tapes));
    EXPECT_TRUE(bestReward);
    engine::Assets::Clear();
    engine::Assets::SetContentDir("content");
}

// The shop as the boot scene builds it: the shipped inventory, loaded with the defaults in use.
TEST(ShippedItems, BootTemplateMakesAShopOverTheShippedInventory) {
    TempDir data;
    engine::Paths::SetDataDir(data.Path());
    engine::App app;
    engine::Assets::Clear();
    engine::Assets::SetContentDir((std::filesystem::path(WRAP_SOURCE_DIR) / "content").string());
    engine::SceneObject* obj = engine::Instantiate("templates/boot/Shop.json");
    ASSERT_TRUE(obj);
    auto* shop = obj->GetComponent<Controllers::ShopController>();
    ASSERT_TRUE(shop && shop->Model);
    EXPECT_GE(shop->Model->Items.size(), 8u);
    ASSERT_TRUE(shop->GetSelectedGun() && shop->GetSelectedTape());
    // With a fresh data folder there is no saved choice, so the selection comes from the defaults,
    // and IsPurchased shows that making the shop granted them.
    EXPECT_TRUE(shop->GetSelectedGun()->IsDefault && shop->GetSelectedGun()->IsPurchased);
    EXPECT_TRUE(shop->GetSelectedTape()->IsDefault && shop->GetSelectedTape()->IsPurchased);
    EXPECT_TRUE(shop->GetBestRewardSkin());
    engine::Assets::Clear();
    engine::Assets::SetContentDir("content");
}
