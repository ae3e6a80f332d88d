/*
 * Drives a shop controller over an inventory of two guns and four tapes, from the first start
 * through prices, selection, unlock progress and guns lent for one level to a restart from save
 * files. StandardItems fills the fixture's gun and tape members, so a test calls it first, adjusts
 * item fields, and then hands the list to MakeShop. After that it acts through the shop and checks
 * the result in the inventory, the game's Money, the raised events or the files in the data
 * folder.
 */
#include <gtest/gtest.h>

#include "core/kernel/SaveMeEx.h"
#include "engine/core/Log.h"
#include "economy/controllers/ShopController.h"
#include "tests/src/economy/EconomyFixture.h"

using namespace economytest;
using Models::ItemType;

TEST_F(ShopTest, FirstStartOwnsOnlyTheDefaultsAndUsesThem) {
    auto* shop = MakeShop(StandardItems());
    EXPECT_TRUE(gun0->IsPurchased && gun0->IsUnlocked());
    EXPECT_TRUE(tape0->IsPurchased && tape0->IsUnlocked());
    // Checks the four other standard items, so together with the two defaults above the whole list
    // is covered.
    for (const Item& i : {gun1, tape1, tape2, tape3}) EXPECT_FALSE(i->IsPurchased || i->IsUnlocked()) << i->GetName();
    EXPECT_EQ(shop->GetSelectedGun(), gun0);
    EXPECT_EQ(shop->GetSelectedTape(), tape0);
}

TEST_F(ShopTest, RandomTapePriceGrowsWithEveryTapeOwned) {
    auto* shop = MakeShop(StandardItems());
    // The price is the base of 500 times the number of tapes owned, and passing true halves it.
    // One owned tape gives 500 and 250; after the purchase two are owned, which gives 1000 and
    // 500.
    EXPECT_EQ(shop->GetTapeUnlockPrice(false), 500);
    EXPECT_EQ(shop->GetTapeUnlockPrice(true), 250);
    game->Money = 5000;
    Item bought = shop->UnlockRandomTape(false);
    ASSERT_TRUE(bought);
    EXPECT_NE(bought, tape0);
    EXPECT_EQ(game->Money, 4500);
    EXPECT_EQ(shop->GetTapeUnlockPrice(false), 1000);
    EXPECT_EQ(shop->GetTapeUnlockPrice(true), 500);
}

TEST_F(ShopTest, RandomTapeBoughtIsOwnedSelectedAndRaisesNoBadge) {
    auto* shop = MakeShop(StandardItems());
    game->Money = 500;
    std::vector<Item> selected;
    // The handler writes to selected by reference, so the vector is declared first and outlives
    // the connection. Comparing the whole vector below also proves that the purchase raises the
    // event exactly once.
    engine::ScopedConnection c = inventory->ItemSelectedEvent.Subscribe([&](Item i) { selected.push_back(i); });
    Item bought = shop->UnlockRandomTape(false);
    ASSERT_TRUE(bought);
    EXPECT_TRUE(bought->IsPurchased && bought->UnlockSuggested);
    EXPECT_EQ(bought->UnlockProgress, 100);
    EXPECT_EQ(shop->GetSelectedTape(), bought);
    EXPECT_EQ(selected, std::vector<Item>{bought});
    // This is where a random purchase differs from PurchaseItem, which does set HasNewItems.
    EXPECT_FALSE(inventory->HasNewItems);
    EXPECT_EQ(game->Money, 0);
}

TEST_F(ShopTest, With499CoinsOnlyTheVideoPriceIsAffordable) {
    auto* shop = MakeShop(StandardItems());
    game->Money = 499;
    // The argument is the percentage taken off: 0 asks about the full 500, 50 about the video
    // price of 250. A refused purchase leaves the balance alone, so 499 - 250 = 249 remains at the
    // end.
    EXPECT_FALSE(shop->CanUnlockRandomTape(0));
    EXPECT_FALSE(shop->UnlockRandomTape(false));
    EXPECT_EQ(game->Money, 499);
    EXPECT_TRUE(shop->CanUnlockRandomTape(50));
    ASSERT_TRUE(shop->UnlockRandomTape(true));
    EXPECT_EQ(game->Money, 249);
}

