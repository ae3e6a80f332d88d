/*
 * Applies the shop's rules to the items of one inventory model. Awake has to run first: it finds
 * the game's models, puts substitutes in place of missing ones and loads the saved state. The
 * queries work their answers out from the item list on each call, so they follow a change
 * immediately. The changes write the fields and then save, and because items and inventory are
 * saved separately, a purchase writes both.
 */
#include "economy/controllers/ShopController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/kernel/SaveMeEx.h"
#include "core/utils/ListEx.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace Controllers {

// Initializers within one source file run from top to bottom, so HyperController is registered
// before ShopController names it as its base.
static engine::TypeBuilder<HyperController> hyperReg_ = engine::TypeBuilder<HyperController>("HyperController").Base<engine::Component>();
static engine::TypeBuilder<ShopController> reg_ =
    engine::TypeBuilder<ShopController>("ShopController").Base<HyperController>().Field("Model", &ShopController::Model);

using Models::ItemType;
using Item = ShopController::Item;

namespace {
// Prices are multiplied in 64 bits and clamped here, so an overflow ends at the limit instead of
// wrapping: 3000000000 becomes 2147483647.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

// Links that are already set are kept; only empty ones are filled from the game controller. A
// missing inventory or constants model is replaced by a default one, so later calls can use the
// pointers without checking them.
void ShopController::Awake() {
    if (engine::App* app = engine::App::Current(); app && !gameController) gameController = app->FindObjectOfType<GameController>();
    if (gameController) {
        if (!gameModel) gameModel = gameController->GameModelAsset();
        if (!globals) globals = gameController->globals;
    }
    if (!gameModel) engine::Log::Error("{0}: ShopController found no game model; coins are not shared with the game", GetName());
    if (!globals) globals = std::make_shared<Models::GlobalsModel>();
    if (!Model) {
        engine::Log::Error("{0}: ShopController has no Model; the shop is empty", GetName());
        Model = std::make_shared<Models::InventoryModel>();
        Model->SetName("InventoryModel");
    }
    // The selected Ids come from the inventory's save and the ownership from the items' saves.
    // GetSelectedGun and GetSelectedTape need both, so both are loaded before anything asks.
    Kernel::SaveMeEx::LoadMe(*Model);
    for (const Item& item : Model->Items) Kernel::SaveMeEx::LoadMe(*item);
    // A missing default is only reported. GetSelectedGun and GetSelectedTape can then return null,
    // which callers must expect.
    if (!GetDefaultGun()) engine::Log::Error("{0}: no item is the default gun", Model->AssetPath().empty() ? Model->GetName() : Model->AssetPath());
    if (!GetDefaultTape()) engine::Log::Error("{0}: no item is the default tape skin", Model->AssetPath().empty() ? Model->GetName() : Model->AssetPath());
}

Models::GameModel& ShopController::Game() const {
    if (gameModel) return *gameModel;
    if (gameController && gameController->GameModelAsset()) return gameController->GameModel();
    static Models::GameModel detached;
    return detached;
}

const Models::GlobalsModel& ShopController::Globals() const {
    if (globals) return *globals;
    static const Models::GlobalsModel defaults;
    return defaults;
}

void ShopController::SaveItem(const Models::ItemModel& item) const { Kernel::SaveMeEx::SaveMe(item); }
void ShopController::SaveInventory() const { Kernel::SaveMeEx::SaveMe(*Model); }

// ---- queries ----

Item ShopController::FirstDefault(ItemType type) const {
    // If several items of a type are marked as default, the first in list order wins.
    for (const Item& item : Model->Items)
        if (item->IsDefault && item->Type == type) return item;
    return nullptr;
}
Item ShopController::GetDefaultGun() const { return FirstDefault(ItemType::Gun); }
Item ShopController::GetDefaultTape() const { return FirstDefault(ItemType::Tape); }

// A stored id may name an item whose own save file was lost or a tape where a gun belongs (hand-
// edited files); the gun picker would then hold something the player does not own or cannot hold.
Item ShopController::GetSelectedGun() const {
    Item s = Model->SelectedGun();
    return s && s->Type == ItemType::Gun && s->IsPurchased ? s : GetDefaultGun();
}
Item ShopController::GetSelectedTape() const {
    Item s = Model->SelectedTape();
    return s && s->Type == ItemType::Tape && s->IsPurchased ? s : GetDefaultTape();
}

// The vector is new but its pointers are shared with the inventory, so changing an item through
// the result changes the real one.
std::vector<Item> ShopController::Select(ItemType type) const {
    std::vector<Item> out;
    for (const Item& item : Model->Items)
        if (item->Type == type) out.push_back(item);
    std::stable_sort(out.begin(), out.end(), [](const Item& a, const Item& b) { return a->Order < b->Order; });
    return out;
}

// Default items count as unlocked and are therefore never a target. The strict comparison keeps
// the earlier item on a tie: with UnlockOrder 3, 1, 1 the second item is chosen. Null means
// nothing is left to earn.
Item ShopController::GetCurrentUnlockableItem(ItemType type) const {
    Item best;
    for (const Item& item : Model->Items)
        if (item->Type == type && item->Unlockable && !item->IsUnlocked() && (!best || item->UnlockOrder < best->UnlockOrder)) best = item;
    return best;
}

// Uses the same sum as IncreaseUnlockProgress without storing it: 60 plus 40 gives true, 60 plus
// 30 gives false. Ask before the increase, because afterwards the target may already be the next
// item.
bool ShopController::WillItemUnlocked(ItemType type) const {
    Item target = GetCurrentUnlockableItem(type);
    if (!target) return false;
    return std::clamp<int64_t>(int64_t(target->UnlockProgress) + target->UnlockAmount, 0, 100) >= 100;
}

int32_t ShopController::OwnedTapeCount() const {
    int32_t n = 0;
    for (const Item& item : Model->Items)
        if (item->Type == ItemType::Tape && item->IsPurchased) ++n;
    return n;
}

// The price rises with each owned tape: at a TapeUnlockPrice of 500, three owned tapes make the
// next one cost 1500. With no tape owned it is zero.
int32_t ShopController::BasePrice() const { return Saturate(int64_t(OwnedTapeCount()) * Globals().TapeUnlockPrice); }

int32_t ShopController::GetTapeUnlockPrice(bool isDiscount) const {
    int32_t base = BasePrice();
    if (!isDiscount) return base;
    float scaled = static_cast<float>(Saturate(int64_t(base) * Globals().TapeUnlockRewardedDiscount)) * 0.01f;
    return Saturate(static_cast<int64_t>(std::nearbyint(scaled)));  // halves to even
}

bool ShopController::HasRandomTapeCandidate() const {
    for (const Item& item : Model->Items)
        if (item->Type == ItemType::Tape && !item->IsPurchased && !item->IsDefault) return true;
    return false;
}

bool ShopController::CanUnlockRandomTape(int32_t discountPercentage) const {
    // Without this check an empty selection of tapes would still count as affordable whenever the
    // money suffices.
    if (!HasRandomTapeCandidate()) return false;
    int32_t base = BasePrice();
    if (discountPercentage <= 0) return Game().Money >= base;
    float x = (1.0f + static_cast<float>(discountPercentage) * -0.01f) * static_cast<float>(base);
    return Game().Money >= static_cast<int64_t>(std::trunc(x));
}

// Looks for guns that are earned but not yet owned; progress alone does not make a gun the
// player's.
bool ShopController::CanUnlockAnyGun() const {
    for (const Item& item : Model->Items)
        if (item->Type == ItemType::Gun && item->IsUnlocked() && !item->IsPurchased) return true;
    return false;
}

bool ShopController::HasUnlockableTapes() const {
    for (const Item& item : Model->Items)
        if (item->Type == ItemType::Tape && !item->IsPurchased) return true;
    return false;
}

bool ShopController::HasNewItems(int32_t discount) const {
    bool tape = CanUnlockRandomTape(discount);
    bool gun = CanUnlockAnyGun();
    return tape || gun;
}

// Returns the first match in list order. An item drops out once SuggestUnlock has marked it or it
// has been purchased, so the same offer is not repeated.
Item ShopController::GetLastUnlockedItemToShow(ItemType type) const {
    for (const Item& item : Model->Items)
        if (item->Type == type && item->IsUnlocked() && !item->UnlockSuggested && !item->IsPurchased) return item;
    return nullptr;
}

Item ShopController::GetBestRewardSkin() const { return Model->FindById(kBestRewardSkinId); }

// ---- changes ----

void ShopController::SaveSelectedItem(const Item& item) {
    // Items that are not owned are ignored silently, so callers must set IsPurchased before they
    // select.
    if (!item || !item->IsPurchased) return;
    Model->SaveSelectItem(item);
    SaveInventory();
}

// Fills the progress but leaves IsPurchased alone, so the item can still be offered by
// GetLastUnlockedItemToShow.
void ShopController::UnlockItem(const Item& item) {
    if (!item) return;
    item->UnlockProgress = 100;
    SaveItem(*item);
}

void ShopController::PurchaseItem(const Item& item, bool notifyNewItem) {
    if (!item) return;
    // Ownership must be set before SaveSelectedItem below, which would otherwise skip the item.
    // The full progress and the offer mark take it out of the unlock sequence and the offers.
    item->IsPurchased = true;
    item->UnlockProgress = 100;
    item->UnlockSuggested = true;
    SaveItem(*item);
    SaveSelectedItem(item);
    if (notifyNewItem) {
        Model->HasNewItems = true;
        SaveInventory();
    }
}

void ShopController::PurchaseItemForSingleLevel(const Item& item) {
    if (!item) return;
    // A second single-level gun before the restore keeps the gun the player really chose; taking
    // the current one would make the first single-level gun stick.
    if (!Model->LastSelectedGunId) {
        // With no stored choice the player was using the default gun, so its Id is recorded as the
        // one to return to.
        if (Model->SelectedGunId) Model->LastSelectedGunId = Model->SelectedGunId;
        else if (Item def = GetDefaultGun()) Model->LastSelectedGunId = def->Id;
    }
    Model->HasNewItems = true;
    // The gun to return to is saved before the selection moves to the single-level gun, so the way
    // back is already stored when the choice changes.
    SaveInventory();
    item->IsPurchased = true;
    item->IsSingleLevel = true;
    item->UnlockSuggested = true;
    item->UnlockProgress = 100;
    SaveItem(*item);
    SaveSelectedItem(item);
}

void ShopController::ClearSingleLevelPurchasedItem() {
    if (!Model->LastSelectedGunId) return;
    Item previous = Model->FindById(*Model->LastSelectedGunId);
    if (!previous) {
        // The gun to go back to is no longer in the shop; without this the single-level gun would
        // stay selected for good.
        engine::Log::Error("{0}: LastSelectedGunId: no item has the Id \"{1}\"; going back to the default gun",
                           Kernel::SaveMeEx::GetSavePath(*Model), *Model->LastSelectedGunId);
        previous = GetDefaultGun();
    }
    // Cleared only now because the lookup and the error message above still read the Id. Once it
    // is empty, the next single-level gun can record a new one.
    Model->LastSelectedGunId.reset();
    // With neither the previous gun nor a default found, the selection stays as it is, but the
    // cleared Id is still saved.
    if (previous) Model->SaveSelectItem(previous);
    SaveInventory();
}

void ShopController::IncreaseUnlockProgress(ItemType type) {
    Item target = GetCurrentUnlockableItem(type);
    if (!target) {
        engine::Log::Debug("============== ShopController IncreaseUnlockProgress: no {0} left to unlock", Models::ItemTypeName(type));
        return;
    }
    // Points beyond 100 are dropped, not carried over: 90 plus 25 gives 100, and the next call
    // works on the next target from its own progress.
    target->UnlockProgress = static_cast<int32_t>(std::clamp<int64_t>(int64_t(target->UnlockProgress) + target->UnlockAmount, 0, 100));
    SaveItem(*target);
}

void ShopController::SuggestUnlock(const Item& item) {
    if (!item) return;
    item->UnlockSuggested = true;
    SaveItem(*item);
}

Item ShopController::UnlockRandomTape(bool isDiscount) {
    // A successful check also guarantees that the candidate list below is not empty, so there is
    // an element to draw.
    if (!CanUnlockRandomTape(isDiscount ? Globals().TapeUnlockRewardedDiscount : 0)) return nullptr;
    // The price has to be read before the purchase, which raises the owned count: at 500 per tape
    // and three owned it is 1500 now but 2000 afterwards.
    int32_t price = GetTapeUnlockPrice(isDiscount);
    std::vector<Item> candidates;
    for (const Item& item : Model->Items)
        if (item->Type == ItemType::Tape && !item->IsPurchased) candidates.push_back(item);
    Item chosen = Utils::ListEx::RandomElement(candidates);
    // The drawn tape also becomes the selected one, while the new-items flag stays untouched.
    PurchaseItem(chosen, false);
    SaveItem(*chosen);
    Game().RemoveMoney(price);
    return chosen;
}

void ShopController::ClearNewItems() {
    Model->HasNewItems = false;
    SaveInventory();
}

void ShopController::UnlockEverything() {
    // The loop runs over a copy, so it stays valid even if a listener to the selection event
    // changes Items. Each purchase also selects its item, which leaves the last gun and the last
    // tape in list order selected.
    for (const Item& item : std::vector<Item>(Model->Items)) {
        item->UnlockProgress = 100;
        item->UnlockSuggested = true;
        SaveItem(*item);
        PurchaseItem(item, true);
    }
}

}  // namespace Controllers
