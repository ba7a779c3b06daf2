#include "shell/BackStack.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "shell/ClickBinding.h"

namespace shell {

namespace {
struct Level {
    host::Ref<host::ViewObject> object;
    BackStack::Action leave;
};

std::vector<Level>& Levels() {
    static std::vector<Level> levels;
    return levels;
}

// A level that was destroyed or hidden has been left by other means.
bool Stale(const Level& l) {
    const host::ViewObject* o = l.object.Get();
    return !o || o->IsDestroying() || !o->activeSelf();
}

// Shown now (a level inside a window that a full window covers is kept, but not left).
bool Visible(const Level& l) {
    return !Stale(l) && l.object.Get()->activeInHierarchy();
}

void DropStale() {
    std::erase_if(Levels(), Stale);
}

void Run(const Level& level) {
    if (level.leave) {
        level.leave();
    } else if (host::ViewObject* o = level.object.Get()) {
        o->SetActive(false);
    }
}
}  // namespace

void BackStack::Push(host::ViewObject* level, Action leave) {
    if (!level) return;
    Forget(level);
    Levels().push_back({host::Ref<host::ViewObject>(level), std::move(leave)});
}

bool BackStack::Back() {
    DropStale();
    auto& levels = Levels();
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        if (!Visible(*it)) continue;
        Level top = std::move(*it);
        levels.erase(std::next(it).base());
        Run(top);
        return true;
    }
    return false;
}

void BackStack::Leave(host::ViewObject* level) {
    if (!level) return;
    auto& levels = Levels();
    auto it = std::find_if(levels.begin(), levels.end(),
                           [&](const Level& l) { return l.object.Get() == level; });
    if (it == levels.end()) {
        // Not registered (opened by code that does not know the stack): still leave it.
        level->SetActive(false);
        return;
    }
    // Levels opened after this one lie over it: they go first, top down.
    while (!levels.empty()) {
        Level top = std::move(levels.back());
        levels.pop_back();
        const bool last = top.object.Get() == level;
        if (last || !Stale(top)) Run(top);
        if (last) break;
    }
}

void BackStack::Forget(host::ViewObject* level) {
    std::erase_if(Levels(), [&](const Level& l) { return !l.object || l.object.Get() == level; });
}

void BackStack::BindBackControl(host::ViewObject* control, host::ViewObject* level) {
    if (!control || !level) return;
    BindClick(control, [ref = host::Ref<host::ViewObject>(level)] {
        if (host::ViewObject* l = ref.Get()) Leave(l);
    });
}

std::size_t BackStack::Depth() {
    DropStale();
    return static_cast<std::size_t>(std::count_if(Levels().begin(), Levels().end(), Visible));
}

bool BackStack::Contains(const host::ViewObject* level) {
    DropStale();
    return std::any_of(Levels().begin(), Levels().end(),
                       [&](const Level& l) { return l.object.Get() == level; });
}

void BackStack::Clear() {
    Levels().clear();
}

}  // namespace shell
