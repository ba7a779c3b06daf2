/*
 * Ties component names to C++ types and, where a type has configured fields, to a table of field
 * names and member pointers. A single function does it all, in one pass behind a once flag. The
 * host's built-in components go in first. Windows and singletons add their shared fields through
 * the header's helpers, then any fields of their own.
 */
#include "shell/ShellRegistration.h"

#include <mutex>

#include "shell/ConfigManager.h"
#include "shell/Demo.h"
#include "shell/InitCanvas.h"
#include "shell/ModuleManager.h"
#include "shell/QuitSystem.h"
#include "shell/SubWindow.h"
#include "shell/TT.h"
#include "shell/TaskManager.h"
#include "shell/WindowManager.h"

namespace shell {

void RegisterShellComponents() {
    // Later calls do nothing, and a concurrent caller waits until the first has finished. If a
    // registration throws, the flag stays unset and the next call runs the list again.
    static std::once_flag once;
    std::call_once(once, [] {
        host::RegisterBuiltinComponents();
        host::RegisterComponent<WindowManager>("WindowManager", [](auto& t) {
            DescribeSingleton(t);
            t.Add("ScreenUIParent", &WindowManager::ScreenUIParent)
                .Add("LocalUIParent", &WindowManager::LocalUIParent)
                .Add("WorldUIParent", &WindowManager::WorldUIParent)
                .Add("FirstWindowType", &WindowManager::FirstWindowType);
        });
        host::RegisterComponent<ModuleManager>("ModuleManager",
                                               [](auto& t) { DescribeSingleton(t); });
        host::RegisterComponent<TaskManager>("TaskManager", [](auto& t) { DescribeSingleton(t); });
        host::RegisterComponent<InitCanvas>("InitCanvas",
                                            [](auto& t) { t.Add("width", &InitCanvas::width); });
        host::RegisterComponent<ConfigManager>("ConfigManager");
        host::RegisterComponent<QuitSystem>("QuitSystem", [](auto& t) {
            t.Add("quitWin", &QuitSystem::quitWin)
                .Add("cancelBtn", &QuitSystem::cancelBtn)
                .Add("enterBtn", &QuitSystem::enterBtn);
        });
        host::RegisterComponent<SubWindow>("SubWindow", [](auto& t) {
            DescribeWindow(t);
            t.Add("textMsg", &SubWindow::textMsg);
        });
        host::RegisterComponent<TT>("TT", [](auto& t) { DescribeWindow(t); });
        host::RegisterComponent<Demo>("Demo");
    });
}

}  // namespace shell
