/*
 * Finds the name a toggle acts under and binds clicks, with an empty key when there is neither a
 * tile nor a parent.
 */
#include "collections/TileButton.h"

#include <utility>

#include "host/Selectable.h"

namespace collections {

std::string TileKey(const host::Ref<host::ViewObject>& tile, const host::ViewObject* self) {
    const host::ViewObject* named = tile ? tile.Get() : (self ? self->parent() : nullptr);
    return named ? named->name() : std::string();
}

void OnOwnClick(host::ViewObject* self, std::function<void()> action) {
    if (!self) return;
    auto* button = self->GetComponent<host::Button>();
    if (!button) button = self->AddComponent<host::Button>();
    // Actions add up: binding the same view object twice runs both on one click, which is why
    // callers bind in Awake and not in OnEnable.
    button->onClick.Add(std::move(action));
}

}  // namespace collections
