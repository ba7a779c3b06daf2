/*
 * Opens, stacks and closes windows. The static open and close calls go to the singleton's private
 * methods, which first drop dead references because later steps dereference list entries
 * unchecked. A managed window sits in one of three lists: open, closed but kept for reuse, or
 * single; in the open and single lists the last entry is on top. Opening finds or builds a window,
 * places and shows it, renumbers the draw order and then calls its hooks. The prefab table must be
 * filled before the first open, which Awake does ahead of Start.
 */
#include "shell/WindowManager.h"

#include <algorithm>

#include "host/Canvas.h"
#include "host/Instantiate.h"
#include "host/Template.h"
#include "platform/Log.h"

namespace {
using WindowList = std::vector<host::Ref<AWindowBase>>;

// Matches by object identity. Close takes -1 to mean that the window is not open and there is
// nothing to do.
int IndexOf(const WindowList& list, const AWindowBase* w) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == w) return static_cast<int>(i);
    return -1;
}

void RemoveFrom(WindowList& list, const AWindowBase* w) {
    std::erase_if(list, [&](const host::Ref<AWindowBase>& r) { return r.Get() == w; });
}

void Show(AWindowBase* w, bool shown) {
    w->viewObject()->SetActive(shown);
}
bool IsShown(const AWindowBase* w) {
    return w->viewObject()->activeSelf();
}

// Adds a canvas if the window has none, since render mode and draw order are both set on it.
host::Canvas* CanvasOf(AWindowBase* w) {
    host::Canvas* c = w->viewObject()->GetComponent<host::Canvas>();
    if (!c) c = w->viewObject()->AddComponent<host::Canvas>();
    return c;
}
}  // namespace

void WindowManager::Initial() {
    SetWindowPrefabInfo(EWindowType::MainWindow, "Window/Main", "MainWindows", true);
    SetWindowPrefabInfo(EWindowType::LoginWindow, "Window/Login", "LoginWindow", true);
    SetWindowPrefabInfo(EWindowType::TTWindow, "Window/TT", "TTWindow", true);
}

void WindowManager::SetWindowPrefabInfo(EWindowType winId, const std::string& path,
                                        const std::string& name, bool inside) {
    // try_emplace keeps an existing entry, so the first registration of a type wins. The table is
    // static, and running Initial() again leaves it unchanged.
    windowPrefabDict.try_emplace(winId, path, name, inside);
}

std::optional<PrefabInfo> WindowManager::GetWindowPrefabInfo(EWindowType winID) {
    auto it = windowPrefabDict.find(winID);
    if (it == windowPrefabDict.end()) return std::nullopt;
    return it->second;
}

void WindowManager::Awake() {
    MonoSingleton::Awake();
    Initial();
}

void WindowManager::Start() {
    if (FirstWindowType != EWindowType::None) OpenWindow(FirstWindowType, {}, {});
}

AWindowBase* WindowManager::OpenWindow(EWindowType winId, host::Vec3 worldpos,
                                       const WindowArgs& args) {
    WindowManager* m = GetInstance();
    return m ? m->Open(winId, worldpos, args) : nullptr;
}

void WindowManager::CloseWindow(AWindowBase* window) {
    if (WindowManager* m = GetInstance(); m && window) m->Close(window);
}

void WindowManager::CloseWindow(EWindowType winId) {
    WindowManager* m = GetInstance();
    if (!m) return;
    m->DropDeadWindows();
    for (auto it = m->openedWindowList.rbegin(); it != m->openedWindowList.rend(); ++it) {
        if ((*it)->WinType == winId) {
            m->Close(it->Get());
            // Must return here: Close may have changed the list, which would leave the iterator
            // invalid.
            return;
        }
    }
    // Several single windows of one type can be open at once; walking backwards picks the latest.
    for (auto it = m->singleWindowList.rbegin(); it != m->singleWindowList.rend(); ++it) {
        if ((*it)->WinType == winId) {
            m->Close(it->Get());
            return;
        }
    }
}

void WindowManager::CloseAllWindowReturnToFirst() {
    if (WindowManager* m = GetInstance()) m->CloseAllReturnToFirst();
}

