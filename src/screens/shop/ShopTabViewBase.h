// A paged tab of the shop: the items of one type as cards, so many to a page, with one dot per
// page under the pages. The cards are made once, when the tab is created, and afterwards only
// refreshed; the tab can turn to the page that holds a given item.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "economy/controllers/ShopController.h"
#include "economy/models/ItemModel.h"
#include "economy/models/ItemType.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace Views::Shop {

class ShopItemView;

class ShopTabViewBase : public engine::Component {
public:
    using Item = std::shared_ptr<Models::ItemModel>;

    // ---- found when created (unless already set) ----
    engine::Ref<Controllers::ShopController> Controller;

    // ---- authored ----
    Models::ItemType ItemType = Models::ItemType::Tape;
    int32_t ItemsPerPage = 6;
    engine::Ref<engine::RectTransform> Content;             // parent of the pages
    engine::Ref<engine::RectTransform> PaginatorContainer;  // parent of the page dots
    engine::Ref<engine::ScrollRect> ScrollContainer;        // the paged view over Content
    std::shared_ptr<engine::Template> ItemViewPrefab;       // a card
    std::shared_ptr<engine::Template> PaginatorItemPrefab;  // a page dot (an image)
    std::shared_ptr<engine::Template> ShopPageViewPrefab;   // a page
    int32_t NumFakeItems = 0;                               // empty cards after the real ones
    glm::vec4 DotOnColor{1.0f, 1.0f, 1.0f, 1.0f};           // the dot of the page in view
    glm::vec4 DotOffColor{1.0f, 1.0f, 1.0f, 0.35f};

    void PopulateItems();
    // Refreshes every card of the tab against the item in use.
    virtual void Refresh(const Item& selected);
    void ScrollToItem(const Item& item);
    void SelectFindViewByModel(const Item& item) { Refresh(item); }
    // Destroys every page (at the end of the frame).
    void ClearItems();

    std::vector<ShopItemView*> Cards() const;
    ShopItemView* CardOf(const Item& item) const;
    // The page that holds the item's card, or -1.
    int PageOf(const Item& item) const;
    int PageCount() const { return Content ? static_cast<int>(Content->GetTransform().ChildCount()) : 0; }

    void Start() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

protected:
    void FindController();
    // A card was made and given its item.
    virtual void OnCardCreated(ShopItemView*) {}
    void ShowPageDots(int page);

    Item Selected;  // the item last acted on

private:
    std::vector<engine::Ref<engine::Image>> dots_;
    engine::ScopedConnection pageConn_;
};

}  // namespace Views::Shop
