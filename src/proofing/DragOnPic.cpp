/*
 * A press records where the pointer and the picture are in the parent's space, and each drag
 * places the picture at its recorded position plus the pointer's total movement since then.
 * KeepInParent then pushes it back if too little remains inside the parent. Drags do nothing until
 * a press has succeeded, because the recorded positions would be stale.
 */
#include "proofing/DragOnPic.h"

#include <algorithm>

#include "host/ViewObject.h"

namespace proofing {

using host::Vec2;
using host::Vec3;
using host::ViewObject;

void DragOnPic::Resolve() {
    if (!targetObject) targetObject.Reset(viewObject());
    if (!parentRectTransform) parentRectTransform.Reset(viewObject()->parent());
    targetRectTransform = targetObject;
}

void DragOnPic::Start() {
    targetObject.Reset();
    parentRectTransform.Reset();
    Resolve();
}

void DragOnPic::OnPointerDown(host::PointerEventData& e) {
    Resolve();
    ViewObject* target = targetRectTransform.Get();
    ViewObject* parent = parentRectTransform.Get();
    // Cleared before the checks, so a press that fails also disables the drags that follow it.
    pressed_ = false;
    if (!target || !parent || !parent->ScreenPointToLocalPoint(e.position, &localMousePos)) return;
    planeLocalPos = target->localPosition();
    target->SetAsLastSibling();
    pressed_ = true;
}

void DragOnPic::OnDrag(host::PointerEventData& e) {
    ViewObject* target = targetRectTransform.Get();
    ViewObject* parent = parentRectTransform.Get();
    Vec2 local;
    if (!pressed_ || !target || !parent || !parent->ScreenPointToLocalPoint(e.position, &local))
        return;
    // Measuring from the press, not from the last event, keeps corrections by KeepInParent from
    // adding up: the picture meets the pointer again when it returns.
    target->SetLocalPosition(planeLocalPos + Vec3{local - localMousePos, 0});
    KeepInParent();
}

void DragOnPic::KeepInParent() {
    ViewObject* target = targetRectTransform.Get();
    ViewObject* parent = parentRectTransform.Get();
    if (!parent->isRect() || !target->isRect()) return;
    const host::Rect area = parent->rect();
    const host::Rect own = target->rect();
    const host::Mat4 toParent = target->LocalMatrix();
    Vec2 mn{1e30f, 1e30f};
    Vec2 mx{-1e30f, -1e30f};
    // All four corners are needed because under a rotation any of them can be the outermost.
    for (Vec2 c : {own.Min(), own.Max(), Vec2{own.x, own.Max().y}, Vec2{own.Max().x, own.y}}) {
        const Vec3 p = toParent.MultiplyPoint(Vec3{c, 0});
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    // On each axis the part that stays inside: keepVisible, or less when either is smaller.
    auto shift = [this](float min, float max, float areaMin, float areaMax) {
        const float keep = std::max(0.0f, std::min({keepVisible, max - min, areaMax - areaMin}));
        // With 48 to keep and an area from 0 to 500, a picture spanning -180 to 20 is moved by 28,
        // so that its right edge lies at 48.
        if (max < areaMin + keep) return areaMin + keep - max;
        if (min > areaMax - keep) return areaMax - keep - min;
        return 0.0f;
    };
    const Vec2 d{shift(mn.x, mx.x, area.x, area.Max().x), shift(mn.y, mx.y, area.y, area.Max().y)};
    if (d.x != 0 || d.y != 0) target->SetLocalPosition(target->localPosition() + Vec3{d, 0});
}

}  // namespace proofing