TEST_F(ShopTest, VideoPriceRoundsHalvesToEven) {
    // 1 tape owned: base 5 coins; 5 x 50 % = 2.5 -> 2; with two owned: 10 x 50 % = 5; 15 x 50 % = 7.5 -> 8.
    globals->TapeUnlockPrice = 5;
    auto* shop = MakeShop(StandardItems());
    // Both half cases are needed. Cutting off the fraction would also turn 2.5 into 2, and
    // rounding halves up would also turn 7.5 into 8, but neither rule gives both results.
    EXPECT_EQ(shop->GetTapeUnlockPrice(true), 2);
    shop->PurchaseItem(tape1);
    EXPECT_EQ(shop->GetTapeUnlockPrice(true), 5);
    shop->PurchaseItem(tape2);
    EXPECT_EQ(shop->GetTapeUnlockPrice(true), 8);
}

TEST_F(ShopTest, AllTapesOwnedLeavesNoCandidateWhateverTheBalance) {
    auto* shop = MakeShop(StandardItems());
    // With the default tape0 already owned, these three purchases complete the set, so the
    // refusals below cannot be blamed on the balance.
    for (const Item& t : {tape1, tape2, tape3}) shop->PurchaseItem(t);
    game->Money = 1000000;
    EXPECT_FALSE(shop->CanUnlockRandomTape(0));
    EXPECT_FALSE(shop->CanUnlockRandomTape(50));
    EXPECT_FALSE(shop->HasUnlockableTapes());
    EXPECT_FALSE(shop->UnlockRandomTape(true));
    EXPECT_EQ(game->Money, 1000000);
}

TEST_F(ShopTest, SelectingAnUnownedItemChangesNothing) {
    auto* shop = MakeShop(StandardItems());
    int raised = 0;
    engine::ScopedConnection c = inventory->ItemSelectedEvent.Subscribe([&](Item) { ++raised; });
    shop->SaveSelectedItem(gun1);
    shop->SaveSelectedItem(tape1);
    EXPECT_EQ(raised, 0);
    // No id is stored and no save file is written, so the gun0 found at the end comes from the
    // fallback to the default and not from a stored choice.
    EXPECT_FALSE(inventory->SelectedGunId);
    EXPECT_FALSE(inventory->SelectedTapeId);
    EXPECT_FALSE(data.Exists("InventoryModel.save"));
    EXPECT_EQ(shop->GetSelectedGun(), gun0);
}

TEST_F(ShopTest, SelectingAGunLeavesTheTapeAndTheReverse) {
    auto* shop = MakeShop(StandardItems());
    shop->PurchaseItem(gun1);
    shop->PurchaseItem(tape2);
    int raised = 0;
    // Subscribed after the two purchases, because PurchaseItem selects the item as well. The count
    // of 3 therefore belongs to the three SaveSelectedItem calls alone.
    engine::ScopedConnection c = inventory->ItemSelectedEvent.Subscribe([&](Item) { ++raised; });
    shop->SaveSelectedItem(gun0);
    EXPECT_EQ(inventory->SelectedGunId, gun0->Id);
    EXPECT_EQ(inventory->SelectedTapeId, tape2->Id);
    shop->SaveSelectedItem(tape0);
    EXPECT_EQ(inventory->SelectedGunId, gun0->Id);
    EXPECT_EQ(inventory->SelectedTapeId, tape0->Id);
    shop->SaveSelectedItem(tape0);  // again: still raised
    EXPECT_EQ(raised, 3);
}

