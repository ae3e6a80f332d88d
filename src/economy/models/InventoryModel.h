// Everything the shop sells, and which gun and tape skin the player has chosen. Authored once
// (content/items/InventoryModel.json lists the item files); the choice and the shop badge flags
// survive restarts in the inventory's save file, each item keeps its own. Changed only through the
// shop controller.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/kernel/HyperModel.h"
#include "economy/models/ItemModel.h"
#include "engine/core/Event.h"

namespace Models {

class InventoryModel : public Kernel::HyperModel {
public:
    // ---- authored ----
    // Guns and tape skins together; list order breaks every tie. Each item persists itself.
    std::vector<std::shared_ptr<ItemModel>> Items;

    // ---- saved ----
    bool HasNewItems = false;          // something was obtained since the shop was last opened
    bool LastCanUnlockRandom = false;  // a random tape was affordable at the last badge check
    std::optional<std::string> SelectedGunId;      // none: the default gun
    std::optional<std::string> SelectedTapeId;     // none: the default tape skin
    std::optional<std::string> LastSelectedGunId;  // gun to restore after a single-level gun

    // Raised whenever an item becomes the selected gun or tape skin (also when re-selected).
    engine::Event<std::shared_ptr<ItemModel>> ItemSelectedEvent;

    // The first item whose Id matches; null for no match or no id. The type is not checked here.
    std::shared_ptr<ItemModel> SelectedGun() const;
    std::shared_ptr<ItemModel> SelectedTape() const;
    std::shared_ptr<ItemModel> FindById(const std::string& id) const;

    // Records the item as the selected gun or tape skin and raises ItemSelectedEvent. Does not
    // save; the shop controller does.
    void SaveSelectItem(const std::shared_ptr<ItemModel>& item);
    // Writes the inventory's save file (tools call it after editing a selection by hand).
    void OnGunSelected();

    // (asset name, Id) of every tape / gun item in list order, for the tools' pickers.
    std::vector<std::pair<std::string, std::string>> TapeValues() const;
    std::vector<std::pair<std::string, std::string>> GunValues() const;

    // Takes the items in order, leaving out (with an error naming both files) any without an Id,
    // with an Id already taken, or with an asset name already taken (they would share a save file).
    void SetItems(std::vector<std::shared_ptr<ItemModel>> items);
    // Loads the item files (content paths) in order; a file that cannot be loaded is reported and
    // left out, so the shop works with the rest.
    void LoadItemFiles(const std::vector<std::string>& paths);
    std::vector<std::string> ItemFiles() const;

    void Reset() override;

private:
    std::vector<std::pair<std::string, std::string>> Values(ItemType type) const;
};

}  // namespace Models
