/*
 * Sets up the status bar, canvas scale and frame rate, and handles the ways out of the program.
 * ConfigManager polls the keys and then ends a text edit, goes back one level on the back stack,
 * or calls the scene's QuitSystem. QuitSystem shows its window and pushes a level whose callback
 * is the same CancelQuit that the cancel button runs, so both routes hide it alike.
 */
#include "shell/StartupComponents.h"

#include "host/Application.h"
#include "host/EventSystem.h"
#include "host/Input.h"
#include "host/InputField.h"
#include "host/Scene.h"
#include "host/Time.h"
#include "shell/BackStack.h"
#include "shell/ClickBinding.h"

void InitCanvas::Awake() {
    host::Application::SetStatusBarTranslucent(true);
}

void InitCanvas::Start() {
    width = static_cast<float>(host::Screen::width());
    if (auto* scaler = GetComponent<host::CanvasScaler>()) {
        scaler->uiScaleMode = host::CanvasScaler::ScaleMode::ConstantPixelSize;
        // A screen 720 wide gives 0.5, one 2880 wide gives 2.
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

namespace {
host::InputField* FocusedField(host::Scene* scene) {
    if (!scene) return nullptr;
    host::ViewObject* selected = scene->events().selected();
    host::InputField* field = selected ? selected->GetComponent<host::InputField>() : nullptr;
    return field && field->isFocused() ? field : nullptr;
}

void AskToQuit() {
    if (QuitSystem* q = QuitSystem::Find()) q->QuitSystemOnClick();
}
}  // namespace

void ConfigManager::Update() {
    const bool escape = host::Input::GetKeyDown(host::Key::Escape);
    const bool home = host::Input::GetKeyDown(host::Key::Home);
    if (!escape && !home) return;
    host::InputField* field = FocusedField(viewObject()->scene());
    // Without the remembered flag, an Escape that has already ended the edit would also go back a
    // level.
    if (field || fieldFocused_) {
        // Deselecting ends the edit (the field reports its end-edit).
        if (escape && field) viewObject()->scene()->events().SetSelected(nullptr);
        fieldFocused_ = false;
        return;
    }
    // Home skips Back() through the short circuit, so it asks even while levels are open; Escape
    // asks only when Back() returns false.
    if (home || !shell::BackStack::Back()) AskToQuit();
}

void ConfigManager::LateUpdate() {
    fieldFocused_ = FocusedField(viewObject()->scene()) != nullptr;
}

void QuitSystem::Start() {
    shell::BindClick(viewObject(), [this] { QuitSystemOnClick(); });
    shell::BindClick(cancelBtn.Get(), [this] { CancelQuit(); });
    shell::BindClick(enterBtn.Get(), [this] { EnterQuit(); });
}

QuitSystem* QuitSystem::Find() {
    host::Scene* scene = host::Scene::Current();
    return scene ? scene->FindObjectOfType<QuitSystem>(true) : nullptr;
}

void QuitSystem::QuitSystemOnClick() {
    host::ViewObject* w = quitWin.Get();
    if (!w) return;
    w->SetActive(true);
    // The callback holds a Ref because the level may outlive this component; Get() is then null
    // and nothing runs.
    shell::BackStack::Push(w, [self = host::Ref<QuitSystem>(this)] {
        if (QuitSystem* q = self.Get()) q->CancelQuit();
    });
}

void QuitSystem::CancelQuit() {
    if (auto* w = quitWin.Get()) {
        w->SetActive(false);
        // Drops the level along with the window, or a later Escape would be spent on a
        // confirmation already hidden.
        shell::BackStack::Forget(w);
    }
}

void QuitSystem::EnterQuit() {
    host::Application::Quit();
}
