/*
 * Wires the clicks that open, cancel and confirm quitting, and keeps the confirmation window and
 * its back stack entry in step.
 */
#include "shell/QuitSystem.h"

#include "host/Application.h"
#include "host/Scene.h"
#include "shell/BackStack.h"
#include "shell/ClickBinding.h"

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
    // The stack is static and can outlive this component, so the action holds a Ref and checks it
    // when run.
    shell::BackStack::Push(w, [self = host::Ref<QuitSystem>(this)] {
        if (QuitSystem* q = self.Get()) q->CancelQuit();
    });
}

void QuitSystem::CancelQuit() {
    if (auto* w = quitWin.Get()) {
        w->SetActive(false);
        // The cancel button bypasses the stack, so the entry is removed here; when the stack
        // itself runs this action, it has already taken the entry out and Forget finds nothing.
        shell::BackStack::Forget(w);
    }
}

void QuitSystem::EnterQuit() {
    host::Application::Quit();
}
