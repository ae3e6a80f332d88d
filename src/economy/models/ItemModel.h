// One thing the shop sells: a tape skin or a gun. Authored as its own file under content/items/
// with a stable Id; ownership, unlock progress and whether it was offered survive restarts in the
// item's own save file. Every rule that changes these lives in the shop controller.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/kernel/HyperModel.h"
#include "economy/models/Currency.h"
#include "economy/models/ItemRarity.h"
#include "economy/models/ItemType.h"
#include "engine/core/Asset.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace Models {

class ItemModel : public Kernel::HyperModel {
public:
    // ---- authored ----
    std::string ItemName;
    ItemRarity Rarity = ItemRarity::Common;
    ItemType Type = ItemType::Tape;
    std::shared_ptr<engine::Texture> Thumb;
    std::shared_ptr<engine::Texture> UnlockEmpty;
    std::shared_ptr<engine::Texture> UnlockFull;
    std::shared_ptr<engine::Material> SkinMaterial;         // front of every strip
    std::shared_ptr<engine::Material> SkinBackMaterial;     // back face of every strip
    std::shared_ptr<engine::Material> SkinOverlayMaterial;  // the strip mesh's own material
    std::shared_ptr<engine::Material> SkinGunMaterial;      // the gun's tape roll
    std::shared_ptr<engine::Template> GunPrefab;            // guns: the model in the player's hand
    std::shared_ptr<engine::Template> TapePrefab;           // guns: the strip this gun shoots
    int32_t Cost = 0;
    Models::Currency Currency = Models::Currency::Soft;
    int32_t RewardedDiscountPercent = 0;
    int32_t Order = 0;          // shop listing, ascending
    bool IsDefault = false;     // owned from the first start
    bool Unlockable = false;    // earned by winning levels
    int32_t UnlockOrder = 0;    // position in that sequence, ascending
    int32_t UnlockAmount = 0;   // percentage points per won level while it is the target
    int32_t UnlockLevel = -1;   // level at which the progress bar announces it; negative: never

    // ---- saved ----
    bool IsPurchased = false;
    bool IsSingleLevel = false;
    bool UnlockSuggested = false;
    int32_t UnlockProgress = 0;  // percent, 0..100

    // ---- this run only ----
    bool ViewSelected = false;  // the card is highlighted in the shop

    // Earned: full progress, or a default item. Owning it is IsPurchased.
    bool IsUnlocked() const { return UnlockProgress > 99 || IsDefault; }

    void Reset() override;
};

}  // namespace Models
