/*
 * Answers each query from the engine's static input state and keeps nothing itself, so it needs no
 * setup or per-frame update.
 */
#include "play/InputProvider.h"

// The pointer is flat, so z is 0.
glm::vec3 InputProvider::mousePosition() { return glm::vec3(engine::Input::MousePosition(), 0.0f); }
bool InputProvider::GetMouseButtonUp(int button) { return engine::Input::GetMouseButtonUp(button); }
bool InputProvider::GetMouseButton(int button) { return engine::Input::GetMouseButton(button); }
bool InputProvider::GetMouseButtonDown(int button) { return engine::Input::GetMouseButtonDown(button); }
bool InputProvider::GetKeyDown(engine::Key key) { return engine::Input::GetKeyDown(key); }
bool InputProvider::GetKeyUp(engine::Key key) { return engine::Input::GetKeyUp(key); }
