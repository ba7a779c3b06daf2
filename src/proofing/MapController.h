#pragma once
// MapController: a picture that the user zooms and pans inside an area (`canvas`).
//   - one finger or the mouse drags the picture;
//   - two fingers pinch: the picture scales by the ratio of the fingers' spread and the point
//     under the fingers' centre stays under it (moving both fingers pans as well);
//   - the mouse wheel zooms about the pointer;
//   - a double click or double tap toggles between fitting the area and 1:1 pixels.
// The scale of `image` stays within 0.5 … 10. After every change the picture is kept in the
// area: when it is larger than the area (on an axis) it covers it, when smaller it stays
// inside it. The component sits on the picture's own object, which is what moves; `image` is
// that object or one below it and is what scales.
#include "host/Component.h"
#include "host/EventData.h"
#include "host/Math.h"
#include "host/Object.h"

namespace host {
class ViewObject;
}

namespace proofing {

class MapController : public host::Component,
                      public host::IPointerDownHandler,
                      public host::IDragHandler,
                      public host::IScrollHandler,
                      public host::IPointerClickHandler {
  public:
    static constexpr float kMinScale = 0.5f;
    static constexpr float kMaxScale = 10.0f;

    // --- configured
    host::Ref<host::ViewObject> image;   // the transform that scales (this object when unset)
    host::Ref<host::ViewObject> canvas;  // the area the picture stays in (the parent when unset)
    float wheelZoomStep = 1.25f;         // scale factor of one wheel step

    // --- state, as the handlers keep it
    host::Ref<host::ViewObject> curRecTran;  // this object's rectangle
    host::Vec3 offet;                        // the grab offset: picture position − press point
    bool isTwoTouch = false;
    host::Vec2 firstTouch, secondTouch;  // the pinching fingers
    float twoTouchDistance = 0;
    float lastDistance = 0;

    // --- operations the views call
    float scale() const;
    // Sets the scale (clamped to the bounds) about the area's centre and keeps the picture in.
    void SetScale(float scale);
    // Multiplies the scale by `factor` keeping the screen point `pivot` where it is.
    void ZoomAbout(host::Vec2 pivot, float factor);
    // The whole picture in the area, centred.
    void FitToArea();
    // One picture pixel per screen pixel, keeping `pivot` where it is. Needs the picture's
    // pixels: a picture that has none yet stays as it is.
    void ShowActualPixels(host::Vec2 pivot);
    void ToggleFitActualPixels(host::Vec2 pivot);
    // Scales at which the picture fits / shows 1:1 (before the bounds); 0 when unknown.
    float FitScale() const;
    float ActualPixelsScale() const;
    // Moves the picture back into the area (after something else moved or resized it).
    void KeepInArea();
    // The picture's and the area's rectangles on screen.
    host::Rect PictureScreenRect() const;
    host::Rect AreaScreenRect() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnPointerDown(host::PointerEventData& e) override;
    void OnDrag(host::PointerEventData& e) override;
    void OnScroll(host::PointerEventData& e) override;
    void OnPointerClick(host::PointerEventData& e) override;

  private:
    host::ViewObject* Picture() const;
    host::ViewObject* Scaled() const;
    host::ViewObject* Area() const;
    bool InArea(host::Vec2 screen) const;
    // Applies the scale (bounded) keeping the screen point `pivot` fixed.
    void ApplyScale(float scale, host::Vec2 pivot);
    // Applies the scale (bounded) and moves the picture's point under `from` to `to`.
    void ScaleMoving(float scale, host::Vec2 from, host::Vec2 to);
    void Grab(int pointerId, host::Vec2 screen);
    void Pinch();

    int grabPointer_ = -2;  // the pointer that drags (-1 the mouse), -2 none
    bool regrab_ = false;   // a pinch ran since the grab: take the offset again
    bool pinchedThisPress_ = false;
    host::Vec2 lastCentre_;
    int pinchIds_[2] = {-1, -1};
};

}  // namespace proofing
