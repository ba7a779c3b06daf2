#pragma once
// The window manager: turns a window type into a live window, keeps the stack of open windows
// and the stack of single windows, hides the windows below a full window, renumbers draw
// orders, and calls the window hooks in a fixed order.
#include <map>
#include <optional>
#include <vector>

#include "shell/AWindowBase.h"
#include "shell/MonoSingleton.h"
#include "shell/PrefabInfo.h"

class WindowManager : public MonoSingleton<WindowManager> {
  public:
    host::Ref<host::ViewObject> ScreenUIParent;
    host::Ref<host::ViewObject> LocalUIParent;
    host::Ref<host::ViewObject> WorldUIParent;
    EWindowType FirstWindowType = EWindowType::None;

    static inline std::map<EWindowType, PrefabInfo> windowPrefabDict;
    std::vector<host::Ref<AWindowBase>> openedWindowList;
    std::vector<host::Ref<AWindowBase>> closeWindowList;
    std::vector<host::Ref<AWindowBase>> singleWindowList;
    host::Ref<AWindowBase> curOpenedWindow;
    host::Ref<AWindowBase> curSingleWindow;

    static void Initial();
    static void SetWindowPrefabInfo(EWindowType winId, const std::string& path,
                                    const std::string& name, bool inside);
    static std::optional<PrefabInfo> GetWindowPrefabInfo(EWindowType winID);
    static AWindowBase* OpenWindow(EWindowType winId, host::Vec3 worldpos = {},
                                   const WindowArgs& args = {});
    static void CloseWindow(EWindowType winId);
    static void CloseWindow(AWindowBase* window);
    static void CloseAllWindowReturnToFirst();

    void Awake() override;
    void Start() override;

  private:
    AWindowBase* Open(EWindowType winId, host::Vec3 worldpos, const WindowArgs& args);
    void Close(AWindowBase* window);
    void CloseAllReturnToFirst();
    void Place(AWindowBase* window, host::Vec3 worldpos);
    static void Renumber(const std::vector<host::Ref<AWindowBase>>& list);
    void DropDeadWindows();
};
