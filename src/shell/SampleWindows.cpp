/*
 * Writes a window's first opening argument into its label, and polls a mouse button in Update to
 * request a TTWindow.
 */
#include "shell/SampleWindows.h"

#include "host/Input.h"
#include "shell/WindowManager.h"

void SubWindow::OnOpen(const WindowArgs& args) {
    AWindowBase::OnOpen(args);
    if (args.empty()) return;
    if (host::Text* t = textMsg.Get()) t->text = "接收消息：" + ToString(args.front());
}

void Demo::Update() {
    if (host::Input::GetMouseButtonDown(2))
        WindowManager::OpenWindow(EWindowType::TTWindow, {}, {WindowArg(std::string())});
}
