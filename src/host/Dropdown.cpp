/*
 * Keeps a selected index into the options, mirrors it in the caption text and picture, and clones
 * a list from the template while open. A click on a row goes through SetValue, which clamps,
 * refreshes the caption and raises the event; Hide then drops the clone. Code that edits the
 * options directly has to call RefreshShownValue itself.
 */
#include "host/Dropdown.h"

#include <algorithm>

#include "host/Instantiate.h"
#include "host/Scene.h"

namespace host {

void Dropdown::SetValueWithoutNotify(int v) {
    valueSet_ = true;
    // Empty is handled apart because std::clamp needs a low bound no higher than the high one.
    // With 3 options, 7 becomes 2 and -2 becomes 0.
    value_ = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::SetValue(int v) {
    int old = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping: with 3 options and 2 selected, SetValue(9) raises nothing.
    if (value_ != old) onValueChanged.Raise(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back(DropdownOption{t, nullptr});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

std::string Dropdown::captionString() const {
    if (value_ >= 0 && value_ < static_cast<int>(options.size())) return options[value_].text;
    return {};
}

void Dropdown::RefreshShownValue() {
    if (Text* t = captionText.Get()) t->text = captionString();
    if (Image* i = captionImage.Get()) {
        i->picture = (value_ >= 0 && value_ < static_cast<int>(options.size()))
                         ? options[value_].image
                         : nullptr;
    }
}

void Dropdown::Awake() {
    Selectable::Awake();
    if (!valueSet_) SetValueWithoutNotify(initialValue);
}

void Dropdown::Start() {
    RefreshShownValue();
    if (ViewObject* t = listTemplate.Get()) t->SetActive(false);
}

void Dropdown::Show() {
    if (list_ || !IsInteractable()) return;
    ViewObject* tmpl = listTemplate.Get();
    if (!tmpl) return;
    ViewObject* list = Instantiate(tmpl, viewObject());
    list->SetName("Dropdown List");
    ViewObject* item = list->Find("Item");
    if (!item) item = list->Find("Viewport/Content/Item");
    if (item) {
        ViewObject* container = item->parent();
        for (size_t i = 0; i < options.size(); ++i) {
            ViewObject* row = Instantiate(item, container);
            row->SetName("Item " + std::to_string(i) + ": " + options[i].text);
            if (Text* label = row->GetComponentInChildren<Text>(true))
                label->text = options[i].text;
            if (Button* b = row->GetComponent<Button>()) {
                // Captured by value, since the handler runs after the loop has ended.
                const int index = static_cast<int>(i);
                b->onClick.Add([this, index] {
                    SetValue(index);
                    Hide();
                });
            }
            row->SetActive(true);
        }
        // The item is the pattern for the rows, not an option, so it is hidden once they are
        // cloned.
        item->SetActive(false);
    }
    list->SetActive(true);
    list_ = list;
}

void Dropdown::Hide() {
    if (ViewObject* l = list_.Get()) {
        if (Scene* s = l->scene()) s->Destroy(l);
        l->SetActive(false);
    }
    list_.Reset();
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    // The open list is a child of this object, so a click inside it can arrive here; a press taken
    // by another object must not toggle the list.
    if (e.pointerPress.Get() && e.pointerPress.Get() != viewObject()) return;
    if (isShowing()) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::OnDisable() {
    Hide();
    Selectable::OnDisable();
}

}  // namespace host
