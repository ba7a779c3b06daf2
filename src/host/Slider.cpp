/*
 * Keeps a value within its range and shows it through the anchors of a fill and a handle
 * rectangle. Changes end in SetValueWithoutNotify, which clamps, stores and redraws; SetValue adds
 * the event, and pointer input reaches it as a 0..1 position.
 */
#include "host/Slider.h"

#include <algorithm>
#include <cmath>

#include "host/ViewObject.h"

namespace host {

float Slider::Clamp(float v) const {
    // minValue may be the larger one, but std::clamp needs its bounds in order.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
    // Tells Awake that a value was set before it ran, so initialValue does not overwrite it.
    valueSet_ = true;
    value_ = Clamp(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float old = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping: in a range of 0..10, setting 12 while at 10 raises nothing.
    if (value_ != old) onValueChanged.Raise(value_);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) {
    SetValue(Lerp(minValue, maxValue, Clamp01(n)));
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    int axis = vertical ? 1 : 0;
    if (ViewObject* f = fillRect.Get()) {
        Vec2 mn{0, 0}, mx{1, 1};
        // At n = 0.3 the fill spans 0..0.3, or 0.7..1 when reversed.
        if (reverse) {
            (axis ? mn.y : mn.x) = 1 - n;
        } else {
            (axis ? mx.y : mx.x) = n;
        }
        f->SetAnchors(mn, mx);
    }
    if (ViewObject* h = handleRect.Get()) {
        // Both anchors meet at one point along the axis, while the other axis stays stretched.
        float p = reverse ? 1 - n : n;
        Vec2 mn{0, 0}, mx{1, 1};
        (axis ? mn.y : mn.x) = p;
        (axis ? mx.y : mx.x) = p;
        h->SetAnchors(mn, mx);
    }
}

void Slider::SetFromPointer(Vec2 screen) {
    Vec2 local;
    ViewObject* area = viewObject();
    if (!area->ScreenPointToLocalPoint(screen, &local)) return;
    Rect r = area->rect();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    // The rectangle's origin need not be 0, so its min edge is subtracted; an area without extent
    // counts as 0.
    float n = vertical ? (r.height > 0 ? (local.y - r.y) / r.height : 0)
                       : (r.width > 0 ? (local.x - r.x) / r.width : 0);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::Awake() {
    Selectable::Awake();
    if (!valueSet_) SetValueWithoutNotify(initialValue);
}

void Slider::Start() {
    UpdateVisuals();
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

// Nothing to remember, as OnDrag maps the pointer's absolute position.
void Slider::OnBeginDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

}  // namespace host
