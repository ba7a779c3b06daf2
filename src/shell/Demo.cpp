/*
 * Polls the mouse every frame and hands the window request to WindowManager.
 */
#include "shell/Demo.h"

#include "host/Input.h"
#include "shell/WindowManager.h"

void Demo::Update() {
    if (host::Input::GetMouseButtonDown(2))
        WindowManager::OpenWindow(EWindowType::TTWindow, {}, {WindowArg(std::string())});
}
