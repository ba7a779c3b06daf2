/*
 * Makes the status bar translucent and fits the canvas scale to the screen width, which is read
 * once in Start; later width changes are not followed here.
 */
#include "shell/InitCanvas.h"

#include "host/Application.h"
#include "host/Scene.h"

void InitCanvas::Awake() {
    host::Application::SetStatusBarTranslucent(true);
}

void InitCanvas::Start() {
    width = static_cast<float>(host::Screen::width());
    if (auto* scaler = GetComponent<host::CanvasScaler>()) {
        scaler->uiScaleMode = host::CanvasScaler::ScaleMode::ConstantPixelSize;
        // A screen 1080 pixels wide gives 0.75, and one of 2160 gives 1.5.
        scaler->scaleFactor = width / 1440.0f;
        if (host::Scene* s = viewObject()->scene()) {
            host::ViewObject::BumpLayoutVersion();
            s->UpdateLayout();
        }
    }
}
