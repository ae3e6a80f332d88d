/*
 * Converts the current provider's pointer pixels to screen-relative coordinates and measures drags
 * from them.
 */
#include "play/InputEx.h"

#include "engine/input/Input.h"
#include "play/InputManager.h"

glm::vec3 InputEx::GetMousePos() {
    glm::vec3 p = InputManager::Provider->mousePosition();
    glm::vec2 screen = engine::Input::ScreenSize();
    if (screen.x <= 0.0f || screen.y <= 0.0f) return glm::vec3(0.0f);  // no window yet
    // On a 1000 pixel wide screen, x = 750 becomes 0.5.
    return glm::vec3((p.x / screen.x - 0.5f) * 2.0f, (p.y / screen.y - 0.5f) * 2.0f, p.z * 2.0f);
}

glm::vec3 InputEx::GetAxis() {
    // Re-anchoring first makes the press frame's drag zero.
    if (InputManager::Provider->GetMouseButtonDown(0)) lastPos = GetMousePos();
    return GetMousePos() - lastPos;
}
