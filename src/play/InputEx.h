// Pointer helpers: the position normalised to the screen (-1..1 on both axes) and the drag since
// the last press.
#pragma once
#include <glm/glm.hpp>

class InputEx {
public:
    static inline glm::vec3 lastPos{0.0f};
    static glm::vec3 GetMousePos();
    static glm::vec3 GetAxis();
};
