// What a UI component receives when the finger presses, drags and lifts over it. A component on
// the pressed element (or on its nearest ancestor that has one) implements the interfaces it cares
// about: a shop card shrinks on pointer down and buys on click, the start panel begins the game on
// pointer down, a scroll view follows drags.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {

class SceneObject;

struct PointerEventData {
    int button = 0;
    glm::vec2 position{0.0f};       // pixels, origin bottom-left
    glm::vec2 delta{0.0f};          // pixels moved since the last event
    glm::vec2 pressPosition{0.0f};
    Ref<SceneObject> pointerPress;  // the object that took the pointer down
    Ref<SceneObject> pointerDrag;   // the object that takes the drag
    Ref<SceneObject> hovered;       // top-most raycast target under the pointer
    bool dragging = false;
    bool eligibleForClick = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
// The pointer moved onto or off an element (or one of its children).
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};
// A down and an up on the same element, without a drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};

}  // namespace engine