TEST_F(ShopTest, ProgressStopsAt100AndTheNextItemBecomesTheTarget) {
    auto items = StandardItems();
    gun1->Unlockable = true;
    gun1->UnlockOrder = 2;
    gun1->UnlockAmount = 25;
    auto gun2 = MakeItem("Gun2", ItemType::Gun);
    gun2->Unlockable = true;
    gun2->UnlockOrder = 1;  // earlier in the sequence although later in the list
    gun2->UnlockAmount = 25;
    items.push_back(gun2);
    auto* shop = MakeShop(items);

    EXPECT_EQ(shop->GetCurrentUnlockableItem(ItemType::Gun), gun2);
    // One step adds UnlockAmount: 90 + 25 would be 115, so the result is held at 100.
    // WillItemUnlocked answers for that coming step without changing the progress.
    gun2->UnlockProgress = 90;
    EXPECT_TRUE(shop->WillItemUnlocked(ItemType::Gun));
    shop->IncreaseUnlockProgress(ItemType::Gun);
    EXPECT_EQ(gun2->UnlockProgress, 100);
    EXPECT_TRUE(gun2->IsUnlocked());
    EXPECT_FALSE(gun2->IsPurchased);
    EXPECT_TRUE(shop->CanUnlockAnyGun());

    // gun2 is at 100 and no longer a target, so gun1 with order 2 follows. Its first step leads
    // from 0 to 25, hence no unlock yet; four steps of 25 reach 100 exactly.
    EXPECT_EQ(shop->GetCurrentUnlockableItem(ItemType::Gun), gun1);
    EXPECT_FALSE(shop->WillItemUnlocked(ItemType::Gun));
    for (int i = 0; i < 4; ++i) shop->IncreaseUnlockProgress(ItemType::Gun);
    EXPECT_EQ(gun1->UnlockProgress, 100);
    EXPECT_FALSE(shop->GetCurrentUnlockableItem(ItemType::Gun));
    EXPECT_FALSE(shop->WillItemUnlocked(ItemType::Gun));
    shop->IncreaseUnlockProgress(ItemType::Gun);  // no target: nothing to change, no crash
    EXPECT_EQ(gun1->UnlockProgress, 100);

    // Saved at once.
    EXPECT_NE(data.Read("Gun2.save").find("\"UnlockProgress\":100"), std::string::npos);
}

TEST_F(ShopTest, AnUnlockedItemIsOfferedOnceAndABoughtOneNever) {
    auto* shop = MakeShop(StandardItems());
    shop->UnlockItem(gun1);
    EXPECT_EQ(shop->GetLastUnlockedItemToShow(ItemType::Gun), gun1);
    shop->SuggestUnlock(gun1);
    EXPECT_FALSE(shop->GetLastUnlockedItemToShow(ItemType::Gun));
    // The tape is never passed to SuggestUnlock, so it is the purchase by itself that ends the
    // offer.
    shop->UnlockItem(tape1);
    shop->PurchaseItem(tape1);
    EXPECT_FALSE(shop->GetLastUnlockedItemToShow(ItemType::Tape));
}

TEST_F(ShopTest, PurchaseSelectsAndRaisesTheBadgeUntilTheShopOpens) {
    auto* shop = MakeShop(StandardItems());
    shop->PurchaseItem(gun1);
    EXPECT_EQ(shop->GetSelectedGun(), gun1);
    EXPECT_TRUE(inventory->HasNewItems);
    shop->ClearNewItems();
    EXPECT_FALSE(inventory->HasNewItems);
    EXPECT_NE(data.Read("InventoryModel.save").find("\"HasNewItems\":false"), std::string::npos);
}

TEST_F(ShopTest, HasNewItemsWhenATapeIsAffordableOrAGunIsWaiting) {
    auto* shop = MakeShop(StandardItems());
    EXPECT_FALSE(shop->HasNewItems(0));
    // Half of 500, so it pays for a tape at 50 percent off but not at full price.
    game->Money = 250;
    EXPECT_FALSE(shop->HasNewItems(0));
    EXPECT_TRUE(shop->HasNewItems(50));
    // Back to no money, so the gun that is unlocked but not bought is the sole reason for the last
    // result.
    game->Money = 0;
    shop->UnlockItem(gun1);
    EXPECT_TRUE(shop->HasNewItems(0));
}

