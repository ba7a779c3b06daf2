#pragma once
// A scroll view: drag and wheel scrolling of a content rectangle inside a viewport, with
// clamping or elastic edges and inertia. The content offset is the content's anchored
// position.
#include "host/Component.h"
#include "host/Event.h"
#include "host/EventData.h"

namespace host {

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<ViewObject> content;
    Ref<ViewObject> viewport;  // the object's own rectangle when unset
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 40;  // content pixels per wheel step
    Event<Vec2> onValueChanged;

    Vec2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }
    // 0..1 on each axis (0 = left / bottom).
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    void SetVerticalNormalizedPosition(float y);
    void SetHorizontalNormalizedPosition(float x);
    // Moves the content by `delta` and clamps it to the viewport (Clamped and Elastic rest).
    void ScrollBy(Vec2 delta);
    // How far the content lies outside its allowed range (zero when at rest).
    Vec2 CalculateOffset(Vec2 delta) const;

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;

  private:
    ViewObject* View() const;
    Rect ContentBoundsInView() const;
    void SetContentPosition(Vec2 p);

    bool dragging_ = false;
    Vec2 pointerStart_;
    Vec2 contentStart_;
    Vec2 velocity_;
    Vec2 lastPosition_;
};

}  // namespace host
