/*
 * Turns the state of Input into calls on handler components. Process refreshes the draw list, then
 * takes the mouse and each touch through ProcessPointer, which hit-tests, updates hover and calls
 * Press, Drag and Release in that order, so a tap that begins and ends within one frame still gets
 * its whole sequence. A PointerState carries the press from one frame to the next, and a touch's
 * state is erased at lift-off. Keyboard navigation runs last and so starts from the selection that
 * a press has just made.
 */
#include "host/EventSystem.h"

#include <algorithm>
#include <vector>

#include "host/Input.h"
#include "host/Scene.h"
#include "host/Selectable.h"
#include "host/Time.h"
#include "platform/Log.h"

namespace host {

namespace detail {
bool ComponentReceivesEvents(const Component* c) {
    return c && c->IsAlive() && c->isActiveAndEnabled();
}
// Called from the catch blocks of Execute, so a handler that throws is logged and the remaining
// handlers still run.
void LogHandlerException(const Component* c, const char* what) {
    LogHookException(c, "event handler", what);
}
}  // namespace detail

EventSystem* EventSystem::current() {
    Scene* s = Scene::Current();
    return s ? &s->events() : nullptr;
}

// Raycast comes through here as well, so a hit test takes in layout changes that handlers made
// earlier in the same frame.
DrawList& EventSystem::drawList() {
    scene_.UpdateLayout();
    drawList_.Update(scene_);
    return drawList_;
}

ViewObject* EventSystem::Raycast(Vec2 screen) {
    return drawList().Raycast(screen);
}

// Also false for a pointer without a state, such as a finger that has lifted.
bool EventSystem::IsPointerOverUI(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.lastHit;
}

void EventSystem::SetSelected(ViewObject* object) {
    if (selected_.Get() == object) return;
    ViewObject* old = selected_.Get();
    // Changed before either handler runs, so OnDeselect and OnSelect both find the new object in
    // selected().
    selected_.Reset(object);
    if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (object) Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Process() {
    drawList();
    if (Input::mousePresent()) {
        PointerState& st = pointers_[-1];
        st.data.pointerId = -1;
        ProcessPointer(st, Input::mousePosition(), Input::GetMouseButtonDown(0),
                       Input::GetMouseButtonUp(0), false);
        Vec2 wheel = Input::mouseScrollDelta();
        if (wheel.x != 0 || wheel.y != 0) {
            st.data.scrollDelta = wheel;
            ExecuteHierarchy<IScrollHandler>(st.lastHit.Get(),
                                             [&](IScrollHandler& h) { h.OnScroll(st.data); });
            // The data object is reused for later events, which must not carry this wheel
            // movement.
            st.data.scrollDelta = {};
        }
    }
    for (const Touch& t : Input::touches()) {
        auto [it, fresh] = pointers_.try_emplace(t.fingerId);
        PointerState& st = it->second;
        if (fresh) {
            // A finger's state lives from touch-down to lift-off; the last tap of any finger
            // that has lifted carries over, so that a second tap counts as a double tap.
            st.lastClickObject = lastTouchClick_.object;
            st.lastClickTime = lastTouchClick_.time;
            st.data.clickCount = lastTouchClick_.count;
        }
        st.data.pointerId = t.fingerId;
        bool up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        ProcessPointer(st, t.position, t.began, up, true);
        if (up) {
            // Saved before the erase, which destroys the state that st refers to.
            lastTouchClick_ = {st.lastClickObject, st.lastClickTime, st.data.clickCount};
            pointers_.erase(it);
        }
    }
    Navigate();
}

void EventSystem::Navigate() {
    if (!Input::GetKeyDown(Key::Tab)) return;
    ViewObject* current = selected();
    if (!current || !current->activeInHierarchy()) return;
    const Selectable* from = current->GetComponent<Selectable>();
    if (!from) return;
    const bool back = Input::GetKey(Key::Shift);
    Selectable* to = back ? from->FindSelectableOnPrevious() : from->FindSelectableOnNext();
    if (to) to->Select();
}

void EventSystem::ProcessPointer(PointerState& st, Vec2 position, bool down, bool up, bool touch) {
    PointerEventData& e = st.data;
    ViewObject* hit = Raycast(position);
    e.delta = position - e.position;
    // A press counts as no movement. The stored position of a new touch is not a place the finger
    // came from, so the difference would be a false jump.
    if (down) e.delta = {};
    e.position = position;
    e.button = 0;
    st.lastHit.Reset(hit);
    // The mouse hovers in every frame. A finger enters at its press and exits at its release, and
    // sliding to another object in between changes nothing.
    if (!touch) EnterExit(e, hit);
    if (down) {
        if (touch) EnterExit(e, hit);
        Press(st, hit);
    }
    if (st.pressed) Drag(st);
    if (up && st.pressed) {
        Release(st, hit);
        if (touch) EnterExit(e, nullptr);
    }
    if (touch && up) st.lastHit.Reset();
}

void EventSystem::Press(PointerState& st, ViewObject* hit) {
    PointerEventData& e = st.data;
    e.pressPosition = e.position;
    e.eligibleForClick = true;
    e.dragging = false;
    e.used = false;
    e.rawPointerPress.Reset(hit);

    // Selection moves before OnPointerDown is sent. A press with no select handler on its path
    // clears the selection.
    ViewObject* selectTarget = GetEventHandler<ISelectHandler>(hit);
    if (selectTarget != selected()) SetSelected(selectTarget);

    ViewObject* pressed = ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    // An object that handles only clicks still becomes the pressed object, otherwise Release could
    // not click it.
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(hit);

    // With the default 0.3 s, presses on one object at 0, 0.2 and 0.45 s count 1, 2 and 3, because
    // each is compared with the press before it. A press at 0.8 s starts again at 1.
    const double now = Time::time();
    if (pressed && pressed == st.lastClickObject.Get() &&
        now - st.lastClickTime < doubleClickTime) {
        ++e.clickCount;
    } else {
        e.clickCount = 1;
    }
    st.lastClickTime = now;
    st.lastClickObject.Reset(pressed);
    e.clickTime = now;
    e.pointerPress.Reset(pressed);
    e.pointerDrag.Reset(GetEventHandler<IDragHandler>(hit));
    st.pressed = true;
}

void EventSystem::Drag(PointerState& st) {
    PointerEventData& e = st.data;
    ViewObject* dragObject = e.pointerDrag.Get();
    if (!dragObject) return;
    if (!e.dragging) {
        // With the default threshold of 10, a move from (100, 100) to (106, 108) has length 10 and
        // starts the drag, while (105, 108) does not. The frame that starts it also sends OnDrag
        // if the pointer moved in it.
        if ((e.position - e.pressPosition).Length() < dragThreshold) return;
        Execute<IBeginDragHandler>(dragObject, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        e.dragging = true;
        ViewObject* pressed = e.pointerPress.Get();
        if (pressed && pressed != dragObject) {
            // A drag that a parent takes (a scroll view) cancels the child's click.
            Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
            e.eligibleForClick = false;
            e.pointerPress.Reset();
        }
    }
    if (e.dragging && (e.delta.x != 0 || e.delta.y != 0)) {
        Execute<IDragHandler>(dragObject, [&](IDragHandler& h) { h.OnDrag(e); });
    }
}

void EventSystem::Release(PointerState& st, ViewObject* hit) {
    PointerEventData& e = st.data;
    ViewObject* pressed = e.pointerPress.Get();
    if (pressed)
        Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // A click needs the release to resolve to the pressed object. Pressing a button and letting go
    // over its label still clicks, if the label has no click handler of its own.
    ViewObject* clickHandler = GetEventHandler<IPointerClickHandler>(hit);
    if (pressed && clickHandler == pressed && e.eligibleForClick) {
        Execute<IPointerClickHandler>(pressed,
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    if (e.dragging) {
        // Drop goes out before end-drag, while pointerDrag is still set, so the receiver can tell
        // what was dragged.
        ExecuteHierarchy<IDropHandler>(hit, [&](IDropHandler& h) { h.OnDrop(e); });
        if (ViewObject* d = e.pointerDrag.Get())
            Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    }
    e.dragging = false;
    e.eligibleForClick = false;
    e.pointerPress.Reset();
    e.pointerDrag.Reset();
    e.rawPointerPress.Reset();
    st.pressed = false;
}

// Going from A/B/C to A/D sends exit to C and B, then enter to D; A is common to both and hears
// nothing. A null target exits the whole old path.
void EventSystem::EnterExit(PointerEventData& e, ViewObject* enter) {
    ViewObject* old = e.pointerEnter.Get();
    if (old == enter) return;
    // Objects on the old path that are not on the new one get exit, the new ones enter.
    std::vector<ViewObject*> newPath;
    for (ViewObject* o = enter; o; o = o->parent()) newPath.push_back(o);
    auto onNewPath = [&](ViewObject* o) {
        return std::find(newPath.begin(), newPath.end(), o) != newPath.end();
    };
    ViewObject* common = nullptr;
    for (ViewObject* o = old; o; o = o->parent()) {
        if (onNewPath(o)) {
            common = o;
            break;
        }
        Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    }
    e.pointerEnter.Reset(enter);
    for (ViewObject* o : newPath) {
        if (o == common) break;
        Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
    }
}

}  // namespace host
