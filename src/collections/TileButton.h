#pragma once
// What the toggles on tiles share: the key of the tile they act for, and the click of their
// own view object.
#include <functional>
#include <string>

#include "host/Object.h"
#include "host/ViewObject.h"

namespace collections {

// The name of `tile`, or of `self`'s parent when no tile is configured: the key under which
// the lists entered the tile's material (its list-picture address).
std::string TileKey(const host::Ref<host::ViewObject>& tile, const host::ViewObject* self);

// Adds `action` to the click of `self`'s button, adding a button when it has none.
void OnOwnClick(host::ViewObject* self, std::function<void()> action);

}  // namespace collections
