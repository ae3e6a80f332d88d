/*
 * Fits overlay canvases to the window and holds the small helpers for groups, safe areas and
 * window fills. For a root overlay, UpdateCanvas takes the play area from PlayAreaFor, turns it
 * into a scale through ScaleFor, then sizes and poses the rect so that its world space equals
 * window pixels. World-space canvases keep their own pose and reach pixels through the camera data
 * that Mapping collects. The group queries walk up the parents from an object, while the two Fit
 * methods derive a rect's anchors or offsets from pixel areas.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/WindowFill.h"

namespace engine {

bool CanvasMapping::ToPixel(const glm::vec3& world, glm::vec2& pixel) const {
    if (!perspective) {
        pixel = glm::vec2(world);
        return true;
    }
    glm::vec4 clip = worldToClip * glm::vec4(world, 1.0f);
    // A w near zero or negative means the point is at or behind the camera, where the divide would
    // blow up or mirror it; pixel is then left unwritten.
    if (clip.w <= 1e-5f) return false;
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Maps -1..1 to 0..1 and then into the viewport, so an ndc of 0 lands on the viewport's
    // centre.
    pixel = glm::vec2(viewport.x, viewport.y) + (ndc * 0.5f + 0.5f) * glm::vec2(viewport.z, viewport.w);
    return true;
}

glm::vec4 Canvas::PlayAreaFor(glm::vec2 screen) const {
    float inset = 0.0f;
    // An inset of half the window height or more is ignored, so the strip can't squeeze out the
    // layout.
    if (RenderMode != CanvasRenderMode::WorldSpace && KeepsClearOfBottomInset && BottomInsetPixels > 0.0f && BottomInsetPixels < screen.y * 0.5f)
        inset = std::round(BottomInsetPixels);
    float h = screen.y - inset;
    if (RenderMode == CanvasRenderMode::WorldSpace || !(MaxAspect > 0) || h <= 0 || screen.x <= h * MaxAspect)
        return {0, inset, screen.x, h};
    // With a 1920 x 1080 window, no inset and MaxAspect 0.5625, the width 607.5 rounds to 608 and
    // the left edge is (1920 - 608) / 2 = 656. Rounding keeps the area on whole pixels.
    float w = std::round(h * MaxAspect);
    return {std::floor((screen.x - w) * 0.5f), inset, w, h};
}

float Canvas::ScaleFor(glm::vec2 window) const {
    if (ScaleMode == CanvasScaleMode::ConstantPixelSize) return ScaleFactor > 0 ? ScaleFactor : 1.0f;
    // Ratios are taken against the play area, not the window, so side bars and the bottom inset
    // don't inflate the scale.
    glm::vec4 area = PlayAreaFor(window);
    glm::vec2 screen(area.z, area.w);
    if (ReferenceResolution.x <= 0 || ReferenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    if (ScreenMatchMode == CanvasScreenMatchMode::Expand)
        return std::min(screen.x / ReferenceResolution.x, screen.y / ReferenceResolution.y);
    if (ScreenMatchMode == CanvasScreenMatchMode::Shrink)
        return std::max(screen.x / ReferenceResolution.x, screen.y / ReferenceResolution.y);
    // Blend in log space so matching halfway between width and height treats both alike.
    float lw = std::log2(screen.x / ReferenceResolution.x);
    float lh = std::log2(screen.y / ReferenceResolution.y);
    float m = std::clamp(MatchWidthOrHeight, 0.0f, 1.0f);
    // With ratios 2 and 0.5 and m = 0.5, the logs 1 and -1 average to 0, giving scale 1; a plain
    // average would give 1.25.
    return std::exp2(lw + (lh - lw) * m);
}

// Disabled canvases among the ancestors don't count, so switching off an outer canvas can make an
// inner one a root.
bool Canvas::IsRootCanvas() const {
    for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (auto* c = t->GetSceneObject()->GetComponent<Canvas>(); c && c->Enabled()) return false;
    return true;
}

CanvasMapping Canvas::Mapping() const {
    CanvasMapping m;
    if (RenderMode != CanvasRenderMode::WorldSpace) return m;
    m.perspective = true;
    Camera* cam = Camera::Main();
    if (!cam) {
        // The mapping stays marked as perspective but invalid, so callers must check valid before
        // using ToPixel.
        m.valid = false;
        return m;
    }
    m.worldToClip = cam->ViewProjection();
    m.viewport = cam->PixelRect();
    return m;
}

RectTransform* Canvas::GetRectTransform() const { return GetComponent<RectTransform>(); }

// Apart from the driven flag and scale_, values are compared before they are set, so an unchanged
// window leaves the rect and pose unwritten.
void Canvas::UpdateCanvas(glm::vec2 screen) {
    RectTransform* rt = GetRectTransform();
    if (!rt || !IsRootCanvas()) {
        if (rt) rt->SetDrivenByCanvas(false);
        return;
    }
    rt->SetDrivenByCanvas(true);
    if (RenderMode == CanvasRenderMode::WorldSpace) {
        scale_ = 1.0f;
        return;
    }
    scale_ = ScaleFor(screen);
    glm::vec4 area = PlayAreaFor(screen);
    // Size is in canvas units: a 540 pixel wide area at scale 0.5 becomes 1080 units, and the
    // transform's scale brings it back to 540 pixels.
    glm::vec2 size = glm::vec2(area.z, area.w) / scale_;
    if (rt->Pivot() != glm::vec2(0.5f)) rt->SetPivot(glm::vec2(0.5f));
    if (rt->SizeDelta() != size) rt->SetSizeDelta(size);
    Transform& t = GetTransform();
    glm::vec3 centre(area.x + area.z * 0.5f, area.y + area.w * 0.5f, 0.0f);
    if (!t.Parent()) {
        if (t.LocalPosition() != centre) t.SetLocalPosition(centre);
        if (t.LocalScale() != glm::vec3(scale_)) t.SetLocalScale(glm::vec3(scale_));
        if (t.LocalRotation() != glm::quat(1, 0, 0, 0)) t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    } else {
        // Under a plain parent: keep the canvas on the window whatever the parent's pose.
        if (glm::length(t.Position() - centre) > 1e-4f) t.SetPosition(centre);
        if (t.Rotation() != glm::quat(1, 0, 0, 0)) t.SetRotation(glm::quat(1, 0, 0, 0));
        glm::vec3 parentScale = t.Parent()->LossyScale();
        // Dividing by the parent's scale cancels it: for scale_ 0.5 under a parent scaled by 2,
        // the local scale is 0.25. A zero axis counts as 1 to avoid dividing by zero.
        glm::vec3 want(scale_ / (parentScale.x != 0 ? parentScale.x : 1.0f), scale_ / (parentScale.y != 0 ? parentScale.y : 1.0f),
                       scale_ / (parentScale.z != 0 ? parentScale.z : 1.0f));
        if (glm::length(t.LocalScale() - want) > 1e-6f) t.SetLocalScale(want);
    }
}

void Canvas::Awake() {
    // UpdateCanvas does nothing without a RectTransform, so one is added if absent.
    if (!GetComponent<RectTransform>()) GetSceneObject()->AddComponent<RectTransform>();
    UiSystem::Ensure();
}
void Canvas::OnEnable() {
    if (UiSystem* s = UiSystem::Ensure()) s->RegisterCanvas(this);
}
void Canvas::OnDisable() {
    // Asks only for the current system and tolerates none, so a canvas can still be disabled once
    // the UI is gone.
    if (UiSystem* s = UiSystem::Current()) s->UnregisterCanvas(this);
}

// ---------------------------------------------------------------------------- small pieces

float CanvasGroup::EffectiveAlpha(const SceneObject* obj) {
    float a = 1.0f;
    for (const Transform* t = obj ? &obj->GetTransform() : nullptr; t; t = t->Parent()) {
        auto* g = t->GetSceneObject()->GetComponent<CanvasGroup>();
        if (!g || !g->Enabled()) continue;
        a *= g->Alpha;
        // Checked after the group's own alpha is applied: it cuts off the groups above, not
        // itself.
        if (g->IgnoreParentGroups) break;
    }
    return a;
}

bool CanvasGroup::AllowsInteraction(const SceneObject* obj) {
    for (const Transform* t = obj ? &obj->GetTransform() : nullptr; t; t = t->Parent()) {
        auto* g = t->GetSceneObject()->GetComponent<CanvasGroup>();
        if (!g || !g->Enabled()) continue;
        // One refusing group decides the result, and it is tested before IgnoreParentGroups, so a
        // group that ignores its parents can still refuse.
        if (!g->Interactable) return false;
        if (g->IgnoreParentGroups) break;
    }
    return true;
}

// Same walk as AllowsInteraction but on BlocksRaycasts, so an object can be non-interactable and
// still receive raycasts.
bool CanvasGroup::AllowsRaycasts(const SceneObject* obj) {
    for (const Transform* t = obj ? &obj->GetTransform() : nullptr; t; t = t->Parent()) {
        auto* g = t->GetSceneObject()->GetComponent<CanvasGroup>();
        if (!g || !g->Enabled()) continue;
        if (!g->BlocksRaycasts) return false;
        if (g->IgnoreParentGroups) break;
    }
    return true;
}

void SafeArea::Fit(glm::vec2 screen, glm::vec4 safe) {
    auto* rt = GetComponent<RectTransform>();
    if (!rt || screen.x <= 0 || screen.y <= 0) return;
    // A negative width stands for no safe area given, and the whole screen is used.
    if (safe.z < 0) safe = {0, 0, screen.x, screen.y};
    // Anchors are fractions of the screen: on a 1000 x 2000 screen, a safe area from y = 100 with
    // height 1800 gives anchors 0.05 to 0.95 vertically. This fits only if the parent rect covers
    // the whole screen.
    glm::vec2 min = glm::clamp(glm::vec2(safe.x, safe.y) / screen, glm::vec2(0.0f), glm::vec2(1.0f));
    glm::vec2 max = glm::clamp(glm::vec2(safe.x + safe.z, safe.y + safe.w) / screen, glm::vec2(0.0f), glm::vec2(1.0f));
    if (rt->AnchorMin() != min || rt->AnchorMax() != max) rt->SetAnchors(min, max);
    // Zero size delta and position make the rect coincide with its anchors.
    if (rt->SizeDelta() != glm::vec2(0.0f)) rt->SetSizeDelta(glm::vec2(0.0f));
    if (rt->AnchoredPosition() != glm::vec2(0.0f)) rt->SetAnchoredPosition(glm::vec2(0.0f));
}

void WindowFill::Fit(glm::vec2 window) {
    auto* rt = GetComponent<RectTransform>();
    RectTransform* parent = rt ? rt->ParentRect() : nullptr;
    if (!parent || window.x <= 0 || window.y <= 0) return;
    glm::vec3 c[4];
    parent->GetWorldCorners(c);
    // The x scale serves both axes, so the parent is expected to be scaled uniformly.
    const float s = parent->GetTransform().LossyScale().x;
    if (!(std::abs(s) > 1e-6f)) return;
    const glm::vec2 lo = glm::min(glm::vec2(c[0]), glm::vec2(c[2])), hi = glm::max(glm::vec2(c[0]), glm::vec2(c[2]));
    // Offsets are measured from the parent's edges in its own units. If the parent spans x 656 to
    // 1264 in a 1920 wide window at scale 0.5, they are -1312 and 1312.
    const glm::vec2 offMin = (glm::vec2(0.0f) - lo) / s, offMax = (window - hi) / s;
    if (rt->AnchorMin() != glm::vec2(0.0f) || rt->AnchorMax() != glm::vec2(1.0f)) rt->SetAnchors(glm::vec2(0.0f), glm::vec2(1.0f));
    // The tolerance keeps float noise in the corners from rewriting the offsets on each call.
    if (glm::length(rt->OffsetMin() - offMin) > 1e-3f) rt->SetOffsetMin(offMin);
    if (glm::length(rt->OffsetMax() - offMax) > 1e-3f) rt->SetOffsetMax(offMax);
}

static TypeBuilder<Canvas> g_canvasType = TypeBuilder<Canvas>("Canvas")
                                              .Base<Component>()
                                              .Field("RenderMode", &Canvas::RenderMode)
                                              .Field("SortOrder", &Canvas::SortOrder)
                                              .Field("ScaleMode", &Canvas::ScaleMode)
                                              .Field("ReferenceResolution", &Canvas::ReferenceResolution)
                                              .Field("ScreenMatchMode", &Canvas::ScreenMatchMode)
                                              .Field("MatchWidthOrHeight", &Canvas::MatchWidthOrHeight)
                                              .Field("MaxAspect", &Canvas::MaxAspect)
                                              .Field("KeepsClearOfBottomInset", &Canvas::KeepsClearOfBottomInset)
                                              .Field("ScaleFactor", &Canvas::ScaleFactor);
static TypeBuilder<CanvasGroup> g_groupType = TypeBuilder<CanvasGroup>("CanvasGroup")
                                                  .Base<Component>()
                                                  .Field("Alpha", &CanvasGroup::Alpha)
                                                  .Field("Interactable", &CanvasGroup::Interactable)
                                                  .Field("BlocksRaycasts", &CanvasGroup::BlocksRaycasts)
                                                  .Field("IgnoreParentGroups", &CanvasGroup::IgnoreParentGroups);
static TypeBuilder<RectMask> g_rectMaskType = TypeBuilder<RectMask>("RectMask").Base<Component>();
// Static initializers in one file run top to bottom, so RectMask is registered before Mask names
// it as base.
static TypeBuilder<Mask> g_maskType = TypeBuilder<Mask>("Mask").Base<RectMask>().Field("ShowMaskGraphic", &Mask::ShowMaskGraphic);
static TypeBuilder<SafeArea> g_safeAreaType = TypeBuilder<SafeArea>("SafeArea").Base<Component>();
static TypeBuilder<WindowFill> g_windowFillType = TypeBuilder<WindowFill>("WindowFill").Base<Component>();

}  // namespace engine
