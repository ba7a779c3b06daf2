#pragma once
// Components: behaviour and data attached to a view object. The host calls their hooks at
// fixed moments:
//   Awake        once, when the object is first active in the hierarchy ("created")
//   OnEnable     each time the object becomes active in the hierarchy ("shown")
//   Start        once, before the first Update ("before the first frame")
//   Update       every frame; LateUpdate after every frame; FixedUpdate every fixed step
//   OnDisable    each time the object stops being active in the hierarchy ("hidden")
//   OnDestroy    when the component is destroyed (only if it had been created)
// An exception thrown out of a hook is caught by the host, logged, and the frame goes on.
#include <string>
#include <string_view>

#include "host/Object.h"

namespace host {

class ViewObject;
class Scene;
struct ComponentType;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    ViewObject* viewObject() const { return owner_; }
    // Shorthand used by components: the owning object's name.
    const std::string& name() const;
    // The registered type (name, field table) or null for a type that never registered.
    const ComponentType* type() const { return type_; }
    std::string_view TypeName() const;

    // A disabled component gets no Update and no OnEnable; its object stays as it is.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Lifecycle hooks, public so that the host can tell which ones a type overrides.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    template <class T>
    T* GetComponent() const;

  private:
    friend class ViewObject;
    friend class Scene;
    friend struct ComponentLifecycle;
    friend struct ObjectCloner;

    ViewObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    bool queuedStart_ = false;
    int updateSlot_ = -1;
    int lateSlot_ = -1;
    int fixedSlot_ = -1;
};

}  // namespace host
