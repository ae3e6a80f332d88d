/*
 * Tells the reflection system which fields of a shop item exist and which of them are saved, and
 * defines the state of an item before any progress. Fields registered with kFieldSaved hold the
 * player's progress, while the others are authored content. Reset touches only the progress and
 * the highlight and takes the initial ownership from the authored IsDefault.
 */
#include "economy/models/ItemModel.h"

#include "engine/core/Reflection.h"

namespace Models {

// A new field that must survive a restart needs kFieldSaved here; being a member of the class is
// not enough. ViewSelected is not registered because it matters only during the current run.
static engine::TypeBuilder<ItemModel> reg_ = engine::TypeBuilder<ItemModel>("ItemModel")
                                                 .Base<Kernel::HyperModel>()
                                                 .Field("ItemName", &ItemModel::ItemName)
                                                 .Field("Rarity", &ItemModel::Rarity)
                                                 .Field("Type", &ItemModel::Type)
                                                 .Field("Thumb", &ItemModel::Thumb)
                                                 .Field("UnlockEmpty", &ItemModel::UnlockEmpty)
                                                 .Field("UnlockFull", &ItemModel::UnlockFull)
                                                 .Field("SkinMaterial", &ItemModel::SkinMaterial)
                                                 .Field("SkinBackMaterial", &ItemModel::SkinBackMaterial)
                                                 .Field("SkinOverlayMaterial", &ItemModel::SkinOverlayMaterial)
                                                 .Field("SkinGunMaterial", &ItemModel::SkinGunMaterial)
                                                 .Field("GunPrefab", &ItemModel::GunPrefab)
                                                 .Field("TapePrefab", &ItemModel::TapePrefab)
                                                 .Field("Cost", &ItemModel::Cost)
                                                 .Field("Currency", &ItemModel::Currency)
                                                 .Field("RewardedDiscountPercent", &ItemModel::RewardedDiscountPercent)
                                                 .Field("Order", &ItemModel::Order)
                                                 .Field("IsDefault", &ItemModel::IsDefault)
                                                 .Field("Unlockable", &ItemModel::Unlockable)
                                                 .Field("UnlockOrder", &ItemModel::UnlockOrder)
                                                 .Field("UnlockAmount", &ItemModel::UnlockAmount)
                                                 .Field("UnlockLevel", &ItemModel::UnlockLevel)
                                                 .Field("IsPurchased", &ItemModel::IsPurchased, engine::kFieldSaved)
                                                 .Field("IsSingleLevel", &ItemModel::IsSingleLevel, engine::kFieldSaved)
                                                 .Field("UnlockSuggested", &ItemModel::UnlockSuggested, engine::kFieldSaved)
                                                 .Field("UnlockProgress", &ItemModel::UnlockProgress, engine::kFieldSaved);

const char* ItemTypeName(ItemType t) {
    switch (t) {
        case ItemType::Tape: return "Tape";
        case ItemType::Gun: return "Gun";
    }
    // Reached when the value matches no enumerator, for example after a cast from a bad number, so
    // callers always get printable text.
    return "Unknown";
}

void ItemModel::Reset() {
    UnlockProgress = 0;
    IsSingleLevel = false;
    UnlockSuggested = false;
    ViewSelected = false;
    // Default items start out owned, the rest do not. The shop controller counts owned tapes for
    // its price, so a default tape makes the first random tape cost one TapeUnlockPrice instead of
    // nothing.
    IsPurchased = IsDefault;
}

}  // namespace Models
