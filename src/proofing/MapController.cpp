/*
 * Pointer events and a per-frame touch check pan and zoom a picture within an area. Zooming goes
 * through ScaleMoving, which sets the scale on one object and then moves the picture so that a
 * chosen point lands where it should; KeepInArea afterwards closes gaps or brings the picture back
 * inside. One-finger drags work from an offset stored by Grab. Once Update detects a pinch, Pinch
 * runs on each later Update until one of its two fingers is gone, and drags are ignored meanwhile.
 */
#include "proofing/MapController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/Graphics.h"
#include "host/Input.h"
#include "host/ViewObject.h"

namespace proofing {

using host::Input;
using host::Rect;
using host::Touch;
using host::TouchPhase;
using host::Vec2;
using host::Vec3;
using host::ViewObject;

namespace {

// Ended and cancelled touches are left out, so a lifted finger stops counting even while Input
// still lists it.
std::vector<const Touch*> DownTouches() {
    std::vector<const Touch*> out;
    for (const Touch& t : Input::touches()) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) out.push_back(&t);
    }
    return out;
}

const Touch* FindDownTouch(int fingerId) {
    for (const Touch* t : DownTouches())
        if (t->fingerId == fingerId) return t;
    return nullptr;
}

// How far [min, min + size] must move so that it covers [areaMin, areaMin + areaSize] when it
// is at least as large, or lies inside it when it is smaller.
float AxisCorrection(float min, float size, float areaMin, float areaSize) {
    const float max = min + size;
    const float areaMax = areaMin + areaSize;
    // For an area from 0 to 100, a size of 150 starting at 20 leaves a gap and gives -20. A size
    // of 50 starting at 70 sticks out to 120 and also gives -20.
    if (size >= areaSize) {
        if (min > areaMin) return areaMin - min;
        if (max < areaMax) return areaMax - max;
        return 0;
    }
    if (min < areaMin) return areaMin - min;
    if (max > areaMax) return areaMax - max;
    return 0;
}

// The pixel size of what the object draws, or 0×0 when it draws no picture (yet).
Vec2 PixelSize(const ViewObject* o) {
    // An Image without a picture falls through to RawImage, where a render texture takes
    // precedence over a plain texture.
    if (const auto* image = o->GetComponent<host::Image>(); image && image->picture)
        return {static_cast<float>(image->picture->width()),
                static_cast<float>(image->picture->height())};
    if (const auto* raw = o->GetComponent<host::RawImage>()) {
        if (raw->renderTexture)
            return {static_cast<float>(raw->renderTexture->width()),
                    static_cast<float>(raw->renderTexture->height())};
        if (raw->texture)
            return {static_cast<float>(raw->texture->width()),
                    static_cast<float>(raw->texture->height())};
    }
    return {};
}

bool Finite(float v) {
    return std::isfinite(v);
}

}  // namespace

ViewObject* MapController::Picture() const {
    ViewObject* own = curRecTran.Get();
    return own ? own : viewObject();
}

ViewObject* MapController::Scaled() const {
    ViewObject* picture = Picture();
    ViewObject* scaled = image.Get();
    // Zooming about a point moves the picture's own object; that only works for a transform
    // that moves with it.
    if (scaled && (scaled == picture || scaled->IsChildOf(picture))) return scaled;
    return picture;
}

// Null when there is neither a canvas nor a parent; AreaScreenRect then returns an empty rectangle
// and InArea returns false.
ViewObject* MapController::Area() const {
    ViewObject* area = canvas.Get();
    return area ? area : Picture()->parent();
}

// The smallest upright rectangle around the four corners, so a rotated picture is measured by its
// outer bounds.
Rect MapController::PictureScreenRect() const {
    Vec3 corners[4];
    Scaled()->GetWorldCorners(corners);
    Vec2 mn = corners[0].xy();
    Vec2 mx = mn;
    for (const Vec3& c : corners) {
        mn = {std::min(mn.x, c.x), std::min(mn.y, c.y)};
        mx = {std::max(mx.x, c.x), std::max(mx.y, c.y)};
    }
    return Rect::MinMax(mn, mx);
}

Rect MapController::AreaScreenRect() const {
    ViewObject* area = Area();
    return area ? area->WorldRect() : Rect{};
}

bool MapController::InArea(Vec2 screen) const {
    ViewObject* area = Area();
    return area && area->ContainsScreenPoint(screen);
}

float MapController::scale() const {
    return Scaled()->localScale().x;
}

