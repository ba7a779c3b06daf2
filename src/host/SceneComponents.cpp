/*
 * Picks the first enabled camera of the live scene in hierarchy order, so `depth` has no say in
 * the choice.
 */
#include "host/SceneComponents.h"

#include "host/Scene.h"

namespace host {

Camera* Camera::main() {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    for (ViewObject* o : scene->AllObjects(false)) {
        if (!o->activeInHierarchy()) continue;
        if (Camera* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
    }
    return nullptr;
}

}  // namespace host
