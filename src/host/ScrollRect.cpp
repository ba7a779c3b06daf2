/*
 * Scrolls a content rectangle by changing its anchored position. Moves go through
 * SetContentPosition, which holds locked axes still and raises onValueChanged, while
 * CalculateOffset supplies the correction that brings the content back into range. A drag stores
 * its start in OnBeginDrag and OnDrag places the content relative to it. LateUpdate samples the
 * velocity during the drag, then springs back, coasts or clamps once it has ended.
 */
#include "host/ScrollRect.h"

#include <cmath>

#include "host/Time.h"
#include "host/ViewObject.h"

namespace host {

ViewObject* ScrollRect::View() const {
    ViewObject* v = viewport.Get();
    return v ? v : viewObject();
}

Rect ScrollRect::ContentBoundsInView() const {
    ViewObject* c = content.Get();
    ViewObject* v = View();
    if (!c || !v) return {};
    Vec3 corners[4];
    c->GetWorldCorners(corners);
    // Going through world corners takes in any scale or rotation between the two objects; the
    // result is the upright box around the content in the view's own space.
    Mat4 toView = v->LocalToWorld().InverseAffine();
    Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
    for (auto& w : corners) {
        Vec3 p = toView.MultiplyPoint(w);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return Rect::MinMax(mn, mx);
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted || !content || !View()) return offset;
    Rect view = View()->rect();
    Rect bounds = ContentBoundsInView();
    bounds.x += delta.x;
    bounds.y += delta.y;
    // Content smaller than the view rests at its top-left corner.
    auto axis = [](float cmin, float csize, float vmin, float vsize, bool alignMax) {
        float cmax = cmin + csize, vmax = vmin + vsize;
        if (csize <= vsize) {
            return alignMax ? vmax - cmax : vmin - cmin;
        }
        // Content larger than the view may leave no gap at either end. For a view of 0..100,
        // content at 10..310 gives -10 and content at -250..50 gives 50: the value is the shift to
        // add, not the overshoot.
        if (cmin > vmin) return vmin - cmin;
        if (cmax < vmax) return vmax - cmax;
        return 0.0f;
    };
    if (horizontal) offset.x = axis(bounds.x, bounds.width, view.x, view.width, false);
    // y grows upwards, so small content is aligned by its max edge to rest at the top.
    if (vertical) offset.y = axis(bounds.y, bounds.height, view.y, view.height, true);
    return offset;
}

void ScrollRect::SetContentPosition(Vec2 p) {
    ViewObject* c = content.Get();
    if (!c) return;
    Vec2 old = c->anchoredPosition();
    if (!horizontal) p.x = old.x;
    if (!vertical) p.y = old.y;
    // An unchanged position ends here, so listeners hear of real moves only.
    if (p == old) return;
    c->SetAnchoredPosition(p);
    onValueChanged.Raise(normalizedPosition());
}

void ScrollRect::ScrollBy(Vec2 delta) {
    ViewObject* c = content.Get();
    if (!c) return;
    Vec2 p = c->anchoredPosition() + delta;
    // The full step is applied first and corrected afterwards, so a step past the edge can raise
    // onValueChanged twice. Elastic content gets no overshoot from this path.
    SetContentPosition(p);
    if (movementType != MovementType::Unrestricted) {
        Vec2 off = CalculateOffset({0, 0});
        SetContentPosition(c->anchoredPosition() + off);
    }
}

Vec2 ScrollRect::normalizedPosition() const {
    if (!content || !View()) return {};
    Rect view = View()->rect();
    Rect b = ContentBoundsInView();
    auto norm = [](float cmin, float csize, float vmin, float vsize) {
        float range = csize - vsize;
        // Content that fits has no range to divide by and reports 0.
        if (range <= 0) return 0.0f;
        // Content starting at -50 with size 300 in a view of 0..100 has a range of 200 and gives
        // 0.25.
        return Clamp01((vmin - cmin) / range);
    };
    return {norm(b.x, b.width, view.x, view.width), norm(b.y, b.height, view.y, view.height)};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    SetHorizontalNormalizedPosition(p.x);
    SetVerticalNormalizedPosition(p.y);
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    if (!content || !View()) return;
    Rect view = View()->rect();
    Rect b = ContentBoundsInView();
    float range = b.height - view.height;
    if (range <= 0) return;
    // The inverse of normalizedPosition: 0.25 of a range of 200 puts the content's bottom 50 below
    // the view's. The difference is added to the anchored position unscaled, so both spaces need
    // the same scale and axes.
    float targetMin = view.y - Clamp01(y) * range;
    SetContentPosition(content->anchoredPosition() + Vec2{0, targetMin - b.y});
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    if (!content || !View()) return;
    Rect view = View()->rect();
    Rect b = ContentBoundsInView();
    float range = b.width - view.width;
    if (range <= 0) return;
    float targetMin = view.x - Clamp01(x) * range;
    SetContentPosition(content->anchoredPosition() + Vec2{targetMin - b.x, 0});
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != 0 || !content) return;
    dragging_ = true;
    // Grabbing the content stops any coasting left from an earlier drag.
    velocity_ = {};
    View()->ScreenPointToLocalPoint(e.position, &pointerStart_);
    contentStart_ = content->anchoredPosition();
    lastPosition_ = contentStart_;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !content) return;
    Vec2 local;
    if (!View()->ScreenPointToLocalPoint(e.position, &local)) return;
    // Measured from the start of the drag rather than from the last event, so corrections made on
    // the way do not add up.
    Vec2 pos = contentStart_ + (local - pointerStart_);
    Vec2 offset = CalculateOffset(pos - content->anchoredPosition());
    pos = pos + offset;
    if (movementType == MovementType::Elastic) {
        // Rubber band: overshoot shrinks the further the content is pulled.
        Rect view = View()->rect();
        auto rubber = [](float over, float size) {
            return (1 - 1 / (std::fabs(over) * 0.55f / std::max(1.0f, size) + 1)) * size *
                   (over < 0 ? -1.0f : 1.0f);
        };
        // The position is already back at the edge here; this lets part of the pull show again.
        // Pulling 100 past the edge of a 500 wide view shows about 49.5, and the overshoot stays
        // below the view's size.
        if (offset.x != 0) pos.x -= rubber(offset.x, view.width);
        if (offset.y != 0) pos.y -= rubber(offset.y, view.height);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != 0) return;
    // velocity_ is kept, since LateUpdate coasts on it from now on.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    Vec2 d = e.scrollDelta;
    // Wheel up shows what lies above: the content moves down.
    d.y = -d.y;
    // A view that scrolls along one axis takes the stronger of the two wheel axes, so an ordinary
    // wheel also moves a horizontal list.
    if (vertical && !horizontal) {
        if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
        d.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
        d.y = 0;
    }
    ScrollBy(d * scrollSensitivity);
}

