// What an item is nominally paid with: coins or a rewarded video. Carried with the item; the shop
// takes its real prices from the economy constants.
#pragma once
#include <cstdint>

namespace Models {

enum class Currency : int32_t {
    Soft = 0,
    Rewarded = 1,
};

}  // namespace Models
