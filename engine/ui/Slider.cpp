/*
 * Turns a pointer position into a value and the value into anchors for the fill and handle. A
 * press or drag goes from screen pixel to a 0..1 fraction of the track, then through SetValue,
 * which clamps, redraws and raises onValueChanged if the stored value changed. Start does the same
 * clamping and drawing for the initial value, without the event.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Clamp(float v) const {
    // MinValue may be the larger of the two; std::clamp needs ordered bounds.
    float lo = std::min(MinValue, MaxValue), hi = std::max(MinValue, MaxValue);
    // NaN would pass through std::clamp, so it and both infinities become the lower bound.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (WholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    // Compares stored values: with WholeNumbers, dragging from 3 to 3.4 rounds back to 3 and
    // raises nothing.
    if (value_ != before) onValueChanged(value_);
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero. A reversed one works: from 10 to 0, a value of 7 gives
    // 0.3.
    if (MaxValue == MinValue) return 0.0f;
    return std::clamp((value_ - MinValue) / (MaxValue - MinValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(MinValue + (MaxValue - MinValue) * std::clamp(n, 0.0f, 1.0f)); }

RectTransform* Slider::TrackRect() const {
    // The fill's (or handle's) parent is the area the value spans; without either, the slider itself.
    for (RectTransform* r : {FillRect.Get(), HandleRect.Get()})
        if (r)
            if (RectTransform* p = r->ParentRect()) return p;
    return GetComponent<RectTransform>();
}

// Places both parts purely by anchors, so they follow the track when it is resized. At 0.3, a
// left-to-right fill spans 0..0.3 and a right-to-left one 0.7..1, with the handle at 0.3 or 0.7.
void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    bool reverse = Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom;
    int axis = (Direction == SliderDirection::BottomToTop || Direction == SliderDirection::TopToBottom) ? 1 : 0;
    if (RectTransform* fill = FillRect.Get()) {
        glm::vec2 mn(0.0f), mx(1.0f);
        if (reverse) mn[axis] = 1.0f - n;
        else mx[axis] = n;
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = HandleRect.Get()) {
        glm::vec2 mn(0.0f), mx(1.0f);
        mn[axis] = mx[axis] = reverse ? 1.0f - n : n;
        handle->SetAnchors(mn, mx);
    }
}

void Slider::SetFromPointer(glm::vec2 pixel) {
    RectTransform* track = TrackRect();
    glm::vec2 local;
    if (!track || !track->ScreenPointToLocal(pixel, local)) return;
    UiRect r = track->Rect();
    int axis = (Direction == SliderDirection::BottomToTop || Direction == SliderDirection::TopToBottom) ? 1 : 0;
    float len = axis == 0 ? r.width : r.height;
    if (len <= 0) return;
    // Measured from the rectangle's low edge, wherever its origin is: a track from -100 to 100
    // touched at -40 gives 60 / 200 = 0.3. Positions beyond the ends are clamped by
    // SetNormalizedValue.
    float n = ((axis == 0 ? local.x - r.x : local.y - r.y)) / len;
    if (Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom) n = 1.0f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    if (!IsInteractable()) return;
    // The base records the press, which the pressed tint depends on.
    Selectable::OnPointerDown(e);
    SetFromPointer(e.position);
}

void Slider::OnBeginDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::Start() { SetValueWithoutNotify(value_); }

struct SliderFields {
    static void Register() {
        // The Value setter writes the field directly, without clamping, drawing or an event; Start
        // clamps and draws it. The private field is reachable because Slider names this struct a
        // friend.
        [[maybe_unused]] static TypeBuilder<Slider> reg = TypeBuilder<Slider>("Slider")
                                             .Base<Selectable>()
                                             .Field("FillRect", &Slider::FillRect)
                                             .Field("HandleRect", &Slider::HandleRect)
                                             .Field("Direction", &Slider::Direction)
                                             .Field("MinValue", &Slider::MinValue)
                                             .Field("MaxValue", &Slider::MaxValue)
                                             .Field("WholeNumbers", &Slider::WholeNumbers)
                                             .Property<float>("Value", [](const Slider& s) { return s.value_; },
                                                              [](Slider& s, const float& v) { s.value_ = v; });
    }
};
static const bool g_sliderRegistered = (SliderFields::Register(), true);

}  // namespace engine