void ScrollRect::LateUpdate() {
    ViewObject* c = content.Get();
    if (!c) return;
    float dt = Time::deltaTime();
    if (dragging_) {
        if (dt > 0) {
            Vec2 newVelocity = (c->anchoredPosition() - lastPosition_) / dt;
            // Smooths out uneven pointer events: at dt 0.02 the velocity moves a fifth of the way
            // to the measured one, and from dt 0.1 it takes it over whole.
            velocity_ = velocity_ + (newVelocity - velocity_) * std::min(1.0f, dt * 10);
        }
        lastPosition_ = c->anchoredPosition();
        return;
    }
    Vec2 offset = CalculateOffset({0, 0});
    Vec2 pos = c->anchoredPosition();
    if (movementType == MovementType::Elastic && (offset.x != 0 || offset.y != 0)) {
        // Spring back towards the allowed range.
        float k = dt > 0 ? std::min(1.0f, dt / std::max(0.01f, elasticity)) : 1.0f;
        pos = pos + offset * k;
        // Within half a unit the rest is added too, so the spring lands exactly instead of
        // creeping closer forever.
        if (std::fabs(offset.x) < 0.5f) pos.x += offset.x * (1 - k);
        if (std::fabs(offset.y) < 0.5f) pos.y += offset.y * (1 - k);
        velocity_ = {};
        SetContentPosition(pos);
    } else if (inertia && (velocity_.x != 0 || velocity_.y != 0) && dt > 0) {
        // Raising the rate to dt makes the slowdown independent of the frame rate: at 0.135, 13.5%
        // of the speed is left after one second.
        velocity_ = velocity_ * std::pow(decelerationRate, dt);
        if (std::fabs(velocity_.x) < 1) velocity_.x = 0;
        if (std::fabs(velocity_.y) < 1) velocity_.y = 0;
        pos = pos + velocity_ * dt;
        SetContentPosition(pos);
        Vec2 clampOff = CalculateOffset({0, 0});
        // Clamped content stops dead at the edge. Elastic content may run past it, and the spring
        // branch takes over on the next frame.
        if (movementType == MovementType::Clamped) {
            if (clampOff.x != 0) velocity_.x = 0;
            if (clampOff.y != 0) velocity_.y = 0;
            SetContentPosition(c->anchoredPosition() + clampOff);
        }
    } else if (movementType == MovementType::Clamped && (offset.x != 0 || offset.y != 0)) {
        SetContentPosition(pos + offset);
    }
    lastPosition_ = c->anchoredPosition();
}

}  // namespace host
