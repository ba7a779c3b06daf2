/*
 * Implements the whole set of event handler interfaces and forwards each call through Fire to the
 * callback list of its type. Because EventSystem looks for handlers by interface, an object with
 * an active EventTrigger is the nearest handler even for types whose list is empty. It therefore
 * keeps scrolls, drags and clicks from reaching its parents, and a press on it selects it.
 */
#pragma once
// EventTrigger: handler lists per event type, for objects that want pointer events without a
// component of their own.
#include <array>

#include "host/Component.h"
#include "host/Event.h"
#include "host/EventData.h"

namespace host {

// The values index entries_, so they must stay contiguous from zero.
enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag,
    Drop,
    Scroll,
    Select,
    Deselect,
    // Gives the size of the array and must stay last; it is not an event type and must not be
    // passed to entry.
    Count
};

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public ISelectHandler,
                     public IDeselectHandler {
  public:
    using Entry = Event<PointerEventData&>;
    Entry& entry(EventTriggerType type) { return entries_[static_cast<size_t>(type)]; }
    // The returned id belongs to the list of this one type.
    Entry::Id Add(EventTriggerType type, std::function<void(PointerEventData&)> fn) {
        return entry(type).Add(std::move(fn));
    }

    void OnPointerEnter(PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
    void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Fire(EventTriggerType::Drop, e); }
    void OnScroll(PointerEventData& e) override { Fire(EventTriggerType::Scroll, e); }
    void OnSelect() override {
        // Selection events bring no pointer data, so the callbacks get a default object that lives
        // only for this call.
        PointerEventData e;
        Fire(EventTriggerType::Select, e);
    }
    void OnDeselect() override {
        PointerEventData e;
        Fire(EventTriggerType::Deselect, e);
    }

  private:
    // Execute already skips inactive components; this check covers handlers that are called
    // directly.
    void Fire(EventTriggerType type, PointerEventData& e) {
        if (isActiveAndEnabled()) entry(type).Raise(e);
    }
    std::array<Entry, static_cast<size_t>(EventTriggerType::Count)> entries_;
};

}  // namespace host
