// A value picked by dragging along a bar (the developer console's sliders): a fill that grows with
// the value and a handle that rides on it; pressing anywhere on the bar jumps there.
#pragma once
#include <cstdint>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

enum class SliderDirection : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
public:
    // ---- authored ----
    Ref<RectTransform> FillRect;
    Ref<RectTransform> HandleRect;
    SliderDirection Direction = SliderDirection::LeftToRight;
    float MinValue = 0.0f;
    float MaxValue = 1.0f;
    bool WholeNumbers = false;

    Event<float> onValueChanged;

    float Value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void Start() override;

private:
    friend struct SliderFields;
    float Clamp(float v) const;
    void UpdateVisuals();
    void SetFromPointer(glm::vec2 pixel);
    RectTransform* TrackRect() const;
    float value_ = 0.0f;
};

}  // namespace engine
