/*
 * Derives a widget's state from its flags on demand and shows it as a tint on the target graphic.
 * Pointer handlers change a flag and reapply the tint, whereas selection is tracked apart and has
 * no effect on it. The keyboard order is a chain of links that FindAlong walks in either
 * direction.
 */
#include "host/Selectable.h"

#include "host/EventSystem.h"
#include "host/Scene.h"
#include "host/ViewObject.h"

namespace host {

void Selectable::SetInteractable(bool value) {
    if (interactable == value) return;
    interactable = value;
    ApplyTint();
}

Selectable::State Selectable::currentState() const {
    // Checked first, so a widget switched off while pressed shows as disabled.
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown_ && pointerInside_) return State::Pressed;
    // A press that slides off the widget keeps its pressed look until the pointer is released.
    if (pointerDown_) return State::Pressed;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

Color Selectable::CurrentTint() const {
    Color c;
    switch (currentState()) {
        case State::Normal:
            c = colors.normalColor;
            break;
        case State::Highlighted:
            c = colors.highlightedColor;
            break;
        case State::Pressed:
            c = colors.pressedColor;
            break;
        case State::Disabled:
            c = colors.disabledColor;
            break;
    }
    return c * colors.colorMultiplier;
}

void Selectable::ApplyTint() {
    if (transition != Transition::ColorTint) return;
    if (Graphic* g = targetGraphic.Get()) g->tint = CurrentTint();
}

void Selectable::Select() {
    ViewObject* self = viewObject();
    Scene* scene = self ? self->scene() : nullptr;
    if (scene) scene->events().SetSelected(self);
}

Selectable* Selectable::FindAlong(Ref<Selectable> Selectable::*link) const {
    // Bounded by the number of steps, so that a chain that loops without coming back here
    // (a → b → c → b) ends as well.
    constexpr int kMaxSteps = 256;
    const Selectable* at = this;
    for (int i = 0; i < kMaxSteps; ++i) {
        Selectable* next = (at->*link).Get();
        // Coming back to the start means nobody else can take the selection. In a ring a, b, c
        // with b disabled, the search from a yields c.
        if (!next || next == this) return nullptr;
        if (next->IsInteractable()) return next;
        at = next;
    }
    return nullptr;
}

Selectable* Selectable::FindSelectableOnNext() const {
    return FindAlong(&Selectable::selectOnNext);
}

Selectable* Selectable::FindSelectableOnPrevious() const {
    return FindAlong(&Selectable::selectOnPrevious);
}

void Selectable::SetTabOrder(const std::vector<Selectable*>& order) {
    std::vector<Selectable*> ring;
    for (Selectable* s : order)
        if (s) ring.push_back(s);
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        ring[i]->selectOnNext.Reset(ring[(i + 1) % n]);
        // Adding n before subtracting keeps the unsigned index from wrapping: for three entries
        // the first one's previous is (0 + 3 - 1) % 3 = 2. A single entry links to itself, which
        // FindAlong reports as null.
        ring[i]->selectOnPrevious.Reset(ring[(i + n - 1) % n]);
    }
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    ApplyTint();
}

void Selectable::OnDisable() {
    // Forgets the pointer, so a widget hidden in mid-press does not come back looking pressed.
    pointerInside_ = pointerDown_ = false;
    ApplyTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyTint();
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyTint();
}
void Selectable::OnPointerDown(PointerEventData&) {
    pointerDown_ = true;
    ApplyTint();
}
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    ApplyTint();
}
void Selectable::OnSelect() {
    selected_ = true;
}
void Selectable::OnDeselect() {
    selected_ = false;
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != 0) return;
    Press();
}

void Button::Press() {
    // Checked here rather than in OnPointerClick, so that calls from code obey it as well.
    if (!IsInteractable()) return;
    onClick.Raise();
}

}  // namespace host
