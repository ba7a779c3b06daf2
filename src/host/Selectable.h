#pragma once
// Selectable: the interactive widget base with its four state tints and its place in the
// keyboard order of a form; Button: click handlers.
#include <vector>

#include "host/Component.h"
#include "host/Event.h"
#include "host/EventData.h"
#include "host/Graphics.h"
#include "host/Object.h"

namespace host {

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor = Color(0.96f, 0.96f, 0.96f, 1);
    Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);
    float colorMultiplier = 1;
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
  public:
    enum class State { Normal, Highlighted, Pressed, Disabled };
    enum class Transition { None, ColorTint };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;  // defaults to the Graphic on the same object
    // The keyboard order: where Tab (selectOnNext) and Shift+Tab (selectOnPrevious) move the
    // selection from this one. Unset: the key does nothing here.
    Ref<Selectable> selectOnNext;
    Ref<Selectable> selectOnPrevious;

    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    void SetInteractable(bool value);
    State currentState() const;
    // The tint of the current state (colour times multiplier).
    Color CurrentTint() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool hasSelection() const { return selected_; }

    // Makes this the selected object of its scene's event system. An input field also starts
    // editing (see InputField::Select).
    virtual void Select();
    // The first selectable along selectOnNext (selectOnPrevious) that can take the selection
    // now (interactable and shown); those that cannot are passed over. Null when there is none
    // other than this one.
    Selectable* FindSelectableOnNext() const;
    Selectable* FindSelectableOnPrevious() const;
    // Links `order` into a ring: Tab moves from each one to the next and from the last to the
    // first, Shift+Tab the other way. Null entries are left out.
    static void SetTabOrder(const std::vector<Selectable*>& order);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;

  protected:
    void ApplyTint();

  private:
    Selectable* FindAlong(Ref<Selectable> Selectable::*link) const;

    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool selected_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
  public:
    Event<> onClick;
    void OnPointerClick(PointerEventData& e) override;
    // Clicks the button as a user would (nothing happens when it is not interactable).
    void Press();
};

}  // namespace host
