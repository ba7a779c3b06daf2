/*
 * Shows one result window among its siblings: ShowFor climbs from an object inside to the nearest
 * window, marks it shown, then hides the sibling windows and the empty hint.
 */
#include "browse/ResultWindow.h"

#include "host/Registration.h"

namespace browse {

namespace {
ResultWindow* WindowOf(host::ViewObject* inside) {
    for (host::ViewObject* o = inside; o; o = o->parent())
        if (auto* window = o->GetComponent<ResultWindow>()) return window;
    return nullptr;
}
}  // namespace

void ResultWindow::Start() {
    // ShowFor may run before Start; without the shown_ check this would hide a window that already
    // shows a page.
    if (startHidden && !shown_) viewObject()->SetActive(false);
}

void ResultWindow::ShowFor(host::ViewObject* inside) {
    ResultWindow* window = WindowOf(inside);
    if (!window) return;
    window->shown_ = true;
    host::ViewObject* self = window->viewObject();
    if (host::ViewObject* parent = self->parent())
        for (host::ViewObject* sibling : parent->children())
            if (sibling != self && sibling->GetComponent<ResultWindow>()) sibling->SetActive(false);
    if (window->empty) window->empty->SetActive(false);
    self->SetActive(true);
}

void RegisterResultWindow() {
    host::RegisterComponent<ResultWindow>("ResultWindow", [](auto& t) {
        t.Add("startHidden", &ResultWindow::startHidden).Add("empty", &ResultWindow::empty);
    });
}

}  // namespace browse
