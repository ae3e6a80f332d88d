// Where a UI element sits inside its parent's rectangle: anchors (fractions of the parent rect the
// element is pinned to), a pivot, the pivot's offset from the anchors and the size beyond them.
// It lives beside the object's Transform and writes the element's local position from those
// values, so local scale and rotation (pop-in tweens, wiggling badges) come from the Transform as
// for any object, and a tween that moves the local position moves the anchored position with it.
// Units are canvas units: pixels of the 1080 × 1920 reference screen for overlay canvases.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Canvas;

// x, y of the bottom-left corner and the size, in the element's own units.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    const glm::vec2& AnchorMin() const { return anchorMin_; }
    const glm::vec2& AnchorMax() const { return anchorMax_; }
    const glm::vec2& Pivot() const { return pivot_; }
    // The pivot's offset from the point of the anchor rectangle that the pivot fractions name.
    const glm::vec2& AnchoredPosition() const;
    const glm::vec2& SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    // Edges relative to the anchors: bottom-left and top-right corners.
    glm::vec2 OffsetMin() const;
    glm::vec2 OffsetMax() const;
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);
    // Sets the size along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetSize(glm::vec2 size);
    // Fills the parent: anchors 0..1, offsets 0.
    void Stretch();

    // The element's rectangle in its own space (origin at the pivot).
    UiRect Rect() const;
    glm::vec2 Size() const;
    // The rectangle this one is laid out in (the nearest RectTransform above, or the canvas).
    RectTransform* ParentRect() const;
    // The top-most canvas above (or on) this element; null outside any canvas.
    Canvas* RootCanvas() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right. For overlay
    // canvases world space is window pixels.
    void GetWorldCorners(glm::vec3 out[4]) const;
    // Corners in window pixels (world-space canvases through the main camera); false when the
    // element is not on a canvas or is behind the camera.
    bool GetScreenCorners(glm::vec2 out[4]) const;
    // A window pixel turned into this element's own space (through the main camera for
    // world-space canvases); false when that is not possible.
    bool ScreenPointToLocal(glm::vec2 pixel, glm::vec2& local) const;
    bool ContainsScreenPoint(glm::vec2 pixel) const;

    // Writes the local position from the layout values, first adopting any move of the local
    // position made since the last write. The UI runs it for every element each frame.
    void ApplyLayout();
    // Lays out this element and everything below it now (after changing a parent's size).
    void ApplyLayoutRecursive();

    // The root of a canvas places itself; set by Canvas.
    void SetDrivenByCanvas(bool v) { drivenByCanvas_ = v; }
    bool DrivenByCanvas() const { return drivenByCanvas_; }

    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

private:
    friend struct RectTransformFields;
    void Adopt() const;  // folds a foreign local-position change into the anchored position
    glm::vec2 ComputeLocalPosition() const;
    static void LayoutTree(Transform& t);

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    mutable glm::vec2 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{100.0f};
    mutable glm::vec2 lastWritten_{0.0f};
    mutable bool written_ = false;
    bool drivenByCanvas_ = false;
};

}  // namespace engine
