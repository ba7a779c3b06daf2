#pragma once
// The base of every window: its type and placement, and the open, refresh, activate,
// deactivate and close hooks that the window manager calls in a fixed order.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "host/Component.h"
#include "host/Math.h"
#include "host/Object.h"
#include "host/SceneComponents.h"

enum class EWindowType : std::int32_t {
    None = 0,
    MainWindow = 2000,
    LoginWindow = 2100,
    TTWindow = 2200,
};

enum class EWindowGenType : std::int32_t { UI = 0, Local = 1, World = 2 };

// A value passed through from OpenWindow to a window's open and refresh hooks.
using WindowArg = std::variant<std::monostate, std::string, long long, double, bool>;
using WindowArgs = std::vector<WindowArg>;
std::string ToString(const WindowArg& arg);

class AWindowBase : public host::Component {
  public:
    EWindowType WinType = EWindowType::None;
    EWindowGenType GenType = EWindowGenType::UI;
    bool IsSingleWindow = false;
    bool IsFullWindow = true;
    bool IsLookViewport = false;
    host::Rect Rect;
    bool isactive = false;
    bool isstart = false;
    host::Ref<host::Camera> mainCamera;

    bool IsActived() const { return isactive; }
    bool IsStarted() const { return isstart; }

    virtual void OnOpen(const WindowArgs& args) { (void)args; }
    virtual void OnRefresh(const WindowArgs& args) { (void)args; }
    virtual void OnActive() { isactive = true; }
    virtual void OnDeactive() { isactive = false; }
    virtual void OnClose() {}

    void Awake() override;
    void Update() override;
    void Start() override;
    void OnDestroy() override;

    // Asks the window manager to close this window.
    void CloseWindow();
    // Turns the window about the vertical axis so that its face points at the camera.
    void FaceCamera();
};
