/*
 * Handles a tap on a shop tab: it reorders the button among its siblings, switches the visible
 * content and then updates the shop flags on the game controller. Those flags outlive the tap and
 * decide whether the tape tab is reported to tracking. ShopView resets shopViewStatus when the
 * shop is closed.
 */
#include "screens/shop/TabView.h"

#include <algorithm>

#include "core/kernel/Services.h"
#include "engine/core/App.h"
#include "engine/core/Reflection.h"
#include "screens/HyperView.h"

namespace Views::Shop {

void TabView::Awake() { GameController = engine::FindObjectOfType<Controllers::GameController>(true); }

void TabView::Start() {
    // With AutoAddClickEvent off nothing is subscribed here, and OnClick has to be called from
    // elsewhere.
    if (AutoAddClickEvent && TabButton) clickConn_ = TabButton->onClick.Subscribe([this] { OnClick(); });
}

void TabView::SetChosen(bool chosen) {
    if (Tab) Tab->SetActive(chosen);
    if (Face) Face->SetColor(chosen ? ChosenColor : IdleColor);
}

void TabView::Choose() {
    if (engine::Transform* parent = GetTransform().Parent())
        for (TabView* other : parent->GetSceneObject()->GetComponentsInChildren<TabView>(true))
            if (other != this) other->SetChosen(false);
    // Done last, so a Tab object shared with a sibling button ends up active rather than hidden.
    SetChosen(true);
}

void TabView::OnClick() {
    HyperView::Click();
    engine::Transform& t = GetTransform();
    // Moves one place later, but not past the end: of three siblings, index 1 becomes 2, and index
    // 2 gives min(3, 2) and stays.
    if (engine::Transform* parent = t.Parent())
        t.SetSiblingIndex(std::min(t.GetSiblingIndex() + 1, static_cast<int>(parent->ChildCount()) - 1));
    Choose();
    if (!GameController) return;
    // A repeated tap on the tape tab stops here; a tap on another tab clears the flag below.
    if (isTapeView && GameController->shopView_tapView_Showing) return;
    GameController->shopView_tapView_Showing = isTapeView;
    // Both 0 and -1 count as not yet reported. Setting 2 keeps further switches between tabs from
    // sending the event again.
    if (isTapeView && (GameController->shopViewStatus == 0 || GameController->shopViewStatus == -1)) {
        Kernel::Services::Tracking().RecordCustomEvent("event_3");
        GameController->shopViewStatus = 2;
    }
}

static engine::TypeBuilder<TabView> g_tabViewType = engine::TypeBuilder<TabView>("TabView")
                                                        .Base<engine::Component>()
                                                        .Field("TabButton", &TabView::TabButton)
                                                        .Field("AutoAddClickEvent", &TabView::AutoAddClickEvent)
                                                        .Field("isTapeView", &TabView::isTapeView)
                                                        .Field("Tab", &TabView::Tab)
                                                        .Field("Face", &TabView::Face)
                                                        .Field("ChosenColor", &TabView::ChosenColor)
                                                        .Field("IdleColor", &TabView::IdleColor);

}  // namespace Views::Shop
