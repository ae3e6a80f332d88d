// A view whose content the finger drags: with elastic edges and inertia for long lists, or in
// pages (the shop's tabs of item cards) where every child of the content is one page the size of
// the viewport, a swipe turns one page, and the view snaps to the nearest page when let go.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class RectTransform;

enum class ScrollMovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Component, public IPointerDownHandler, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    // ---- authored ----
    Ref<RectTransform> Content;
    Ref<RectTransform> Viewport;  // null: this element
    bool Horizontal = true;
    bool Vertical = true;
    ScrollMovementType MovementType = ScrollMovementType::Elastic;
    float Elasticity = 0.1f;        // seconds to settle back inside
    bool Inertia = true;
    float DecelerationRate = 0.135f;  // velocity kept after one second
    bool Paging = false;
    float PageSnapTime = 0.15f;     // seconds to settle on a page
    float PageSwipeSpeed = 600.0f;  // canvas units per second that turn a page without dragging half of it

    Event<glm::vec2> onValueChanged;  // normalized position
    Event<int> onPageChanged;

    // 0..1 per axis: 0 = left / bottom edge of the content in view.
    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 p);
    glm::vec2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = glm::vec2(0.0f); }

    int PageCount() const;
    // The page the view rests on or is heading to.
    int CurrentPage() const { return targetPage_; }
    void ScrollToPage(int page, bool instant = false);
    bool IsDragging() const { return dragging_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void Start() override;
    void LateUpdate() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    // Lays the pages side by side (paging); the UI calls it before each layout.
    void LayoutPages();

private:
    RectTransform* ViewRect() const;
    bool PagesHorizontal() const { return Horizontal || !Vertical; }
    float PageLength() const;
    glm::vec2 PagePosition(int page) const;
    float FractionalPage() const;
    glm::vec2 CalculateOffset(glm::vec2 delta) const;
    void SetContentPosition(glm::vec2 p);
    void SetPage(int page);

    bool dragging_ = false;
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 contentStart_{0.0f};
    glm::vec2 velocity_{0.0f};
    glm::vec2 prevPosition_{0.0f};
    glm::vec2 snapVelocity_{0.0f};
    int dragStartPage_ = 0;
    int targetPage_ = 0;
    bool havePrev_ = false;
};

}  // namespace engine
