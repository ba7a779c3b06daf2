/*
 * Subscribes to the button in Start and unsubscribes in OnDestroy, so that the button is not left
 * calling a destroyed counter; without a button both do nothing.
 */
#include "app/ClickCounter.h"

#include "host/Selectable.h"
#include "host/ViewObject.h"

namespace app {

void ClickCounter::Start() {
    if (auto* button = GetComponent<host::Button>()) {
        button->onClick.Add(this, &ClickCounter::OnClick);
    }
}

void ClickCounter::OnClick() {
    ++count;
    // The count has gone up even when there is no label to show it.
    if (host::Text* t = label.Get()) t->text = prefix + std::to_string(count);
}

void ClickCounter::OnDestroy() {
    if (auto* button = GetComponent<host::Button>()) button->onClick.RemoveReceiver(this);
}

}  // namespace app
