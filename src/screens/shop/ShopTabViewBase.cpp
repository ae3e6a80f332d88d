/*
 * Builds a shop tab as a tree of pages under Content with cards under each page, then keeps the
 * page dots in step with the scroll view. PopulateItems needs Controller to be set, so
 * FindController has to run before it. Cards, CardOf and PageOf keep no list of their own but read
 * that tree afresh, so moving a card or page changes their answers. The dots are held apart in
 * dots_, where a dot's index stands for its page number.
 */
#include "screens/shop/ShopTabViewBase.h"

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "screens/shop/ShopItemView.h"
#include "screens/shop/ShopPageView.h"

namespace Views::Shop {

void ShopTabViewBase::FindController() {
    if (!Controller) Controller = engine::FindObjectOfType<Controllers::ShopController>(true);
}

void ShopTabViewBase::Start() {
    // The callback captures this, so the subscription is held in pageConn_, a member of the same
    // tab.
    if (ScrollContainer) pageConn_ = ScrollContainer->onPageChanged.Subscribe([this](int page) { ShowPageDots(page); });
    // The subscription reports page changes only, so the dot of the starting page is lit here;
    // without a scroll view that is page 0.
    ShowPageDots(ScrollContainer ? ScrollContainer->CurrentPage() : 0);
}

void ShopTabViewBase::PopulateItems() {
    const std::string& name = GetSceneObject()->GetName();
    if (!Controller) {
        engine::Log::Error("{0}: no ShopController among the loaded scenes; the tab stays empty", name);
        return;
    }
    if (!Content || !ItemViewPrefab || !ShopPageViewPrefab) {
        engine::Log::Error("{0}: Content, ItemViewPrefab and ShopPageViewPrefab must all be set; the tab stays empty", name);
        return;
    }
    // Works on a local copy, so the fallback below leaves the authored ItemsPerPage unchanged. A
    // value of 0 would otherwise divide by zero in the page count.
    int32_t perPage = ItemsPerPage;
    if (perPage < 1) {
        engine::Log::Error("{0}: ItemsPerPage must be at least 1 (was {1}); using 6", name, ItemsPerPage);
        perPage = 6;
    }
    std::vector<Item> list = Controller->Select(ItemType);
    // Each fake item is a separate default-made model. They count towards the number of pages like
    // real items; a NumFakeItems of 0 or less adds none.
    for (int32_t i = 0; i < NumFakeItems; ++i) list.push_back(std::make_shared<Models::ItemModel>());

    // Rounds up, so a part-filled last page still counts: 13 items at 6 a page give (13 + 5) / 6 =
    // 3 pages, 12 give 17 / 6 = 2, and an empty list gives 5 / 6 = 0.
    const size_t pages = (list.size() + static_cast<size_t>(perPage) - 1) / static_cast<size_t>(perPage);
    // Runs on across the pages while k starts again on each, so the last page simply ends when the
    // list does.
    size_t next = 0;
    for (size_t p = 0; p < pages; ++p) {
        engine::SceneObject* page = engine::Instantiate(ShopPageViewPrefab, &Content->GetTransform());
        if (!page) return;
        for (int32_t k = 0; k < perPage && next < list.size(); ++k, ++next) {
            engine::SceneObject* obj = engine::Instantiate(ItemViewPrefab, &page->GetTransform());
            if (!obj) return;
            auto* card = obj->GetComponent<ShopItemView>();
            if (!card) {
                engine::Log::Error("{0}: ItemViewPrefab {1} has no shop card component", name, ItemViewPrefab->AssetPath());
                engine::Destroy(obj);
                return;
            }
            // The model goes in before the hook runs, so an override of OnCardCreated can rely on
            // card->Model.
            card->Model = list[next];
            OnCardCreated(card);
        }
        // Laid out only now, when the page has all its cards.
        if (auto* layout = page->GetComponent<ShopPageView>()) layout->Layout();
        if (PaginatorContainer && PaginatorItemPrefab) {
            // A dot without an Image still takes a place in dots_, as a null entry, so the dots
            // after it keep their page numbers. ShowPageDots skips such entries.
            if (engine::SceneObject* dot = engine::Instantiate(PaginatorItemPrefab, &PaginatorContainer->GetTransform()))
                dots_.emplace_back(dot->GetComponentInChildren<engine::Image>(true));
        }
    }
    if (PaginatorContainer)
        if (auto* row = PaginatorContainer->GetComponent<ShopPageView>()) row->Layout();
    // Needs every page in place under Content, and comes before the current page is read for the
    // dots.
    if (ScrollContainer) ScrollContainer->LayoutPages();
    ShowPageDots(ScrollContainer ? ScrollContainer->CurrentPage() : 0);
}

// Sets every dot on each call, so the one lit before needs no separate reset. With three dots and
// page 1, the middle one gets DotOnColor and scale 1.25, the others DotOffColor and scale 1; a
// page outside the range lights none.
void ShopTabViewBase::ShowPageDots(int page) {
    for (size_t i = 0; i < dots_.size(); ++i) {
        if (!dots_[i]) continue;
        const bool on = static_cast<int>(i) == page;
        dots_[i]->SetColor(on ? DotOnColor : DotOffColor);
        dots_[i]->GetTransform().SetLocalScale(glm::vec3(on ? 1.25f : 1.0f));
    }
}

std::vector<ShopItemView*> ShopTabViewBase::Cards() const {
    if (!Content) return {};
    return Content->GetSceneObject()->GetComponentsInChildren<ShopItemView>(true);
}

// Compares shared pointers, so it finds the card of this very model object, not of another with
// equal contents. A null item would match a card without a model, which is why PageOf rules out
// null first.
ShopItemView* ShopTabViewBase::CardOf(const Item& item) const {
    for (ShopItemView* card : Cards())
        if (card->Model == item) return card;
    return nullptr;
}

int ShopTabViewBase::PageOf(const Item& item) const {
    ShopItemView* card = item ? CardOf(item) : nullptr;
    if (!card || !card->GetTransform().Parent()) return -1;
    // A card's parent is its page, and pages are created under Content in order, so the page's
    // sibling index is its number. Anything else placed among the pages would shift the result.
    return card->GetTransform().Parent()->GetSiblingIndex();
}

void ShopTabViewBase::Refresh(const Item& selected) {
    for (ShopItemView* card : Cards()) card->Refresh(selected);
}

void ShopTabViewBase::ScrollToItem(const Item& item) {
    const int page = PageOf(item);
    if (page >= 0 && ScrollContainer) ScrollContainer->ScrollToPage(page);
}

void ShopTabViewBase::ClearItems() {
    if (!Content) return;
    engine::Transform& t = Content->GetTransform();
    // The rising index works because destruction waits for the end of the frame: the child count
    // does not shrink during the loop. With immediate removal it would skip every second page.
    for (size_t i = 0; i < t.ChildCount(); ++i) engine::Destroy(t.GetChild(i)->GetSceneObject());
}

static engine::TypeBuilder<ShopTabViewBase> g_shopTabViewBaseType = engine::TypeBuilder<ShopTabViewBase>("ShopTabViewBase")
                                                                        .Base<engine::Component>()
                                                                        .Field("ItemType", &ShopTabViewBase::ItemType)
                                                                        .Field("ItemsPerPage", &ShopTabViewBase::ItemsPerPage)
                                                                        .Field("Content", &ShopTabViewBase::Content)
                                                                        .Field("PaginatorContainer", &ShopTabViewBase::PaginatorContainer)
                                                                        .Field("ScrollContainer", &ShopTabViewBase::ScrollContainer)
                                                                        .Field("ItemViewPrefab", &ShopTabViewBase::ItemViewPrefab)
                                                                        .Field("PaginatorItemPrefab", &ShopTabViewBase::PaginatorItemPrefab)
                                                                        .Field("ShopPageViewPrefab", &ShopTabViewBase::ShopPageViewPrefab)
                                                                        .Field("NumFakeItems", &ShopTabViewBase::NumFakeItems)
                                                                        .Field("DotOnColor", &ShopTabViewBase::DotOnColor)
                                                                        .Field("DotOffColor", &ShopTabViewBase::DotOffColor);

}  // namespace Views::Shop
