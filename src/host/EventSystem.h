#pragma once
// The event system: hit-tests pointers (the mouse is pointer -1, touches 0..) against the
// raycast targets in draw order and sends down, up, click (with click count), enter, exit,
// begin-drag, drag, end-drag, drop, scroll and selection events to the nearest handler on the
// path to the root. It keeps the selected object, and Tab (Shift+Tab) moves the selection along
// the selected Selectable's keyboard order (Selectable::selectOnNext / selectOnPrevious).
#include <exception>
#include <map>
#include <string>

#include "host/Component.h"
#include "host/DrawList.h"
#include "host/EventData.h"
#include "host/ViewObject.h"

namespace host {

class Scene;

class EventSystem {
  public:
    explicit EventSystem(Scene& scene) : scene_(scene) {}

    static EventSystem* current();

    // Reads `Input` and sends this frame's pointer events.
    void Process();

    ViewObject* selected() const { return selected_.Get(); }
    void SetSelected(ViewObject* object);
    // Whether the pointer is over a raycast target (-1 the mouse, else a touch's finger id).
    bool IsPointerOverUI(int pointerId = -1) const;
    ViewObject* Raycast(Vec2 screen);
    DrawList& drawList();
    float dragThreshold = 10;  // screen pixels
    double doubleClickTime = 0.3;

    // The object on the path from `o` to the root that handles H, or null.
    template <class H>
    static ViewObject* GetEventHandler(ViewObject* o);
    // Calls `fn` on every active component of `o` itself that implements H.
    template <class H, class F>
    static bool Execute(ViewObject* o, F&& fn);
    // Sends to the nearest handler on the path to the root; returns the object that took it.
    template <class H, class F>
    static ViewObject* ExecuteHierarchy(ViewObject* o, F&& fn) {
        ViewObject* h = GetEventHandler<H>(o);
        if (h) Execute<H>(h, fn);
        return h;
    }

  private:
    struct PointerState {
        PointerEventData data;
        bool pressed = false;
        Ref<ViewObject> lastHit;
        Ref<ViewObject> lastClickObject;
        double lastClickTime = -1e9;
    };
    void ProcessPointer(PointerState& st, Vec2 position, bool down, bool up, bool touch);
    void Press(PointerState& st, ViewObject* hit);
    void Release(PointerState& st, ViewObject* hit);
    void Drag(PointerState& st);
    void EnterExit(PointerEventData& e, ViewObject* enter);
    void Navigate();

    Scene& scene_;
    DrawList drawList_;
    std::map<int, PointerState> pointers_;
    // The press of the touch that lifted last (touch states end with their finger).
    struct LastClick {
        Ref<ViewObject> object;
        double time = -1e9;
        int count = 0;
    } lastTouchClick_;
    Ref<ViewObject> selected_;
};

namespace detail {
bool ComponentReceivesEvents(const Component* c);
void LogHandlerException(const Component* c, const char* what);
}  // namespace detail

template <class H>
ViewObject* EventSystem::GetEventHandler(ViewObject* o) {
    for (; o; o = o->parent()) {
        for (auto& c : o->components()) {
            if (detail::ComponentReceivesEvents(c.get()) && dynamic_cast<H*>(c.get())) return o;
        }
    }
    return nullptr;
}

template <class H, class F>
bool EventSystem::Execute(ViewObject* o, F&& fn) {
    if (!o) return false;
    bool any = false;
    // Handlers may add components: walk by index over what is there now.
    const size_t count = o->components().size();
    for (size_t i = 0; i < count && i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (!detail::ComponentReceivesEvents(c)) continue;
        if (H* h = dynamic_cast<H*>(c)) {
            any = true;
            try {
                fn(*h);
            } catch (const std::exception& e) {
                detail::LogHandlerException(c, e.what());
            } catch (...) {
                detail::LogHandlerException(c, "unknown exception");
            }
        }
    }
    return any;
}

}  // namespace host
