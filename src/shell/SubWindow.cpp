/*
 * Shows a window's first opening argument, behind a fixed prefix.
 */
#include "shell/SubWindow.h"

void SubWindow::OnOpen(const WindowArgs& args) {
    AWindowBase::OnOpen(args);
    if (args.empty()) return;
    if (host::Text* t = textMsg.Get()) t->text = "接收消息：" + ToString(args.front());
}
