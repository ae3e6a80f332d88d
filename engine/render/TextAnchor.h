// Where a block of text sits in its box, shared by 3D texts and UI labels so content files use
// the same numbers for both.
#pragma once
#include <cstdint>

namespace engine {

enum class TextAnchor : int32_t {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8
};

}  // namespace engine
