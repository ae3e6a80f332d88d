/*
 * Builds the shared live source at static initialisation and again in Init().
 */
#include "play/InputManager.h"

#include "play/InputProvider.h"

std::shared_ptr<IInputProvider> InputManager::Provider = std::make_shared<InputProvider>();

void InputManager::Init() { Provider = std::make_shared<InputProvider>(); }
