#pragma once
// DragOnPic: a picture the pointer drags inside its parent. A press brings it to the front of
// its siblings; the drag moves it with the pointer in the parent's local space. It never
// leaves the parent entirely: at least `keepVisible` of it (or all of it, when it is smaller)
// stays inside the parent's rectangle on each axis.
#include "host/Component.h"
#include "host/EventData.h"
#include "host/Math.h"
#include "host/Object.h"

namespace host {
class ViewObject;
}

namespace proofing {

class DragOnPic : public host::Component,
                  public host::IPointerDownHandler,
                  public host::IDragHandler {
  public:
    // --- configured
    float keepVisible = 48;  // parent units that stay inside the parent on each axis

    // --- state
    host::Ref<host::ViewObject> targetObject;         // this object's rectangle
    host::Ref<host::ViewObject> parentRectTransform;  // the parent's rectangle
    host::Ref<host::ViewObject> targetRectTransform;  // = targetObject
    host::Vec2 localMousePos;                         // the press, in the parent's space
    host::Vec3 planeLocalPos;                         // the picture's local position then

    void Start() override;
    void OnPointerDown(host::PointerEventData& e) override;
    void OnDrag(host::PointerEventData& e) override;

  private:
    void Resolve();
    void KeepInParent();
    bool pressed_ = false;
};

}  // namespace proofing
