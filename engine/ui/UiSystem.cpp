/*
 * Lays out the canvases, finds what lies under the pointer, sends pointer events and draws.
 * UpdateLayout sorts the active root canvases and places their elements; BuildLists then flattens
 * the trees into items_, in drawing order, each with its inherited clip, alpha and raycast state.
 * Draw walks that list forwards and RaycastAll backwards, so the element drawn last is hit first.
 * BeginFrame runs layout, lists and ProcessPointer in that order, since hit tests need the current
 * list. Press, drag and click state lives in pointer_, gesture_, pressOnUI_ and clickTarget_ from
 * one frame to the next.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSubsystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/WindowFill.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiDrawContext.h"

namespace engine {

namespace {

// A negative width means no clipping at all, while a width of 0 is a real but empty clip;
// Intersect, InClip and Draw rely on that difference.
constexpr glm::vec4 kNoClip{0, 0, -1, -1};
const std::vector<std::unique_ptr<Component>> kNoComponents;

glm::vec4 Intersect(const glm::vec4& a, const glm::vec4& b) {
    if (a.z < 0) return b;
    if (b.z < 0) return a;
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
    // Clamped at 0 because a negative width would read as unclipped. {0, 0, 100, 100} with {80,
    // 50, 50, 20} gives {80, 50, 20, 20}; rectangles that lie apart give a size of 0 on at least
    // one axis.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool InClip(const glm::vec4& clip, glm::vec2 p) {
    return clip.z < 0 || (p.x >= clip.x && p.y >= clip.y && p.x <= clip.x + clip.z && p.y <= clip.y + clip.w);
}

// The nearest component of type H on obj or above it that is active and enabled, and its object.
template <class H> H* FindHandler(SceneObject* obj, SceneObject** where = nullptr) {
    // The out parameter is written only on success, so callers set it to null first.
    for (Transform* t = obj ? &obj->GetTransform() : nullptr; t; t = t->Parent()) {
        SceneObject* o = t->GetSceneObject();
        for (const auto& owned : o->Components()) {
            Component* c = owned.get();
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* h = ComponentCast<H>(c)) {
                if (where) *where = o;
                return h;
            }
        }
    }
    return nullptr;
}

// Handlers on one object only (the press and drag targets were found already). Iterates a copy:
// a handler may add or remove components.
template <class H> void SendTo(SceneObject* obj, void (H::*fn)(const PointerEventData&), const PointerEventData& e) {
    if (!obj) return;
    // The copies are kept, one per nesting (a handler may send again), so a press allocates nothing.
    static thread_local std::deque<std::vector<Component*>> copies;
    static thread_local size_t depth = 0;
    if (copies.size() <= depth) copies.emplace_back();
    // A reference into the deque stays valid when a nested send appends another list at the end,
    // which a vector would not promise. Raising depth before the handlers run makes that nested
    // send take the next list instead of overwriting this one.
    std::vector<Component*>& list = copies[depth];
    obj->GetComponents(list);
    ++depth;
    for (Component* c : list) {
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* h = ComponentCast<H>(c)) (h->*fn)(e);
    }
    --depth;
}

bool IsSelfOrAncestor(const SceneObject* ancestor, const SceneObject* obj) {
    if (!ancestor) return false;
    for (const Transform* t = obj ? &obj->GetTransform() : nullptr; t; t = t->Parent())
        if (t->GetSceneObject() == ancestor) return true;
    return false;
}

// Works from parent to child, with the fitting components of an object handled before its own
// ApplyLayout. An inactive object ends the walk for everything below it.
void LayoutWalk(Transform& t, glm::vec2 screen, glm::vec4 safe, glm::vec2 window, bool overlay) {
    SceneObject* obj = t.GetSceneObject();
    if (!obj->ActiveInHierarchy()) return;
    if (auto* sa = obj->GetComponent<SafeArea>(); sa && sa->Enabled()) sa->Fit(screen, safe);
    if (auto* wf = obj->GetComponent<WindowFill>(); wf && wf->Enabled() && overlay) wf->Fit(window);
    if (auto* sr = obj->GetComponent<ScrollRect>(); sr && sr->Enabled()) sr->LayoutPages();
    if (auto* rt = obj->GetComponent<RectTransform>()) rt->ApplyLayout();
    for (Transform* c : t.Children()) LayoutWalk(*c, screen, safe, window, overlay);
}

}  // namespace

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Current() {
    App* app = App::Current();
    return app ? app->GetSubsystem<UiSystem>() : nullptr;
}

UiSystem* UiSystem::Ensure() {
    App* app = App::Current();
    if (!app) return nullptr;
    if (auto* s = app->GetSubsystem<UiSystem>()) return s;
    // Pointer handling reads this frame's input edges, so input must be polled first.
    InputSubsystem::Ensure();
    return app->AddSubsystem<UiSystem>();
}

void UiSystem::OnShutdown() {
    canvases_.clear();
    order_.clear();
    items_.clear();
}

void UiSystem::RegisterCanvas(Canvas* c) {
    if (!c) return;
    for (auto& r : canvases_)
        if (r.Get() == c) return;
    canvases_.push_back(Ref<Canvas>(c));
}

void UiSystem::UnregisterCanvas(Canvas* c) {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [&](const Ref<Canvas>& r) { return !r || r.Get() == c; }),
                    canvases_.end());
}

glm::vec2 UiSystem::ScreenSize() const { return Input::ScreenSize(); }

glm::vec4 UiSystem::SafeAreaPixels() const {
    glm::vec2 s = ScreenSize();
    if (safeArea_.z < 0) return {0, 0, s.x, s.y};
    return safeArea_;
}

void UiSystem::UpdateLayout() {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& r) { return !r; }), canvases_.end());
    order_.clear();
    for (auto& r : canvases_) {
        Canvas* c = r.Get();
        // Nested canvases are left out here and reached as ordinary children of their root in
        // LayoutWalk and Visit, so their elements are not listed twice.
        if (!c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
        order_.push_back(c);
    }
    // World-space canvases first, then overlays; each group by sort order, ties in registration order.
    // An insertion sort: stable like std::stable_sort over a handful of canvases, without the
    // buffer that one allocates every frame.
    auto before = [](const Canvas* a, const Canvas* b) {
        bool wa = a->RenderMode == CanvasRenderMode::WorldSpace, wb = b->RenderMode == CanvasRenderMode::WorldSpace;
        if (wa != wb) return wa;
        return a->SortOrder < b->SortOrder;
    };
    for (size_t i = 1; i < order_.size(); ++i) {
        Canvas* c = order_[i];
        size_t j = i;
        // The comparison is false for equals, so a canvas stops behind one of the same order:
        // A(5), B(0), C(5) of one render mode end as B, A, C.
        for (; j > 0 && before(c, order_[j - 1]); --j) order_[j] = order_[j - 1];
        order_[j] = c;
    }
    glm::vec2 screen = ScreenSize();
    glm::vec4 safe = SafeAreaPixels();
    for (Canvas* c : order_) {
        c->UpdateCanvas(screen);
        // Safe areas below a canvas fit the part of the safe rectangle inside its play area.
        glm::vec4 area = c->PlayAreaFor(screen);
        // Intersects the safe rectangle with the play area, then makes it relative to the area's
        // corner. Safe {150, 0, 800, 500} and area {100, 0, 800, 500} overlap from x 150 to 900,
        // which gives {50, 0, 750, 500}.
        glm::vec2 lo = glm::max(glm::vec2(safe.x, safe.y), glm::vec2(area.x, area.y));
        glm::vec2 hi = glm::min(glm::vec2(safe.x + safe.z, safe.y + safe.w), glm::vec2(area.x + area.z, area.y + area.w));
        glm::vec4 areaSafe(lo - glm::vec2(area.x, area.y), glm::max(hi - lo, glm::vec2(0.0f)));
        LayoutWalk(c->GetTransform(), glm::vec2(area.z, area.w), areaSafe, screen, c->RenderMode != CanvasRenderMode::WorldSpace);
    }
}

void UiSystem::BuildLists() {
    items_.clear();
    mappings_.clear();
    glm::vec2 screen = ScreenSize();
    for (size_t i = 0; i < order_.size(); ++i) {
        // An item stores its canvas as an index into mappings_, so the two lists are cleared and
        // filled together.
        mappings_.push_back(order_[i]->Mapping());
        Visit(order_[i]->GetTransform(), kNoClip, 1.0f, true, static_cast<uint16_t>(i), screen);
    }
}

void UiSystem::Visit(Transform& t, glm::vec4 clip, float alpha, bool blocks, uint16_t canvas, glm::vec2 screen) {
    SceneObject* obj = t.GetSceneObject();
    if (!obj->ActiveInHierarchy()) return;
    if (auto* g = obj->GetComponent<CanvasGroup>(); g && g->Enabled()) {
        // The clip, alpha and blocks arguments are passed by value, so a change here reaches this
        // object's subtree and not its siblings. A group at 0.5 inside another at 0.5 gives 0.25;
        // with IgnoreParentGroups it gives 0.5. The clip is inherited either way.
        if (g->IgnoreParentGroups) {
            alpha = g->Alpha;
            blocks = g->BlocksRaycasts;
        } else {
            alpha *= g->Alpha;
            blocks = blocks && g->BlocksRaycasts;
        }
    }
    auto* mask = obj->GetComponent<RectMask>();
    bool masking = mask && mask->Enabled();
    auto* fullMask = mask ? ComponentCast<Mask>(mask) : nullptr;
    // Most elements are groups without a graphic: the object's remembered answer skips the walk.
    const bool hasGraphic = obj->GetComponent<Graphic>() != nullptr;
    for (const auto& owned : hasGraphic ? obj->Components() : kNoComponents) {  // no copy: runs for every element twice a frame
        auto* g = ComponentCast<Graphic>(owned.get());
        if (!g || !g->IsActiveAndEnabled()) continue;
        // A hidden mask graphic still gets an item, so it can take raycasts without being drawn.
        bool draw = !(masking && fullMask && !fullMask->ShowMaskGraphic);
        items_.push_back({Ref<Graphic>(g), clip, alpha, g->RaycastTarget && blocks, draw, canvas});
    }
    // Comes after the object's own graphics were listed, so a mask clips its children and not
    // itself. The clip is the upright bounding box of the four screen corners, also when the
    // element is rotated.
    if (masking) {
        glm::vec4 own = kNoClip;
        if (auto* rt = obj->GetComponent<RectTransform>()) {
            glm::vec2 c[4];
            if (rt->GetScreenCorners(c)) {
                glm::vec2 lo = c[0], hi = c[0];
                for (int i = 1; i < 4; ++i) {
                    lo = glm::min(lo, c[i]);
                    hi = glm::max(hi, c[i]);
                }
                own = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            } else {
                own = {0, 0, 0, 0};  // cannot be placed on screen: nothing below it shows
            }
        }
        clip = Intersect(clip, own);
    }
    for (Transform* c : t.Children()) Visit(*c, clip, alpha, blocks, canvas, screen);
}

void UiSystem::BeginFrame() {
    UpdateLayout();
    BuildLists();
    ProcessPointer();
}

void UiSystem::RaycastAll(glm::vec2 pixel, std::vector<Graphic*>& out) {
    out.clear();
    for (size_t i = items_.size(); i-- > 0;) {
        const Item& it = items_[i];
        if (!it.raycast) continue;
        Graphic* g = it.graphic.Get();
        // The list may be older than this call, so each graphic is tested again for being alive,
        // enabled and a raycast target.
        if (!g || !g->IsActiveAndEnabled() || !g->RaycastTarget) continue;
        if (it.canvas >= mappings_.size() || !mappings_[it.canvas].valid) continue;
        if (!InClip(it.clip, pixel) || !g->HitTest(pixel)) continue;
        if (!CanvasGroup::AllowsRaycasts(g->GetSceneObject())) continue;
        out.push_back(g);
    }
}

Graphic* UiSystem::Raycast(glm::vec2 pixel) {
    RaycastAll(pixel, hits_);
    return hits_.empty() ? nullptr : hits_.front();
}

void UiSystem::UpdatePressedInside(SceneObject* hoveredObj) {
    SceneObject* press = pointer_.pointerPress.Get();
    if (!press) return;
    bool inside = IsSelfOrAncestor(press, hoveredObj);
    press->GetComponents(selectables_);  // every frame of a press: the list keeps its room
    for (Selectable* s : selectables_) s->SetPointerInside(inside);
}

void UiSystem::ProcessPointer() {
    PointerEventData& e = pointer_;
    glm::vec2 pos = Input::MousePosition();
    e.delta = pos - e.position;
    e.position = pos;
    e.button = 0;

    Graphic* top = Raycast(pos);
    SceneObject* hoveredObj = top ? top->GetSceneObject() : nullptr;

    // Enter and exit go to the nearest handler above the old and the new element, when they differ.
    SceneObject* oldHovered = e.hovered.Get();
    if (oldHovered != hoveredObj) {
        SceneObject* oldWhere = nullptr;
        SceneObject* newWhere = nullptr;
        IPointerExitHandler* exitH = FindHandler<IPointerExitHandler>(oldHovered, &oldWhere);
        IPointerEnterHandler* enterH = FindHandler<IPointerEnterHandler>(hoveredObj, &newWhere);
        e.hovered = Ref<SceneObject>(hoveredObj);
        // Comparing the objects that hold the handlers, not the hovered elements, keeps a move
        // between two children of one button from sending it an exit and an enter.
        if (oldWhere != newWhere) {
            if (exitH) exitH->OnPointerExit(e);
            if (enterH) enterH->OnPointerEnter(e);
        }
    }

    if (Input::GetMouseButtonDown(0)) {
        gesture_ = true;
        pressOnUI_ = top != nullptr;
        e.pressPosition = pos;
        // Cleared so that the jump from the pointer's last position to the press point is not sent
        // as a drag.
        e.delta = glm::vec2(0.0f);
        e.dragging = false;
        e.eligibleForClick = pressOnUI_;
        e.pointerPress = nullptr;
        e.pointerDrag = nullptr;
        clickTarget_ = nullptr;
        if (pressOnUI_) {
            SceneObject* downObj = nullptr;
            SceneObject* clickObj = nullptr;
            FindHandler<IPointerDownHandler>(hoveredObj, &downObj);
            FindHandler<IPointerClickHandler>(hoveredObj, &clickObj);
            SceneObject* dragObj = nullptr;
            FindHandler<IDragHandler>(hoveredObj, &dragObj);
            // An object without a down handler but with a click handler still counts as pressed.
            // The click target is kept apart, since it may be another object than the one pressed.
            e.pointerPress = Ref<SceneObject>(downObj ? downObj : clickObj);
            e.pointerDrag = Ref<SceneObject>(dragObj);
            clickTarget_ = Ref<SceneObject>(clickObj);
            if (downObj) SendTo<IPointerDownHandler>(downObj, &IPointerDownHandler::OnPointerDown, e);
        }
    }

    if (gesture_ && pressOnUI_) {
        UpdatePressedInside(hoveredObj);
        SceneObject* drag = e.pointerDrag.Get();
        // The distance is measured from the press point, not from the last frame, so a slow drag
        // adds up. The release frame counts too, so a quick swipe still gets its begin and end
        // calls.
        if (drag && !e.dragging && (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0)) &&
            glm::length(pos - e.pressPosition) >= DragThreshold) {
            e.dragging = true;
            SendTo<IBeginDragHandler>(drag, &IBeginDragHandler::OnBeginDrag, e);
            // The drag takes the gesture: a control under the finger that is not the dragged one
            // is let go, and the press is no longer a click.
            SceneObject* press = e.pointerPress.Get();
            if (press && press != drag) {
                SendTo<IPointerUpHandler>(press, &IPointerUpHandler::OnPointerUp, e);
                e.pointerPress = nullptr;
            }
            e.eligibleForClick = false;
        }
        if (e.dragging && drag && e.delta != glm::vec2(0.0f)) SendTo<IDragHandler>(drag, &IDragHandler::OnDrag, e);
    }

    if (Input::GetMouseButtonUp(0) && gesture_) {
        if (pressOnUI_) {
            // Order on release: up, then click, then end of drag. A click needs the same click
            // object under the pointer at press and at release, and no drag in between; sliding
            // off a button before letting go therefore cancels it.
            SceneObject* press = e.pointerPress.Get();
            if (press) SendTo<IPointerUpHandler>(press, &IPointerUpHandler::OnPointerUp, e);
            SceneObject* clickNow = nullptr;
            FindHandler<IPointerClickHandler>(hoveredObj, &clickNow);
            SceneObject* clickObj = clickTarget_.Get();
            if (e.eligibleForClick && clickObj && clickObj == clickNow)
                SendTo<IPointerClickHandler>(clickObj, &IPointerClickHandler::OnPointerClick, e);
            if (e.dragging) {
                if (SceneObject* drag = e.pointerDrag.Get()) SendTo<IEndDragHandler>(drag, &IEndDragHandler::OnEndDrag, e);
            }
        }
        Input::SetPointerOverUI(pressOnUI_);
        gesture_ = false;
        e.dragging = false;
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
        e.pointerDrag = nullptr;
        clickTarget_ = nullptr;
        // Returning here keeps the value set above: the release frame reports where the press
        // began, not what the pointer is over now.
        return;
    }
    if (gesture_ && !Input::GetMouseButton(0) && !Input::GetMouseButtonDown(0)) {
        // The button was let go without a release edge (input reset): end the gesture quietly.
        gesture_ = false;
        e.dragging = false;
    }
    // During a gesture the press decides: one that began outside the UI stays outside while it
    // slides across a panel. With no gesture the hovered element decides.
    Input::SetPointerOverUI(gesture_ ? pressOnUI_ : top != nullptr);
}

void UiSystem::Draw(IUiPainter& painter) {
    // Built again so that changes made after BeginFrame show in this frame.
    UpdateLayout();
    BuildLists();
    if (!drawContext_) drawContext_ = std::make_unique<UiDrawContext>(painter);
    UiDrawContext& ctx = *drawContext_;
    // The context is kept between calls, and its buffers with it, so it must be pointed at the
    // painter given now.
    ctx.SetPainter(painter);
    for (const Item& it : items_) {
        if (!it.draw || it.alpha <= 0.0f) continue;
        Graphic* g = it.graphic.Get();
        if (!g || it.canvas >= mappings_.size() || !mappings_[it.canvas].valid) continue;
        if (it.clip.z >= 0 && (it.clip.z <= 0 || it.clip.w <= 0)) continue;  // masked out entirely
        ctx.BeginElement(g->GetTransform().LocalToWorld(), mappings_[it.canvas], it.clip, it.alpha);
        g->Draw(ctx);
    }
    // Triangles are batched across elements, so the last batch still waits in the context until
    // this call.
    ctx.Flush();
}

}  // namespace engine
