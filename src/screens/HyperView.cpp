/*
 * Switches a screen's View object on and off, records the choice in `_isActive`, then calls the
 * derived hook.
 */
#include "screens/HyperView.h"

#include "core/kernel/HyperCore.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"

void HyperView::Awake() {
    // The View must be found before Hide below, or there would be nothing to deactivate.
    if (!View) {
        engine::Transform& t = GetTransform();
        if (t.ChildCount() > 0) View = t.GetChild(0)->GetSceneObject();
    }
    // This runs before the game fields are filled in, so an OnHide override must cope with a null
    // GameModel.
    if (HideOnAwake) Hide();
    if (auto* gc = engine::FindObjectOfType<Controllers::GameController>(true)) {
        GameController = gc;
        GameModel = gc->GameModelAsset();
    }
}

void HyperView::Hide() {
    _isActive = false;
    if (View) View->SetActive(false);
    OnHide();
}

void HyperView::Show() {
    _isActive = true;
    if (View) View->SetActive(true);
    OnShow();
}

// Unlike `_isActive`, this is false after Show if a parent is inactive.
bool HyperView::IsVisible() const { return View && View->ActiveInHierarchy(); }

void HyperView::Click() {
    Kernel::HyperCore::Vibrate(Kernel::HapticTypes::Selection);
    Kernel::HyperCore::Click();
}

static engine::TypeBuilder<HyperView> g_hyperViewType = engine::TypeBuilder<HyperView>("HyperView")
                                                            .Base<engine::Component>()
                                                            .Field("HideOnAwake", &HyperView::HideOnAwake)
                                                            .Field("View", &HyperView::View);
