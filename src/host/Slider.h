#pragma once
// A slider: a value between a minimum and a maximum set by pressing or dragging along the
// slider's rectangle, with a fill and a handle that follow it.
#include "host/Event.h"
#include "host/Selectable.h"

namespace host {

class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<ViewObject> fillRect;
    Ref<ViewObject> handleRect;
    Event<float> onValueChanged;
    float initialValue = 0;

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    // The configured value applies when the slider is created, unless code set one before.
    void Awake() override;
    void Start() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

  private:
    float Clamp(float v) const;
    void UpdateVisuals();
    void SetFromPointer(Vec2 screen);
    float value_ = 0;
    bool valueSet_ = false;
};

}  // namespace host
