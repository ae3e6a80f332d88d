/*
 * Hides the HyperView components found beneath this object, through each one's own virtual Hide.
 */
#include "screens/HyperUI.h"

#include "engine/core/Reflection.h"
#include "screens/HyperView.h"

void HyperUI::HideAllViews() {
    for (HyperView* v : GetComponentsInChildren<HyperView>(false)) v->Hide();
}

static engine::TypeBuilder<HyperUI> g_hyperUiType = engine::TypeBuilder<HyperUI>("HyperUI").Base<engine::Component>();
