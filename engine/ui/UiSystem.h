// Runs the UI each frame. Right after input is read it lays out every canvas, finds the element
// under the finger (top-most drawn first), sends pointer down, up, click and drag to the component
// that handles them, and marks the press as taken by the UI so gameplay does not start a tape
// strip under a button. The renderer calls Draw after the 3D pass to paint every canvas in order.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Subsystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Canvas;
class Graphic;
class IUiPainter;
class SceneObject;
class Selectable;
class UiDrawContext;

class UiSystem : public Subsystem {
public:
    UiSystem();
    ~UiSystem() override;
    const char* Name() const override { return "UI"; }
    void BeginFrame() override;
    void OnShutdown() override;

    // The current App's UI, added (after the input subsystem) when missing.
    static UiSystem* Ensure();
    static UiSystem* Current();

    // Paints every canvas: world-space ones, then overlays, each in increasing sort order.
    void Draw(IUiPainter& painter);
    // Lays out every canvas now (done each frame before pointer handling and before drawing).
    void UpdateLayout();

    // The top-most raycast target under a window pixel; null when the pixel is over no UI.
    Graphic* Raycast(glm::vec2 pixel);
    // Every raycast target under the pixel, top-most first.
    void RaycastAll(glm::vec2 pixel, std::vector<Graphic*>& out);

    // The window's safe area in pixels (x, y, w, h); w < 0 means the whole window.
    void SetSafeArea(glm::vec4 pixels) { safeArea_ = pixels; }
    glm::vec4 SafeAreaPixels() const;
    glm::vec2 ScreenSize() const;

    // Pixels the finger must move before a press becomes a drag (and stops being a click).
    float DragThreshold = 10.0f;

    const PointerEventData& Pointer() const { return pointer_; }

    void RegisterCanvas(Canvas* c);
    void UnregisterCanvas(Canvas* c);

private:
    struct Item {
        Ref<Graphic> graphic;
        glm::vec4 clip;
        float alpha;
        bool raycast;
        bool draw;
        uint16_t canvas;
    };
    void BuildLists();
    void Visit(Transform& t, glm::vec4 clip, float alpha, bool blocks, uint16_t canvas, glm::vec2 screen);
    void ProcessPointer();
    void UpdatePressedInside(SceneObject* hoveredObj);

    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> order_;
    std::vector<CanvasMapping> mappings_;
    std::vector<Item> items_;
    std::vector<Graphic*> hits_;
    std::vector<Selectable*> selectables_;  // UpdatePressedInside's list
    glm::vec4 safeArea_{0, 0, -1, -1};
    PointerEventData pointer_;
    Ref<SceneObject> clickTarget_;
    bool gesture_ = false;
    bool pressOnUI_ = false;
    std::unique_ptr<UiDrawContext> drawContext_;  // kept so its buffers keep their capacity
};

}  // namespace engine
