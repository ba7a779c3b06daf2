/*
 * Routes a click handler to whichever click source the object has, so callers need not know
 * whether it is a Button. A null object is ignored.
 */
#include "shell/ClickBinding.h"

#include "host/EventTrigger.h"
#include "host/Selectable.h"

namespace shell {

void BindClick(host::ViewObject* object, std::function<void()> handler) {
    if (!object) return;
    // Returning from this branch keeps the handler off the trigger, so one click does not reach it
    // by both routes.
    if (host::Button* b = object->GetComponent<host::Button>()) {
        b->onClick.Add(std::move(handler));
        return;
    }
    host::EventTrigger* t = object->GetComponent<host::EventTrigger>();
    if (!t) t = object->AddComponent<host::EventTrigger>();
    t->Add(host::EventTriggerType::PointerClick,
           [handler = std::move(handler)](host::PointerEventData&) { handler(); });
}

}  // namespace shell
