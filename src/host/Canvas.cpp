/*
 * Finds whether a canvas is outermost, refreshes the layout when one is enabled, and computes the
 * scaler's factor.
 */
#include "host/Canvas.h"

#include <cmath>

#include "host/Scene.h"

namespace host {

bool Canvas::isRootCanvas() const {
    for (ViewObject* o = viewObject()->parent(); o; o = o->parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::OnEnable() {
    if (Scene* scene = viewObject()->scene()) scene->UpdateLayout();
}

float CanvasScaler::EffectiveScale(Vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0) {
        return scaleFactor > 0 ? scaleFactor : 1;
    }
    // Logarithmic blend between matching width and matching height.
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    // Half the reference width at full height with match 0.5 gives 2^-0.5, about 0.71.
    float s = std::pow(2.0f, lw + (lh - lw) * matchWidthOrHeight);
    // A zero screen side leads to 0 or NaN; both fail this test.
    return s > 0 ? s : 1;
}

}  // namespace host
