// How rare a shop item is meant to look on its card. Carried with the item; no shop rule reads it.
#pragma once
#include <cstdint>

namespace Models {

enum class ItemRarity : int32_t {
    Common = 0,
    Uncommon = 1,
    Rare = 2,
    Epic = 3,
    Legendary = 4,
    Relic = 5,
};

}  // namespace Models