void MapController::KeepInArea() {
    const Rect area = AreaScreenRect();
    if (area.Empty()) return;
    const Rect pic = PictureScreenRect();
    const float dx = AxisCorrection(pic.x, pic.width, area.x, area.width);
    const float dy = AxisCorrection(pic.y, pic.height, area.y, area.height);
    if (dx == 0 && dy == 0) return;
    // The correction is measured on the scaled object but applied to the picture, which is that
    // object or its ancestor and so carries it along.
    ViewObject* picture = Picture();
    picture->SetPosition(picture->position() + Vec3{dx, dy, 0});
}

void MapController::ApplyScale(float newScale, Vec2 pivot) {
    ScaleMoving(newScale, pivot, pivot);
}

// Scales so that the picture's point under `from` ends up under `to`. With both equal this is a
// zoom about a fixed point; with different points it zooms and pans in one step. KeepInArea may
// still shift the result, so near the edges the point can end up elsewhere.
void MapController::ScaleMoving(float newScale, Vec2 from, Vec2 to) {
    if (!Finite(newScale) || !Finite(from.x) || !Finite(from.y) || !Finite(to.x) || !Finite(to.y))
        return;
    newScale = std::clamp(newScale, kMinScale, kMaxScale);
    ViewObject* scaled = Scaled();
    ViewObject* picture = Picture();
    // The picture's point under `from`, in the scaled object's own space.
    const Vec3 local = scaled->LocalToWorld().InverseAffine().MultiplyPoint(Vec3{from, 0});
    // The local point had to be taken before this line, while the matrix still described the old
    // scale. The new matrix then shows where scaling carried that point, and the picture is moved
    // by the difference.
    scaled->SetLocalScale({newScale, newScale, 1});
    const Vec3 moved = scaled->LocalToWorld().MultiplyPoint(local);
    picture->SetPosition(picture->position() + Vec3{to.x - moved.x, to.y - moved.y, 0});
    KeepInArea();
}

void MapController::ZoomAbout(Vec2 pivot, float factor) {
    if (!Finite(factor) || factor <= 0) return;
    ApplyScale(scale() * factor, pivot);
}

void MapController::SetScale(float newScale) {
    ApplyScale(newScale, AreaScreenRect().Center());
}

// The largest scale at which the whole picture fits, or 0 when it cannot be measured. A picture
// shown 400 by 200 at scale 2 is 200 by 100 at scale 1; in an area of 800 by 300 the ratios are 4
// and 3, so the result is 3.
float MapController::FitScale() const {
    const float s = scale();
    const Rect pic = PictureScreenRect();
    const Rect area = AreaScreenRect();
    if (s <= 0 || pic.Empty() || area.Empty()) return 0;
    // The picture's size on screen at scale 1.
    const Vec2 unit = pic.Size() / s;
    return std::min(area.width / unit.x, area.height / unit.y);
}

float MapController::ActualPixelsScale() const {
    const Vec2 pixels = PixelSize(Scaled());
    const float s = scale();
    const Rect pic = PictureScreenRect();
    if (pixels.x <= 0 || pixels.y <= 0 || s <= 0 || pic.Empty()) return 0;
    // A picture of 1000 by 500 pixels that measures 200 by 100 at scale 1 gives 5 on both axes.
    const Vec2 unit = pic.Size() / s;
    // Shown stretched or letterboxed, the axis that is squeezed most decides: at this scale
    // no picture pixel covers less than one screen pixel.
    return std::max(pixels.x / unit.x, pixels.y / unit.y);
}

void MapController::FitToArea() {
    const float fit = FitScale();
    const Rect area = AreaScreenRect();
    if (fit > 0) ApplyScale(fit, PictureScreenRect().Center());
    if (area.Empty()) return;
    // Measured after scaling, since ApplyScale may have clamped the scale or moved the picture.
    // Centring also happens when no fit scale could be found.
    const Vec2 shift = area.Center() - PictureScreenRect().Center();
    ViewObject* picture = Picture();
    picture->SetPosition(picture->position() + Vec3{shift, 0});
    KeepInArea();
}

void MapController::ShowActualPixels(Vec2 pivot) {
    const float actual = ActualPixelsScale();
    if (actual > 0) ApplyScale(actual, pivot);
}

void MapController::ToggleFitActualPixels(Vec2 pivot) {
    // The target is limited to the same range that ScaleMoving enforces. Otherwise a picture whose
    // actual-pixels scale lies beyond a limit would never count as being there, and the toggle
    // could not go back to the fit.
    const float actual = std::clamp(ActualPixelsScale(), 0.0f, kMaxScale);
    const bool atActual = actual > 0 && std::fabs(scale() - std::max(actual, kMinScale)) <
                                            1e-3f * std::max(1.0f, actual);
    if (actual <= 0 || atActual) {
        FitToArea();
    } else {
        ShowActualPixels(pivot);
    }
}

void MapController::Awake() {
    curRecTran.Reset(viewObject());
}

