#pragma once
// Per-type singleton components: the first component of type T that is created registers as
// "the" instance; `GetInstance()` returns it (never creating one) until it is destroyed.
#include <mutex>
#include <string>

#include "host/Component.h"
#include "host/Scene.h"
#include "host/Task.h"
#include "host/ViewObject.h"
#include "shell/TypeName.h"

namespace detail_singleton {
void LogDuplicate(const std::string& typeName);
}

template <class T>
class MonoSingleton : public host::Component {
  public:
    // Configured: the registered instance survives scene changes.
    bool DontDes = false;

    static T* GetInstance() { return instance; }

    // Starts a request task on this instance; it runs for as long as the instance lives.
    void Create(host::Task routine) {
        host::Scene* scene = viewObject() ? viewObject()->scene() : nullptr;
        if (scene) scene->tasks().Start(this, std::move(routine));
    }

    // The creation hook: registration. Subclasses that override it call this first.
    void Awake() override {
        std::lock_guard lock(_locker);
        if (instance) {
            detail_singleton::LogDuplicate(shell::TypeName<T>());
            return;
        }
        instance = static_cast<T*>(this);
        if (DontDes && viewObject() && viewObject()->scene())
            viewObject()->scene()->MarkSurvivor(viewObject()->root());
    }

    // The destruction hook: removal. Subclasses that override it call this last.
    void OnDestroy() override {
        std::lock_guard lock(_locker);
        // Only the registered instance unregisters: a duplicate that goes away must not take
        // the live instance's registration with it.
        if (instance == static_cast<T*>(this)) instance = nullptr;
    }

  protected:
    static inline std::mutex _locker;
    static inline T* instance = nullptr;
};
