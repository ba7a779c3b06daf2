/*
 * Sets the target frame rate and turns Escape and Home presses into a step back or the quit
 * question. LateUpdate records whether a text field had the focus and the next Update reads it, so
 * a key pressed while editing does not also leave a level.
 */
#include "shell/ConfigManager.h"

#include "host/EventSystem.h"
#include "host/Input.h"
#include "host/InputField.h"
#include "host/Scene.h"
#include "host/Time.h"
#include "shell/BackStack.h"
#include "shell/QuitSystem.h"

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
    // In a scene without a QuitSystem the request is dropped.
    if (QuitSystem* q = QuitSystem::Find()) q->QuitSystemOnClick();
}
}  // namespace

void ConfigManager::Update() {
    const bool escape = host::Input::GetKeyDown(host::Key::Escape);
    const bool home = host::Input::GetKeyDown(host::Key::Home);
    if (!escape && !home) return;
    host::InputField* field = FocusedField(viewObject()->scene());
    if (field || fieldFocused_) {
        // Deselecting ends the edit (the field reports its end-edit).
        if (escape && field) viewObject()->scene()->events().SetSelected(nullptr);
        fieldFocused_ = false;
        return;
    }
    // Home short-circuits past the stack, so no level is left; for Escape, Back() returns false
    // when no visible level remains, and only then is the question asked.
    if (home || !shell::BackStack::Back()) AskToQuit();
}

void ConfigManager::LateUpdate() {
    fieldFocused_ = FocusedField(viewObject()->scene()) != nullptr;
}
