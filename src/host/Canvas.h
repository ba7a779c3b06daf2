#pragma once
// Canvas: the root of a drawn UI tree (a screen overlay or placed in the world), with a
// sorting order; a nested canvas with overrideSorting draws at its own order. CanvasScaler:
// the scale from the layout's reference resolution to the window.
#include "host/Component.h"
#include "host/Math.h"

namespace host {

class Canvas : public Component {
  public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;

    // A canvas without a canvas above it.
    bool isRootCanvas() const;
    void OnEnable() override;
};

class CanvasScaler : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vec2 referenceResolution{1440, 2560};
    float matchWidthOrHeight = 0;  // 0 width, 1 height

    // The scale in effect for a screen of `screen` pixels.
    float EffectiveScale(Vec2 screen) const;
};

}  // namespace host
