/*
 * Binds once in Start to the screen or, failing that, the canvas on the same object, and to the
 * commands object, then applies the interface switch in LateUpdate.
 */
#include "debug/HidableAttribute.h"

#include "debug/GameCommands.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"
#include "screens/HyperView.h"

void HidableAttribute::Start() {
    if (auto* view = GetComponent<HyperView>()) screen_ = view;
    else if (auto* canvas = GetComponent<engine::Canvas>()) canvas_ = canvas;
    if (auto* c = engine::FindObjectOfType<GameCommands>(true)) commands_ = c;
}

void HidableAttribute::LateUpdate() {
    if (!commands_) return;
    if (canvas_) {
        // Not a screen (the coin counter, the settings corner): the whole canvas goes.
        if (canvas_->Enabled() != commands_->uiEnabled) canvas_->SetEnabled(commands_->uiEnabled);
        return;
    }
    if (!screen_ || !screen_->View) return;
    // IsViewActive carries the screen's own wish, so switching the interface back on does not
    // reveal a screen that wants to be hidden.
    bool shown = screen_->IsViewActive() && commands_->uiEnabled;
    if (screen_->View->ActiveSelf() != shown) screen_->View->SetActive(shown);
}

static engine::TypeBuilder<HidableAttribute> g_hidableType = engine::TypeBuilder<HidableAttribute>("HidableAttribute").Base<engine::Component>();