void WindowManager::DropDeadWindows() {
    // A window whose object was destroyed by someone else leaves the lists.
    auto dead = [](const host::Ref<AWindowBase>& r) { return !r; };
    std::erase_if(openedWindowList, dead);
    std::erase_if(closeWindowList, dead);
    std::erase_if(singleWindowList, dead);
}

// Draw order is index + 1, so three windows get 1, 2 and 3. The open and single lists are numbered
// separately, each from 1. Entries must be live, as Get() is not checked.
void WindowManager::Renumber(const WindowList& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        host::Canvas* c = CanvasOf(list[i].Get());
        c->overrideSorting = true;
        c->sortingOrder = static_cast<int>(i) + 1;
    }
    host::ViewObject::BumpLayoutVersion();
}

void WindowManager::Place(AWindowBase* window, host::Vec3 worldpos) {
    host::ViewObject* o = window->viewObject();
    host::Canvas* canvas = CanvasOf(window);
    host::ViewObject* parent = nullptr;
    if (window->GenType == EWindowGenType::UI) {
        canvas->renderMode = host::Canvas::RenderMode::ScreenSpaceOverlay;
        o->SetLayer("UI");
        parent = ScreenUIParent.Get();
        if (parent && o->parent() != parent) o->SetParent(parent);
        const host::Rect r = o->rect();
        // worldpos plays no part for UI windows: a rect of 1440 by 800 gives the position (720,
        // 400).
        o->SetLocalPosition({r.width / 2, r.height / 2, 0});
        o->SetLocalScale({1, 1, 1});
    } else {
        canvas->renderMode = host::Canvas::RenderMode::WorldSpace;
        o->SetLayer("Default");
        parent =
            window->GenType == EWindowGenType::Local ? LocalUIParent.Get() : WorldUIParent.Get();
        if (parent && o->parent() != parent) o->SetParent(parent);
        o->SetLocalPosition(worldpos);
        // Scales canvas units down to world units: before any parent scaling, a window 1000 wide
        // spans 10.
        o->SetLocalScale({0.01f, 0.01f, 1});
    }
    o->SetLocalRotation(host::Quat::Identity());
}

AWindowBase* WindowManager::Open(EWindowType winId, host::Vec3 worldpos, const WindowArgs& args) {
    DropDeadWindows();
    auto info = GetWindowPrefabInfo(winId);
    if (!info) return nullptr;

    AWindowBase* window = nullptr;
    // Looks only in the list it is given. The single list is not among those tried below, so
    // opening a single type again builds another instance.
    auto reuse = [&](WindowList& list) -> AWindowBase* {
        for (auto& r : list)
            if (r->WinType == winId) return r.Get();
        return nullptr;
    };
    if ((window = reuse(openedWindowList))) {
        // Moves the window to the end, which is the top: opening A in [A, B, C] gives [B, C, A].
        RemoveFrom(openedWindowList, window);
        openedWindowList.emplace_back(window);
    } else if ((window = reuse(closeWindowList))) {
        RemoveFrom(closeWindowList, window);
        openedWindowList.emplace_back(window);
    } else {
        // Only prefabs marked inside are loaded here; for others t stays null and the open fails.
        host::TemplatePtr t =
            info->Inside() ? host::Resources::LoadTemplate(info->ResourcePath()) : nullptr;
        if (!t) return nullptr;
        // Instantiated under its parent from the start, so that its hooks see its place.
        AWindowBase* prototype = t->root()->GetComponent<AWindowBase>();
        host::ViewObject* parent = ScreenUIParent.Get();
        // The parent depends on GenType, which has to be read from the template because no
        // instance exists yet.
        if (prototype && prototype->GenType == EWindowGenType::Local) parent = LocalUIParent.Get();
        if (prototype && prototype->GenType == EWindowGenType::World) parent = WorldUIParent.Get();
        host::ViewObject* o = host::Instantiate(t, parent);
        window = o ? o->GetComponent<AWindowBase>() : nullptr;
        if (!window) {
            platform::Log::Error("window template " + info->ResourcePath() +
                                 " has no window component");
            // Removes the stray instance, so that a template without a window component leaves
            // nothing in the scene.
            if (o && o->scene()) o->scene()->DestroyImmediate(o);
            return nullptr;
        }
        // Reuse and closing by type both match on WinType, so it has to be set before the window
        // is looked up again.
        window->WinType = winId;
        (window->IsSingleWindow ? singleWindowList : openedWindowList).emplace_back(window);
    }

    Place(window, worldpos);
    Show(window, true);

    if (window->IsSingleWindow) {
        curSingleWindow = window;
        Renumber(singleWindowList);
    } else {
        const int i = IndexOf(openedWindowList, window);
        // A full window hides all those beneath it: opening full C over [A, B] hides B, then A.
        // Each active one gets OnDeactive while it is still shown.
        if (i > 0 && window->IsFullWindow) {
            for (int k = i - 1; k >= 0; --k) {
                AWindowBase* below = openedWindowList[k].Get();
                if (below->IsStarted() && below->IsActived()) below->OnDeactive();
                Show(below, false);
            }
        }
        Renumber(openedWindowList);
        curOpenedWindow = window;
    }

    // A started window receives its arguments through OnRefresh, any other through OnOpen.
    // OnActive comes last, and is skipped if the window is already active by then.
    if (window->IsStarted()) {
        window->OnRefresh(args);
    } else {
        window->OnOpen(args);
    }
    if (!window->IsActived()) window->OnActive();
    return window;
}