TEST_F(ShopTest, UnlockEverythingOwnsAllAndLeavesTheLastGunAndTapeSelected) {
    auto* shop = MakeShop(StandardItems());  // list: gun0, tape0, gun1, tape1, tape2, tape3
    int raised = 0;
    engine::ScopedConnection c = inventory->ItemSelectedEvent.Subscribe([&](Item) { ++raised; });
    shop->UnlockEverything();
    for (const Item& i : inventory->Items) EXPECT_TRUE(i->IsPurchased && i->UnlockSuggested && i->UnlockProgress == 100) << i->GetName();
    // One event per item. Each purchase replaces the selection of its own kind, so the last gun
    // and the last tape in the list stay selected.
    EXPECT_EQ(raised, 6);
    EXPECT_EQ(shop->GetSelectedGun(), gun1);
    EXPECT_EQ(shop->GetSelectedTape(), tape3);
    EXPECT_TRUE(inventory->HasNewItems);
}

TEST_F(ShopTest, SingleLevelGunIsReplacedByTheEarlierGunAtTheStartMenu) {
    auto items = StandardItems();
    auto gun2 = MakeItem("Gun2", ItemType::Gun);
    auto gun3 = MakeItem("Gun3", ItemType::Gun);
    items.push_back(gun2);
    items.push_back(gun3);
    auto* shop = MakeShop(items);

    // Nothing chosen yet: the default gun is what comes back.
    shop->PurchaseItemForSingleLevel(gun2);
    EXPECT_EQ(shop->GetSelectedGun(), gun2);
    EXPECT_TRUE(gun2->IsSingleLevel && gun2->IsPurchased);
    // No gun had been stored as selected, so the id remembered here is that of the default in use.
    EXPECT_EQ(inventory->LastSelectedGunId, gun0->Id);
    std::vector<Item> selected;
    engine::ScopedConnection c = inventory->ItemSelectedEvent.Subscribe([&](Item i) { selected.push_back(i); });
    shop->ClearSingleLevelPurchasedItem();
    EXPECT_EQ(shop->GetSelectedGun(), gun0);
    EXPECT_EQ(selected, std::vector<Item>{gun0});
    EXPECT_FALSE(inventory->LastSelectedGunId);
    EXPECT_TRUE(gun2->IsPurchased);  // stays owned
    shop->ClearSingleLevelPurchasedItem();  // nothing pending: nothing happens
    EXPECT_EQ(selected.size(), 1u);

    // Two single-level guns in one level: the player's own choice still comes back.
    shop->PurchaseItem(gun1);
    shop->PurchaseItemForSingleLevel(gun2);
    // gun2 is selected at this point, yet it must not replace gun1 as the gun to return to.
    // LastSelectedGunId therefore keeps its first value until it is cleared.
    shop->PurchaseItemForSingleLevel(gun3);
    shop->ClearSingleLevelPurchasedItem();
    EXPECT_EQ(shop->GetSelectedGun(), gun1);

    // Restored across a restart from the save file.
    shop->PurchaseItemForSingleLevel(gun3);
    auto reloaded = std::make_shared<Models::InventoryModel>();
    // The name decides which save file is read, so it has to match that of the first inventory.
    // The item objects are the same ones; the selection and the gun to return to come from the
    // file.
    reloaded->SetName("InventoryModel");
    reloaded->SetItems(inventory->Items);
    auto* again = MakeShopOver(reloaded);
    EXPECT_EQ(again->GetSelectedGun(), gun3);
    again->ClearSingleLevelPurchasedItem();
    EXPECT_EQ(again->GetSelectedGun(), gun1);
}

