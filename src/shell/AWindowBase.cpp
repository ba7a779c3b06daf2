/*
 * Converts window arguments to text and gives windows their component hooks. Awake caches the
 * rectangle and the main camera, which Update then uses to keep a window turned to the viewer.
 */
#include "shell/AWindowBase.h"

#include <sstream>

#include "host/ViewObject.h"
#include "shell/WindowManager.h"

std::string ToString(const WindowArg& arg) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(long long v) const { return std::to_string(v); }
        std::string operator()(double v) const {
            std::ostringstream s;
            s << v;
            return s.str();
        }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
    };
    return std::visit(Visitor{}, arg);
}

void AWindowBase::Awake() {
    Rect = viewObject()->rect();
    mainCamera = host::Camera::main();
    // With no main camera at this moment, Update skips the facing step unless the flag is set
    // again.
    if (!mainCamera) IsLookViewport = false;
}

void AWindowBase::Update() {
    if (IsLookViewport) FaceCamera();
}

void AWindowBase::FaceCamera() {
    host::Camera* cam = mainCamera.Get();
    if (!cam) return;
    host::Vec3 p = viewObject()->position();
    host::Vec3 c = cam->viewObject()->position();
    // The camera's height is replaced by the window's, so the window does not tilt: a window at
    // (0,1,0) and a camera at (0,5,-10) give a forward of (0,0,10), away from the camera.
    host::Vec3 target = p + (p - host::Vec3{c.x, p.y, c.z});
    host::Vec3 forward = target - p;
    // A camera straight above or below leaves no horizontal direction, so the rotation stays as it
    // is.
    if (forward.Length() < 1e-6f) return;
    viewObject()->SetRotation(host::Quat::LookRotation(forward));
}

void AWindowBase::Start() {
    isstart = true;
}

void AWindowBase::OnDestroy() {
    isstart = false;
}

void AWindowBase::CloseWindow() {
    WindowManager::CloseWindow(this);
}
