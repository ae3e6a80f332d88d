/*
 * Moves a content element inside a view by changing its anchored position. While a drag lasts,
 * OnDrag places the content and LateUpdate only measures its velocity; after release LateUpdate
 * does the moving, towards the target page when Paging is on, otherwise with the spring at the
 * edges and inertia. Both write through SetContentPosition, which holds disabled axes still and
 * raises onValueChanged. Edge checks and normalized positions compare the content's box with the
 * view's, both in the view's own space. Page positions hold only once LayoutPages has set the
 * content's anchors, pivot and size.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// How far an over-pulled edge follows the finger: less and less the further it goes.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0.0f;
    // The factor stays below 1, so the edge never travels a full view size: in a 400 unit view a
    // pull of 100 gives 1 - 1/1.1375 = 0.121, about 48 units.
    float k = 1.0f - 1.0f / (std::abs(overStretch) * 0.55f / viewSize + 1.0f);
    return k * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}

// Critically damped approach to a target (the shape of Unity's SmoothDamp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps the division below finite when the authored time is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    // The velocity goes back to the caller, who must keep it between frames. From rest at 100 with
    // target 0 and the numbers above, temp is 40, the result 93.8 and the velocity about -536.
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Do not overshoot.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0.0f;
    }
    return out;
}

struct Bounds2 {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec2 Size() const { return max - min; }
};

// An element's rectangle in another element's own space.
Bounds2 BoundsIn(const RectTransform& rt, const RectTransform& space) {
    // All four corners are converted and boxed, so a content that is scaled or rotated relative to
    // the view still yields an axis-aligned box.
    glm::vec3 w[4];
    rt.GetWorldCorners(w);
    glm::mat4 inv = space.GetTransform().WorldToLocal();
    Bounds2 b;
    for (int i = 0; i < 4; ++i) {
        glm::vec2 p(inv * glm::vec4(w[i], 1.0f));
        // The first corner seeds the box; starting from the zero defaults would always pull the
        // origin into it.
        b.min = i == 0 ? p : glm::min(b.min, p);
        b.max = i == 0 ? p : glm::max(b.max, p);
    }
    return b;
}

}  // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = Viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

// Returns the correction that would bring the content back to the view's edges after a further
// move by delta; zero on an axis means it is within bounds or not scrolled. With the view at
// 0..400 and a 500 wide content whose left edge would land at 30, the x result is -30.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset(0.0f);
    if (MovementType == ScrollMovementType::Unrestricted) return offset;
    RectTransform* content = Content.Get();
    RectTransform* view = ViewRect();
    if (!content || !view) return offset;
    Bounds2 vb{view->Rect().Min(), view->Rect().Max()};
    Bounds2 cb = BoundsIn(*content, *view);
    cb.min += delta;
    cb.max += delta;
    const glm::vec2& pivot = content->Pivot();
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !Horizontal) || (a == 1 && !Vertical)) continue;
        float excess = vb.Size()[a] - cb.Size()[a];
        if (excess > 0) {
            // Content smaller than the view: it behaves as if as large as the view around its pivot.
            cb.min[a] -= excess * pivot[a];
            // With pivot 0, a 300 wide content in a 400 view grows only at its far side, so it
            // rests against the left edge instead of floating freely.
            cb.max[a] += excess * (1.0f - pivot[a]);
        }
        if (cb.min[a] > vb.min[a]) offset[a] = vb.min[a] - cb.min[a];
        else if (cb.max[a] < vb.max[a]) offset[a] = vb.max[a] - cb.max[a];
    }
    return offset;
}

// The single place that writes the content's position. A disabled axis keeps its current value
// whatever the caller asks, and an unchanged position returns before the event, so a resting view
// raises nothing. The event comes after the write because NormalizedPosition measures the content
// where it now stands.
void ScrollRect::SetContentPosition(glm::vec2 p) {
    RectTransform* content = Content.Get();
    if (!content) return;
    glm::vec2 cur = content->AnchoredPosition();
    if (!Horizontal) p.x = cur.x;
    if (!Vertical) p.y = cur.y;
    if (p == cur) return;
    content->SetAnchoredPosition(p);
    onValueChanged(NormalizedPosition());
}

// Divides how far the content's lower edge lies beyond the view's by the room to scroll: a 1000
// wide content in a 400 view with its left edge at -150 gives 150 / 600 = 0.25. The result is not
// clamped, so an elastic over-pull reads below 0 or above 1.
glm::vec2 ScrollRect::NormalizedPosition() const {
    RectTransform* content = Content.Get();
    RectTransform* view = ViewRect();
    if (!content || !view) return glm::vec2(0.0f);
    Bounds2 vb{view->Rect().Min(), view->Rect().Max()};
    Bounds2 cb = BoundsIn(*content, *view);
    glm::vec2 out(0.0f);
    for (int a = 0; a < 2; ++a) {
        float room = cb.Size()[a] - vb.Size()[a];
        // Nothing to scroll on this axis: it reports 0, and the division is avoided.
        if (room <= 1e-4f) continue;
        out[a] = (vb.min[a] - cb.min[a]) / room;
    }
    return out;
}

// The inverse of NormalizedPosition: finds where the content's lower edge should be and shifts the
// anchored position by the difference. Velocity is left alone, and with Paging on LateUpdate still
// draws the view back to the target page.
void ScrollRect::SetNormalizedPosition(glm::vec2 n) {
    RectTransform* content = Content.Get();
    RectTransform* view = ViewRect();
    if (!content || !view) return;
    Bounds2 vb{view->Rect().Min(), view->Rect().Max()};
    Bounds2 cb = BoundsIn(*content, *view);
    glm::vec2 pos = content->AnchoredPosition();
    for (int a = 0; a < 2; ++a) {
        float room = cb.Size()[a] - vb.Size()[a];
        if (room <= 1e-4f) continue;
        float wantMin = vb.min[a] - n[a] * room;
        pos[a] += wantMin - cb.min[a];
    }
    SetContentPosition(pos);
}

// ------------------------------------------------------------------------------------ paging

int ScrollRect::PageCount() const {
    // Counts by the same test LayoutPages uses to place children, so page numbers match the
    // positions; an inactive child takes no number.
    RectTransform* content = Content.Get();
    if (!content) return 0;
    int n = 0;
    for (Transform* c : content->GetTransform().Children())
        if (c->GetSceneObject()->ActiveInHierarchy() && c->GetSceneObject()->GetComponent<RectTransform>()) ++n;
    return n;
}

float ScrollRect::PageLength() const {
    RectTransform* view = ViewRect();
    if (!view) return 0.0f;
    // When both axes are enabled, pages run horizontally.
    return PagesHorizontal() ? view->Size().x : view->Size().y;
}

// Sizes the content to hold the active pages and places each one, without moving the content
// itself. It runs before each layout, so every setter is guarded by a comparison and a settled
// layout writes nothing. Three pages in a 400 wide view give a 1200 wide content with pages at 0,
// 400 and 800.
void ScrollRect::LayoutPages() {
    if (!Paging) return;
    RectTransform* content = Content.Get();
    RectTransform* view = ViewRect();
    if (!content || !view) return;
    glm::vec2 vs = view->Size();
    int count = PageCount();
    bool h = PagesHorizontal();
    // The content holds the pages side by side (left to right, or top to bottom), each the view's size.
    glm::vec2 amin = h ? glm::vec2(0, 0) : glm::vec2(0, 1), amax = h ? glm::vec2(0, 1) : glm::vec2(1, 1);
    glm::vec2 pivot = h ? glm::vec2(0, 0.5f) : glm::vec2(0.5f, 1);
    glm::vec2 size = h ? glm::vec2(vs.x * count, 0) : glm::vec2(0, vs.y * count);
    if (content->AnchorMin() != amin || content->AnchorMax() != amax) content->SetAnchors(amin, amax);
    if (content->Pivot() != pivot) content->SetPivot(pivot);
    if (content->SizeDelta() != size) content->SetSizeDelta(size);
    int i = 0;
    for (Transform* c : content->GetTransform().Children()) {
        auto* rt = c->GetSceneObject()->GetComponent<RectTransform>();
        if (!rt || !c->GetSceneObject()->ActiveInHierarchy()) continue;
        glm::vec2 pmin = h ? glm::vec2(0, 0) : glm::vec2(0, 1), pmax = h ? glm::vec2(0, 1) : glm::vec2(1, 1);
        glm::vec2 ppivot = h ? glm::vec2(0, 0.5f) : glm::vec2(0.5f, 1);
        glm::vec2 psize = h ? glm::vec2(vs.x, 0) : glm::vec2(0, vs.y);
        // Vertical pages step in negative y because y points up and the first page is at the top.
        glm::vec2 ppos = h ? glm::vec2(vs.x * i, 0) : glm::vec2(0, -vs.y * i);
        if (rt->AnchorMin() != pmin || rt->AnchorMax() != pmax) rt->SetAnchors(pmin, pmax);
        if (rt->Pivot() != ppivot) rt->SetPivot(ppivot);
        if (rt->SizeDelta() != psize) rt->SetSizeDelta(psize);
        if (rt->AnchoredPosition() != ppos) rt->SetAnchoredPosition(ppos);
        // Advances only for placed pages, so a hidden child leaves no gap.
        ++i;
    }
}

// The anchored position that shows a page: page 2 at length 400 is x = -800, or y = +800 for
// vertical pages. The other axis keeps its current value, so snapping does not disturb it.
glm::vec2 ScrollRect::PagePosition(int page) const {
    RectTransform* content = Content.Get();
    RectTransform* view = ViewRect();
    if (!content || !view) return glm::vec2(0.0f);
    glm::vec2 pos = content->AnchoredPosition();
    float len = PageLength();
    // LayoutPages pins the content's first page to the view's left (or top) edge at position 0.
    if (PagesHorizontal()) pos.x = -len * float(page);
    else pos.y = len * float(page);
    return pos;
}

// The inverse of PagePosition, with the part between pages kept: x = -600 at length 400 gives 1.5.
float ScrollRect::FractionalPage() const {
    RectTransform* content = Content.Get();
    float len = PageLength();
    if (!content || len <= 0) return 0.0f;
    glm::vec2 p0 = PagePosition(0);
    glm::vec2 pos = content->AnchoredPosition();
    return PagesHorizontal() ? (p0.x - pos.x) / len : (pos.y - p0.y) / len;
}

// Only picks the target and reports a change; the content is moved by LateUpdate or by an instant
// ScrollToPage.
void ScrollRect::SetPage(int page) {
    int count = PageCount();
    // The inner max keeps the upper bound at 0 when there are no pages, since std::clamp needs its
    // bounds in order.
    page = std::clamp(page, 0, std::max(count - 1, 0));
    bool changed = page != targetPage_;
    targetPage_ = page;
    if (changed) onPageChanged(targetPage_);
}

void ScrollRect::ScrollToPage(int page, bool instant) {
    SetPage(page);
    snapVelocity_ = glm::vec2(0.0f);
    velocity_ = glm::vec2(0.0f);
    if (instant) {
        // The layout must come first, as the page position assumes its anchors, pivot and page
        // size.
        LayoutPages();
        SetContentPosition(PagePosition(targetPage_));
    }
}

// ------------------------------------------------------------------------------------ drags

void ScrollRect::OnPointerDown(const PointerEventData&) {
    // A touch catches the moving list.
    velocity_ = glm::vec2(0.0f);
}

// Records the finger and content positions that OnDrag measures from. An early return leaves
// dragging_ false, so the rest of that gesture is ignored.
void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    RectTransform* view = ViewRect();
    RectTransform* content = Content.Get();
    if (!view || !content || !IsActiveAndEnabled()) return;
    glm::vec2 local;
    // The drag starts at the press, so the content does not jump by the drag threshold.
    if (!view->ScreenPointToLocal(e.pressPosition, local)) return;
    dragging_ = true;
    pointerStart_ = local;
    contentStart_ = content->AnchoredPosition();
    velocity_ = glm::vec2(0.0f);
    snapVelocity_ = glm::vec2(0.0f);
    dragStartPage_ = targetPage_;
    // Gives LateUpdate a starting point, so the first velocity sample covers only movement of this
    // drag.
    prevPosition_ = contentStart_;
    havePrev_ = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!dragging_) return;
    RectTransform* view = ViewRect();
    RectTransform* content = Content.Get();
    glm::vec2 local;
    if (!view || !content || !view->ScreenPointToLocal(e.position, local)) return;
    // Always measured from the start of the drag, so rounding and edge corrections do not build up
    // from event to event.
    glm::vec2 pos = contentStart_ + (local - pointerStart_);
    // CalculateOffset starts from where the content stands now, hence the difference and not the
    // full position.
    glm::vec2 offset = CalculateOffset(pos - content->AnchoredPosition());
    // This puts the content exactly on the edge; Elastic then gives back part of the pull. An
    // offset of -100 in a 400 view ends about 48 units past the edge, while Clamped stays on it.
    pos += offset;
    if (MovementType == ScrollMovementType::Elastic) {
        glm::vec2 vs = view->Size();
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0) pos[a] -= RubberDelta(offset[a], vs[a]);
    }
    SetContentPosition(pos);
}

// Without paging, velocity_ is kept and carries on as the fling. With paging, a drag of half a
// page or more goes to the nearest page, and a shorter one turns a single page if fast enough:
// from page 1, release at 1.3 goes to 2 at speed 700, but back to 1 at speed 200 with the default
// threshold.
void ScrollRect::OnEndDrag(const PointerEventData&) {
    if (!dragging_) return;
    dragging_ = false;
    if (!Paging) return;
    float frac = FractionalPage();
    float moved = frac - float(dragStartPage_);
    int page = dragStartPage_;
    float speed = PagesHorizontal() ? -velocity_.x : velocity_.y;  // towards later pages
    if (std::abs(moved) >= 0.5f) page = int(std::lround(frac));
    else if (std::abs(speed) >= PageSwipeSpeed) page = dragStartPage_ + (speed > 0 ? 1 : -1);
    // SetPage clamps, so a swipe beyond the first or last page returns to it.
    SetPage(page);
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::Start() {
    LayoutPages();
    if (Paging) SetContentPosition(PagePosition(targetPage_));
}

void ScrollRect::LateUpdate() {
    RectTransform* content = Content.Get();
    if (!content) return;
    float dt = Time::UnscaledDeltaTime();
    // The velocity sample below divides by dt.
    if (dt <= 0) return;
    glm::vec2 pos = content->AnchoredPosition();
    if (dragging_) {
        // Velocity follows the finger, smoothed, for the fling when it lets go.
        if (havePrev_) velocity_ += ((pos - prevPosition_) / dt - velocity_) * std::min(dt * 10.0f, 1.0f);
    } else if (Paging) {
        // snapVelocity_ was zeroed when the drag began, so the snap starts from rest.
        glm::vec2 target = PagePosition(targetPage_);
        glm::vec2 next = pos;
        for (int a = 0; a < 2; ++a) next[a] = SmoothDamp(pos[a], target[a], snapVelocity_[a], PageSnapTime, dt);
        // Ends the endless approach; from then on the position is unchanged and SetContentPosition
        // raises no more events.
        if (glm::length(next - target) < 0.01f) next = target;
        SetContentPosition(next);
    } else {
        glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
        glm::vec2 next = pos;
        for (int a = 0; a < 2; ++a) {
            if (MovementType == ScrollMovementType::Elastic && offset[a] != 0) {
                float v = velocity_[a];
                // The spring starts from the current velocity, so a fling runs past the edge
                // before it is drawn back.
                next[a] = SmoothDamp(pos[a], pos[a] + offset[a], v, Elasticity, dt);
                velocity_[a] = std::abs(v) < 1.0f ? 0.0f : v;
            } else if (Inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
                // speed of 1000 falls to 135 after one second.
                velocity_[a] *= std::pow(DecelerationRate, dt);
                if (std::abs(velocity_[a]) < 1.0f) velocity_[a] = 0.0f;
                next[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0.0f;
            }
        }
        // Corrects the step before it is written, so the content never shows past the edge.
        if (MovementType == ScrollMovementType::Clamped) next += CalculateOffset(next - pos);
        SetContentPosition(next);
    }
    // Taken after this frame's movement, so the next drag sample measures only what OnDrag adds.
    prevPosition_ = content->AnchoredPosition();
    havePrev_ = true;
}

struct ScrollRectFields {
    static void Register() {
        using S = ScrollRect;
        [[maybe_unused]] static TypeBuilder<S> reg = TypeBuilder<S>("ScrollRect")
                                        .Base<Component>()
                                        .Field("Content", &S::Content)
                                        .Field("Viewport", &S::Viewport)
                                        .Field("Horizontal", &S::Horizontal)
                                        .Field("Vertical", &S::Vertical)
                                        .Field("MovementType", &S::MovementType)
                                        .Field("Elasticity", &S::Elasticity)
                                        .Field("Inertia", &S::Inertia)
                                        .Field("DecelerationRate", &S::DecelerationRate)
                                        .Field("Paging", &S::Paging)
                                        .Field("PageSnapTime", &S::PageSnapTime)
                                        .Field("PageSwipeSpeed", &S::PageSwipeSpeed);
    }
};
// The comma expression runs Register during static initialization; the static builder inside it is
// constructed once.
static const bool g_scrollRectRegistered = (ScrollRectFields::Register(), true);

}  // namespace engine