TEST_F(ShopTest, RestoreTargetThatLeftTheShopFallsBackToTheDefaultGun) {
    auto* shop = MakeShop(StandardItems());
    shop->PurchaseItemForSingleLevel(gun1);
    // Stands for a gun that was removed between two runs. The failed lookup is logged with its id,
    // and the remembered id is cleared all the same, so it is not tried again.
    inventory->LastSelectedGunId = "id-removed-gun";
    engine::LogCapture log;
    shop->ClearSingleLevelPurchasedItem();
    EXPECT_EQ(shop->GetSelectedGun(), gun0);
    EXPECT_FALSE(inventory->LastSelectedGunId);
    EXPECT_TRUE(log.Contains("id-removed-gun", engine::LogLevel::Error));
}

TEST_F(ShopTest, SelectListsByOrderKeepingListOrderForTies) {
    auto items = StandardItems();
    tape0->Order = 2;
    tape1->Order = 1;
    tape2->Order = 2;
    tape3->Order = 0;
    auto* shop = MakeShop(items);
    // Orders 0 and 1 put tape3 and tape1 first. tape0 and tape2 both have 2 and keep their places
    // in the list, so the sort has to be stable.
    EXPECT_EQ(shop->Select(ItemType::Tape), (std::vector<Item>{tape3, tape1, tape0, tape2}));
    EXPECT_EQ(shop->Select(ItemType::Gun), (std::vector<Item>{gun0, gun1}));
}

TEST_F(ShopTest, OwnershipAndChoiceSurviveARestartItemByItem) {
    auto* shop = MakeShop(StandardItems());
    shop->PurchaseItem(tape2);
    shop->PurchaseItem(gun1);
    shop->UnlockItem(tape3);
    std::filesystem::remove(std::filesystem::path(data.Path()) / "Tape3.save");  // one item's file lost

    // This call also refills the fixture's members, so tape2, gun1 and tape3 below mean the new
    // objects, whose state can come only from the save files.
    auto fresh = StandardItems();  // new objects with the same names and ids
    auto reloaded = std::make_shared<Models::InventoryModel>();
    reloaded->SetName("InventoryModel");
    reloaded->SetItems(fresh);
    auto* again = MakeShopOver(reloaded);
    EXPECT_EQ(again->GetSelectedTape(), tape2);
    EXPECT_EQ(again->GetSelectedGun(), gun1);
    EXPECT_TRUE(tape2->IsPurchased && gun1->IsPurchased);
    EXPECT_EQ(tape3->UnlockProgress, 0);  // only the lost one is back at its start values
    EXPECT_TRUE(again->Inventory().HasNewItems);
}

TEST_F(ShopTest, AStoredChoiceThatIsNotAnOwnedItemOfItsKindFallsBackToTheDefault) {
    auto* shop = MakeShop(StandardItems());
    inventory->SelectedGunId = "id-gone";
    EXPECT_FALSE(inventory->SelectedGun());
    EXPECT_EQ(shop->GetSelectedGun(), gun0);
    inventory->SelectedGunId = tape0->Id;  // a tape where the gun belongs
    // The inventory looks up the id without regard to kind or ownership; the shop checks both
    // before it accepts the item. Code that needs a usable gun or tape has to ask the shop.
    EXPECT_EQ(inventory->SelectedGun(), tape0);
    EXPECT_EQ(shop->GetSelectedGun(), gun0);
    inventory->SelectedTapeId = tape1->Id;  // not owned
    EXPECT_EQ(shop->GetSelectedTape(), tape0);
}

TEST_F(ShopTest, BestRewardSkinIsFoundByItsId) {
    auto items = StandardItems();
    tape3->Id = Controllers::ShopController::kBestRewardSkinId;
    auto* shop = MakeShop(items);
    EXPECT_EQ(shop->GetBestRewardSkin(), tape3);
    // The list changes under an existing shop, and the skin is gone from the next answer, so the
    // shop must search the current list and not keep an earlier result.
    inventory->SetItems({gun0, tape0});
    EXPECT_FALSE(shop->GetBestRewardSkin());
}