void MapController::Start() {
    curRecTran.Reset(viewObject());
}

void MapController::Grab(int pointerId, Vec2 screen) {
    ViewObject* picture = Picture();
    const Vec3 at = picture->position();
    // With the picture at (300, 200) and a press at (250, 180) the offset is (50, 20), so dragging
    // to (260, 180) puts the picture at (310, 200).
    offet = at - Vec3{screen, at.z};
    grabPointer_ = pointerId;
    regrab_ = false;
}

void MapController::OnPointerDown(host::PointerEventData& e) {
    // A second finger starts a pinch (Update), not a new grab.
    if (e.pointerId >= 0 && DownTouches().size() != 1) return;
    Grab(e.pointerId, e.position);
    // A new press clears the mark left by an earlier pinch, unless a pinch is still going on;
    // OnPointerClick uses it to ignore clicks that belong to a pinch.
    pinchedThisPress_ = isTwoTouch;
}

void MapController::OnDrag(host::PointerEventData& e) {
    if (isTwoTouch) return;
    if (e.pointerId >= 0 && DownTouches().size() != 1) return;
    if (e.pointerId != grabPointer_ || regrab_) {
        // The finger left over from a pinch carries on from where the picture is now.
        Grab(e.pointerId, e.position);
        return;
    }
    // Outside the area the picture stays where it is, but the grab is kept, so the drag resumes
    // when the pointer comes back.
    if (!InArea(e.position)) return;
    ViewObject* picture = Picture();
    picture->SetPosition(Vec3{e.position, 0} + offet);
    KeepInArea();
}

void MapController::OnScroll(host::PointerEventData& e) {
    // The negated comparison also rejects a NaN step, which `wheelZoomStep <= 0` would let
    // through.
    if (e.scrollDelta.y == 0 || !InArea(e.position) || !(wheelZoomStep > 0)) return;
    // The step is raised to the scroll amount, so equal scrolls up and down cancel out: with a
    // step of 1.1, +2 multiplies by 1.21 and -2 divides by it.
    ZoomAbout(e.position, std::pow(wheelZoomStep, e.scrollDelta.y));
}

void MapController::OnPointerClick(host::PointerEventData& e) {
    // Every second click of a quick run toggles: two double clicks in a row go there and back.
    if (e.clickCount < 2 || e.clickCount % 2 != 0 || e.dragging || pinchedThisPress_) return;
    ToggleFitActualPixels(e.position);
}

void MapController::Update() {
    if (!isTwoTouch) {
        const auto down = DownTouches();
        if (down.size() < 2) return;
        const Touch& a = *down[0];
        const Touch& b = *down[1];
        // At least one of the two must have landed just now, so fingers already resting on the
        // screen do not turn into a pinch later.
        if (!a.began && !b.began) return;
        // Only fingers that both land in the area pinch this picture.
        if (!InArea(a.position) || !InArea(b.position)) return;
        isTwoTouch = true;
        pinchIds_[0] = a.fingerId;
        pinchIds_[1] = b.fingerId;
        firstTouch = a.position;
        secondTouch = b.position;
        lastDistance = (b.position - a.position).Length();
        lastCentre_ = (a.position + b.position) / 2;
        // Makes the next one-finger drag take a fresh grab, because the pinch moves the picture
        // away from the old offset.
        regrab_ = true;
        pinchedThisPress_ = true;
        // This call only records the starting distance and centre; scaling begins with the next
        // Update.
        return;
    }
    Pinch();
}

void MapController::Pinch() {
    const Touch* a = FindDownTouch(pinchIds_[0]);
    const Touch* b = FindDownTouch(pinchIds_[1]);
    // The pinch belongs to the two recorded finger ids, so it ends when either lifts, and a third
    // finger does not take over.
    if (!a || !b) {
        isTwoTouch = false;
        firstTouch = secondTouch = {};
        twoTouchDistance = lastDistance = 0;
        return;
    }
    firstTouch = a->position;
    secondTouch = b->position;
    twoTouchDistance = (secondTouch - firstTouch).Length();
    const Vec2 centre = (firstTouch + secondTouch) / 2;
    float newScale = scale();
    // Fingers going from 100 to 150 apart turn scale 2 into 3. If either distance is zero, the
    // scale is kept and only the centre moves the picture.
    if (lastDistance > 0 && twoTouchDistance > 0)
        newScale = scale() * (twoTouchDistance / lastDistance);
    // The picture's point under the fingers' old centre goes to their new centre.
    ScaleMoving(newScale, lastCentre_, centre);
    // A zero distance is not stored, so the next ratio still has a usable divisor.
    if (twoTouchDistance > 0) lastDistance = twoTouchDistance;
    lastCentre_ = centre;
}

}  // namespace proofing