void WindowManager::Close(AWindowBase* window) {
    DropDeadWindows();
    if (window->IsSingleWindow) {
        const int j = IndexOf(singleWindowList, window);
        if (j < 0) return;
        if (window->IsStarted()) {
            if (window->IsActived()) window->OnDeactive();
            window->OnClose();
        }
        host::ViewObject* o = window->viewObject();
        RemoveFrom(singleWindowList, window);
        // Single windows are destroyed rather than kept, so the next open of that type starts from
        // its template.
        if (o->scene()) o->scene()->Destroy(o);
        curSingleWindow = j > 0 ? singleWindowList[j - 1] : host::Ref<AWindowBase>();
        return;
    }
    const int k = IndexOf(openedWindowList, window);
    if (k < 0) return;  // already closed
    if (window != curOpenedWindow.Get()) {
        window->OnDeactive();
        window->OnClose();
        return;
    }
    if (window->IsStarted()) {
        if (window->IsActived()) window->OnDeactive();
        window->OnClose();
    }
    Show(window, false);
    RemoveFrom(openedWindowList, window);
    // Kept hidden, so that Open can bring it back without loading and instantiating the template
    // again.
    closeWindowList.emplace_back(window);
    if (k == 0) {
        curOpenedWindow.Reset();
        return;
    }
    // k is the closed window's old index, and the entries below it have not moved. Walks down from
    // the new top, showing and activating, and stops after the first full window because that one
    // covers the rest. Closing D over [A, full B, C] wakes C and B, while A stays as it was.
    for (int i = k - 1; i >= 0; --i) {
        AWindowBase* below = openedWindowList[i].Get();
        if (!IsShown(below)) Show(below, true);
        if (below->IsStarted() && !below->IsActived()) below->OnActive();
        if (below->IsFullWindow) break;
    }
    curOpenedWindow = openedWindowList[k - 1];
}

// "First" is the front entry of the open list, whatever its type; FirstWindowType is not
// consulted. Single windows are left alone.
void WindowManager::CloseAllReturnToFirst() {
    DropDeadWindows();
    if (openedWindowList.size() < 2) return;
    // Goes from the top down so that erasing entry i does not shift those still to be visited.
    // With [A, B, C], C and then B move to the closed list and A remains.
    for (int i = static_cast<int>(openedWindowList.size()) - 1; i >= 1; --i) {
        AWindowBase* w = openedWindowList[i].Get();
        if (!w) continue;
        if (w->IsStarted() && w->IsActived()) w->OnDeactive();
        if (IsShown(w)) Show(w, false);
        openedWindowList.erase(openedWindowList.begin() + i);
        closeWindowList.emplace_back(w);
    }
    if (AWindowBase* bottom = openedWindowList.front().Get()) {
        if (!IsShown(bottom)) Show(bottom, true);
        if (bottom->IsStarted() && !bottom->IsActived()) bottom->OnActive();
        curOpenedWindow = bottom;
    }
}
