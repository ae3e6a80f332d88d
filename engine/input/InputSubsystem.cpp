/*
 * Passes the app's frame start on to the static input state, and installs itself at most once per
 * App.
 */
#include "engine/input/InputSubsystem.h"

#include "engine/core/App.h"
#include "engine/input/Input.h"

namespace engine {

void InputSubsystem::BeginFrame() { Input::BeginFrame(); }

InputSubsystem* InputSubsystem::Ensure() {
    App* app = App::Current();
    if (auto* s = app->GetSubsystem<InputSubsystem>()) return s;
    return app->AddSubsystem<InputSubsystem>();
}

}  // namespace engine
