// The one place that changes the inventory. Answers which gun and tape skin are in use, what the
// level-progress unlock is working towards, what a random tape costs and whether anything new can
// be had; performs every purchase, unlock, offer mark and selection and saves what it changed at
// once. Screens, gun pick-ups, the gun and the gun picker find it by type.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/controllers/GameController.h"
#include "core/models/GameModel.h"
#include "core/models/GlobalsModel.h"
#include "economy/controllers/HyperController.h"
#include "economy/models/InventoryModel.h"
#include "economy/models/ItemModel.h"
#include "engine/core/Object.h"

namespace Controllers {

class ShopController : public HyperController {
public:
    using Item = std::shared_ptr<Models::ItemModel>;

    // ---- authored ----
    std::shared_ptr<Models::InventoryModel> Model;

    // ---- found when created (from the game controller, unless already set) ----
    engine::Ref<GameController> gameController;
    std::shared_ptr<Models::GameModel> gameModel;
    std::shared_ptr<Models::GlobalsModel> globals;  // the economy constants

    void Awake() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    // ---- queries ----
    Item GetDefaultGun() const;
    Item GetDefaultTape() const;
    // The stored choice when it names an owned item of the right type, else the default.
    Item GetSelectedGun() const;
    Item GetSelectedTape() const;
    // The items of a type sorted by Order (stable).
    std::vector<Item> Select(Models::ItemType type) const;
    // The level-progress unlock target: the locked unlockable item with the lowest UnlockOrder.
    Item GetCurrentUnlockableItem(Models::ItemType type) const;
    // Whether this win completes the current target; false when there is none.
    bool WillItemUnlocked(Models::ItemType type) const;
    int32_t GetTapeUnlockPrice(bool isDiscount) const;
    bool CanUnlockRandomTape(int32_t discountPercentage = 0) const;
    bool CanUnlockAnyGun() const;
    bool HasUnlockableTapes() const;
    bool HasNewItems(int32_t discount) const;
    Item GetLastUnlockedItemToShow(Models::ItemType type) const;
    Item GetBestRewardSkin() const;

    // ---- changes ----
    void SaveSelectedItem(const Item& item);
    void UnlockItem(const Item& item);
    void PurchaseItem(const Item& item, bool notifyNewItem = true);
    void PurchaseItemForSingleLevel(const Item& item);
    void ClearSingleLevelPurchasedItem();
    void IncreaseUnlockProgress(Models::ItemType type);
    void SuggestUnlock(const Item& item);
    Item UnlockRandomTape(bool isDiscount);
    void ClearNewItems();
    void UnlockEverything();

    static constexpr const char* kBestRewardSkinId = "cf921179-bf37-4287-95b8-2e73e139dd8f";

    Models::InventoryModel& Inventory() const { return *Model; }
    Models::GameModel& Game() const;
    const Models::GlobalsModel& Globals() const;

private:
    Item FirstDefault(Models::ItemType type) const;
    int32_t OwnedTapeCount() const;
    int32_t BasePrice() const;
    bool HasRandomTapeCandidate() const;
    void SaveItem(const Models::ItemModel& item) const;
    void SaveInventory() const;
};

}  // namespace Controllers
