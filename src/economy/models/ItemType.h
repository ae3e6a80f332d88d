// What a shop item is: a tape skin (the look of every strip and of the gun's roll) or a gun (the
// model in the player's hand together with the kind of tape it shoots).
#pragma once
#include <cstdint>

namespace Models {

enum class ItemType : int32_t {
    Tape = 0,
    Gun = 1,
};

const char* ItemTypeName(ItemType t);

}  // namespace Models
