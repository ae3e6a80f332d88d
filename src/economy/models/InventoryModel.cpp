/*
 * Builds the shop's item list from content paths and keeps the player's selection as Ids. The
 * registered Items property is a list of paths: LoadItemFiles loads them, SetItems filters the
 * result, and ItemFiles turns the list back into paths. A selection is looked up by Id on each
 * request, so an Id whose item has gone yields null instead of a stale pointer. Selecting changes
 * memory and raises the event; writing the save is a separate step.
 */
#include "economy/models/InventoryModel.h"

#include <filesystem>
#include <map>

#include "core/kernel/SaveMeEx.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace Models {

// Items are authored as a list of item files rather than through the asset field reader: one
// broken item file must not take the whole shop down with it.
static engine::TypeBuilder<InventoryModel> reg_ =
    engine::TypeBuilder<InventoryModel>("InventoryModel")
        .Base<Kernel::HyperModel>()
        .Property<std::vector<std::string>>(
            "Items", [](const InventoryModel& m) { return m.ItemFiles(); },
            [](InventoryModel& m, const std::vector<std::string>& paths) { m.LoadItemFiles(paths); })
        .Field("HasNewItems", &InventoryModel::HasNewItems, engine::kFieldSaved)
        .Field("LastCanUnlockRandom", &InventoryModel::LastCanUnlockRandom, engine::kFieldSaved)
        .Field("SelectedGunId", &InventoryModel::SelectedGunId, engine::kFieldSaved)
        .Field("SelectedTapeId", &InventoryModel::SelectedTapeId, engine::kFieldSaved)
        .Field("LastSelectedGunId", &InventoryModel::LastSelectedGunId, engine::kFieldSaved);

namespace {
// Gives error messages something to point at: the asset path, else the name, else a fixed text.
std::string FileOf(const ItemModel& item) {
    if (!item.AssetPath().empty()) return item.AssetPath();
    return item.GetName().empty() ? std::string("(unnamed item)") : item.GetName();
}
}  // namespace

// SetItems keeps Ids unique, but Items is public and may be filled directly, so null entries are
// skipped and the first match counts.
std::shared_ptr<ItemModel> InventoryModel::FindById(const std::string& id) const {
    for (const auto& item : Items)
        if (item && item->Id == id) return item;
    return nullptr;
}

std::shared_ptr<ItemModel> InventoryModel::SelectedGun() const { return SelectedGunId ? FindById(*SelectedGunId) : nullptr; }
std::shared_ptr<ItemModel> InventoryModel::SelectedTape() const { return SelectedTapeId ? FindById(*SelectedTapeId) : nullptr; }

void InventoryModel::SaveSelectItem(const std::shared_ptr<ItemModel>& item) {
    if (!item) return;
    // Any type other than Tape is stored as the gun, so a new item type would need its own branch
    // here.
    if (item->Type == ItemType::Tape) SelectedTapeId = item->Id;
    else SelectedGunId = item->Id;
    // Raised after the Id is stored, so a listener that asks for the selected item already gets
    // the new one.
    ItemSelectedEvent.Raise(item);
}

void InventoryModel::OnGunSelected() { Kernel::SaveMeEx::SaveMe(*this); }

std::vector<std::pair<std::string, std::string>> InventoryModel::Values(ItemType type) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& item : Items)
        if (item && item->Type == type) out.emplace_back(item->GetName(), item->Id);
    return out;
}
std::vector<std::pair<std::string, std::string>> InventoryModel::TapeValues() const { return Values(ItemType::Tape); }
std::vector<std::pair<std::string, std::string>> InventoryModel::GunValues() const { return Values(ItemType::Gun); }

// Replaces the whole list, and the earlier item wins each conflict. Only accepted items enter the
// two maps, so a rejected one blocks nobody: if the second item repeats the first one's Id under
// the name "B", a third item with its own Id may still be called "B".
void InventoryModel::SetItems(std::vector<std::shared_ptr<ItemModel>> items) {
    Items.clear();
    std::map<std::string, std::shared_ptr<ItemModel>> byId, byName;
    for (auto& item : items) {
        if (!item) continue;
        if (item->Id.empty()) {
            engine::Log::Error("{0}: Id: the item has no Id; it is left out of the shop", FileOf(*item));
            continue;
        }
        if (!Kernel::SaveMeEx::IsSafeName(item->GetName())) {
            engine::Log::Error("{0}: name: \"{1}\" cannot name a save file in the data folder; it is left out of the shop", FileOf(*item),
                               item->GetName());
            continue;
        }
        if (auto it = byId.find(item->Id); it != byId.end()) {
            engine::Log::Error("{0}: Id: \"{1}\" is already the Id of {2}; {0} is left out of the shop", FileOf(*item), item->Id,
                               FileOf(*it->second));
            continue;
        }
        if (auto it = byName.find(item->GetName()); it != byName.end()) {
            engine::Log::Error("{0}: name: \"{1}\" is already the name of {2} and the two would share one save file; {0} is left out of the shop",
                               FileOf(*item), item->GetName(), FileOf(*it->second));
            continue;
        }
        // Both maps take their copy before the move below, which leaves the local pointer empty.
        byId[item->Id] = item;
        byName[item->GetName()] = item;
        Items.push_back(std::move(item));
    }
}

void InventoryModel::LoadItemFiles(const std::vector<std::string>& paths) {
    std::vector<std::shared_ptr<ItemModel>> items;
    for (const std::string& path : paths) {
        // Item files live in the content folder; a path out of it is not an item of this game.
        const std::filesystem::path p(path);
        bool leaves = p.is_absolute() || path.empty();
        // Whole path components are compared, so "items/../x.json" is refused while
        // "items/a..b.json" passes.
        for (const auto& part : p) leaves = leaves || part == "..";
        if (leaves) {
            engine::Log::Error("{0}: Items: {1} is not a path inside the content folder; it is left out of the shop",
                               AssetPath().empty() ? GetName() : AssetPath(), path);
            continue;
        }
        std::string error;
        std::shared_ptr<engine::Asset> asset = engine::Assets::Load(path, &error);  // logs its own error
        if (!asset) continue;
        // The cast gives null for an asset of another type, which is reported and skipped like the
        // other unusable entries.
        auto item = std::dynamic_pointer_cast<ItemModel>(asset);
        if (!item) {
            engine::Log::Error("{0}: Items: {1} is not an ItemModel; it is left out of the shop", AssetPath().empty() ? GetName() : AssetPath(),
                               path);
            continue;
        }
        items.push_back(std::move(item));
    }
    // Conflicts are settled only after all files are loaded, with the items still in path order.
    SetItems(std::move(items));
}

// Lists only the items that were kept, so paths left out while loading do not come back here.
std::vector<std::string> InventoryModel::ItemFiles() const {
    std::vector<std::string> out;
    for (const auto& item : Items)
        if (item) out.push_back(item->AssetPath());
    return out;
}

// Items and their own progress stay untouched. Empty Ids mean that the shop controller falls back
// to the default gun and tape.
void InventoryModel::Reset() {
    SelectedGunId.reset();
    SelectedTapeId.reset();
    LastSelectedGunId.reset();
    HasNewItems = false;
    LastCanUnlockRandom = false;
}

}  // namespace Models
