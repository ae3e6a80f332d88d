// One page of a shop tab: lays its cards out in a centred grid, row by row from the top, so a
// page holds exactly the tab's cards per page whatever the page's size. The row of page dots
// uses it too, as a single centred row.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace Views::Shop {

class ShopPageView : public engine::Component {
public:
    // ---- authored ----
    int32_t Columns = 3;
    glm::vec2 CellSize{290.0f, 340.0f};
    glm::vec2 Spacing{24.0f, 24.0f};
    int32_t Rows = 0;  // rows the grid is sized for, so a short last page starts at the top; 0: as many as filled

    // Places every child in its cell; called by the tab once the page is filled.
    void Layout();

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }
};

}  // namespace Views::Shop
