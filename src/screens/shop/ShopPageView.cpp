/*
 * Places the children of its object in a grid around the object's centre, left to right and then
 * downwards. Layout works from the child count at the time of the call, so it must run again after
 * children are added or removed.
 */
#include "screens/shop/ShopPageView.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/ui/RectTransform.h"

namespace Views::Shop {

void ShopPageView::Layout() {
    int32_t columns = Columns;
    if (columns < 1) {
        engine::Log::Error("{0}: ShopPageView.Columns must be at least 1 (was {1}); laying out one column", GetSceneObject()->GetName(), Columns);
        columns = 1;
    }
    engine::Transform& t = GetTransform();
    const int32_t count = static_cast<int32_t>(t.ChildCount());
    // Division rounded up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows. Rows can raise this
    // number but not lower it.
    const int32_t rows = std::max((count + columns - 1) / columns, Rows);
    const glm::vec2 step = CellSize + Spacing;
    // Fewer children than columns narrow the grid, so a short single row is still centred: 2 cards
    // of 290 with gaps of 24 take 2 * 314 - 24 = 604.
    const float width = std::min(columns, std::max(count, 1)) * step.x - Spacing.x;
    const float height = rows * step.y - Spacing.y;
    for (int32_t i = 0; i < count; ++i) {
        auto* rect = t.GetChild(static_cast<size_t>(i))->GetSceneObject()->GetComponent<engine::RectTransform>();
        // A skipped child still uses up its index, so its cell stays empty.
        if (!rect) continue;
        const int32_t col = i % columns, row = i / columns;
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        // Three columns of that size are 918 wide, which puts their centres at -314, 0 and 314.
        rect->SetAnchoredPosition({-width * 0.5f + CellSize.x * 0.5f + col * step.x, height * 0.5f - CellSize.y * 0.5f - row * step.y});
    }
}

static engine::TypeBuilder<ShopPageView> g_shopPageViewType = engine::TypeBuilder<ShopPageView>("ShopPageView")
                                                                  .Base<engine::Component>()
                                                                  .Field("Columns", &ShopPageView::Columns)
                                                                  .Field("CellSize", &ShopPageView::CellSize)
                                                                  .Field("Spacing", &ShopPageView::Spacing)
                                                                  .Field("Rows", &ShopPageView::Rows);

}  // namespace Views::Shop
