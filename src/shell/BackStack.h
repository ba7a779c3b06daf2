#pragma once
// "Back one level" for every screen: a page, panel or dialog that opens over what was shown
// registers here with the action that leaves it (by default: hide it). Escape, the phone's
// back key and every visible back control go through `Back()` or `Leave()`, so that the
// levels are undone in the order they were opened. When nothing is left to leave, the
// program is at its top level and the caller asks before quitting (`ConfigManager`).
//
// Entries whose object was destroyed, or hidden by other means, are dropped when met.
// Main thread only, like the tree it refers to.
#include <cstddef>
#include <functional>

#include "host/Object.h"
#include "host/ViewObject.h"

namespace shell {

class BackStack {
  public:
    using Action = std::function<void()>;

    // `level` was shown over the current level; going back runs `leave`, or hides `level`
    // when `leave` is empty. Pushing a level that is already registered moves it to the top
    // with the new action.
    static void Push(host::ViewObject* level, Action leave = {});
    // Leaves the top level that is still shown. False when there is none (the top).
    static bool Back();
    // Leaves `level` (its own back control) and every level opened after it.
    static void Leave(host::ViewObject* level);
    // Forgets `level` without running its action (it was closed by other means).
    static void Forget(host::ViewObject* level);
    // Binds `control` so that a click leaves `level`.
    static void BindBackControl(host::ViewObject* control, host::ViewObject* level);

    // Levels that are registered and still shown, bottom first.
    static std::size_t Depth();
    static bool Contains(const host::ViewObject* level);
    static void Clear();
};

}  // namespace shell
