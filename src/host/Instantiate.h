#pragma once
// Deep copies of view trees: a loaded template or a live object, with its components and their
// configured fields; references that point inside the copied subtree are remapped to the copies.
#include <memory>

#include "host/ComponentRegistry.h"
#include "host/ViewObject.h"

namespace host {

class Template;

// A detached copy (no scene, no hooks run). `map` receives original → copy for every object.
std::unique_ptr<ViewObject> CloneTree(const ViewObject& original, CloneMap* map = nullptr);

// Copies `original` under `parent` (null: a root of the current scene). The copy's root is
// named as the original followed by "(Clone)". Hooks run if the copy is active in the hierarchy.
ViewObject* Instantiate(const ViewObject* original, ViewObject* parent);
ViewObject* Instantiate(const std::shared_ptr<Template>& tmpl, ViewObject* parent);

}  // namespace host
