#include "shell/StartupComponents.h"

#include "host/Application.h"
#include "host/Input.h"
#include "host/Time.h"
#include "shell/ClickBinding.h"

void InitCanvas::Awake() {
    host::Application::SetStatusBarTranslucent(true);
}

void InitCanvas::Start() {
    width = static_cast<float>(host::Screen::width());
    if (auto* scaler = GetComponent<host::CanvasScaler>()) {
        scaler->uiScaleMode = host::CanvasScaler::ScaleMode::ConstantPixelSize;
        scaler->scaleFactor = width / 1440.0f;
        if (host::Scene* s = viewObject()->scene()) {
            host::ViewObject::BumpLayoutVersion();
            s->UpdateLayout();
        }
    }
}

void ConfigManager::Start() {
    host::Time::SetTargetFrameRate(30);
}

void ConfigManager::Update() {
    if (host::Input::GetKeyDown(host::Key::Escape) || host::Input::GetKeyDown(host::Key::Home))
        host::Application::Quit();
}

void QuitSystem::Start() {
    shell::BindClick(viewObject(), [this] { QuitSystemOnClick(); });
    shell::BindClick(cancelBtn.Get(), [this] { CancelQuit(); });
    shell::BindClick(enterBtn.Get(), [this] { EnterQuit(); });
}

void QuitSystem::QuitSystemOnClick() {
    if (auto* w = quitWin.Get()) w->SetActive(true);
}

void QuitSystem::CancelQuit() {
    if (auto* w = quitWin.Get()) w->SetActive(false);
}

void QuitSystem::EnterQuit() {
    host::Application::Quit();
}
