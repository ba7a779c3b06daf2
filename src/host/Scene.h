#pragma once
// The live scene: owns the root view objects, runs the lifecycle hooks, the frame loop, the
// deferred destruction, and holds the per-scene services (scheduler, request tasks, tweens,
// event system). One scene is live at a time: `Scene::Current()`.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/ViewObject.h"

namespace host {

class Scheduler;
class TaskRunner;
class TweenRunner;
class EventSystem;

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene* Current();

    // --- objects
    ViewObject* CreateObject(std::string name, ViewObject* parent = nullptr);
    // Takes ownership of a detached tree and makes it a root (runs hooks if active).
    ViewObject* AddRoot(std::unique_ptr<ViewObject> object);
    std::vector<ViewObject*> roots() const;
    // Every object of the scene, roots and descendants in pre-order (scene order).
    std::vector<ViewObject*> AllObjects(bool includeInactive = true) const;
    // By path from the roots: "Canvas/LoginWindow(Clone)/Name". Finds inactive objects too.
    ViewObject* Find(std::string_view path) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // Deferred destruction at the end of the frame; idempotent. Children go with their parent.
    void Destroy(ViewObject* object);
    void Destroy(Component* component);
    // Destroys now (hidden hooks, then destroyed hooks). Not for use inside hooks.
    void DestroyImmediate(ViewObject* object);
    // Destroys every root except those marked to survive scene changes.
    void Clear(bool keepSurvivors = true);
    void MarkSurvivor(ViewObject* object);

    // --- the frame loop
    // Runs one whole frame: frame pumps, input events, first-frame hooks, fixed steps,
    // Update, scheduled work, request tasks, tweens, LateUpdate, layout, destruction.
    void Frame(float deltaTime);
    // Work run at the start of every frame (the main-thread queue, the HTTP client's poll).
    int AddFramePump(std::function<void()> pump);
    void RemoveFramePump(int id);
    // Grid layouts and other layout components place their children.
    void UpdateLayout();

    // --- screen
    Vec2 screenSize() const { return screenSize_; }
    void SetScreenSize(Vec2 size);

    Scheduler& scheduler() { return *scheduler_; }
    TaskRunner& tasks() { return *tasks_; }
    TweenRunner& tweens() { return *tweens_; }
    EventSystem& events() { return *events_; }

    // Called by view objects; not for general use.
    void OnComponentAdded(Component* component);
    void OnObjectActivated(ViewObject* object);
    void OnObjectDeactivated(ViewObject* object);
    void OnComponentEnabledChanged(Component* component);
    size_t PendingStartCount() const { return pendingStart_.size(); }
    void RegisterLayout(class LayoutController* layout);
    void UnregisterLayout(class LayoutController* layout);

  private:
    friend class ViewObject;
    void RunStarts();
    void RunUpdateList(std::vector<Component*>& list, void (Component::*hook)(), const char* what);
    void EnterUpdateLists(Component* c);
    void LeaveUpdateLists(Component* c);
    void ProcessDestroyQueue();
    void DestroyNow(ViewObject* object);
    void DestroyComponentNow(Component* component);
    void CompactLists();

    std::vector<std::unique_ptr<ViewObject>> roots_;
    std::vector<ViewObject*> survivors_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> updateList_;
    std::vector<Component*> lateList_;
    std::vector<Component*> fixedList_;
    size_t tombstones_ = 0;
    std::vector<Ref<Component>> layouts_;
    std::vector<Ref<ViewObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    std::vector<std::pair<int, std::function<void()>>> pumps_;
    int nextPump_ = 1;
    double fixedAccumulator_ = 0;
    Vec2 screenSize_{1440, 2560};
    bool inFrame_ = false;

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<TaskRunner> tasks_;
    std::unique_ptr<TweenRunner> tweens_;
    std::unique_ptr<EventSystem> events_;
};

// Runs a hook and keeps exceptions from leaving it: they are logged with the component and
// the hook's name.
void CallHookSafely(Component* component, const char* hook, void (Component::*fn)());
void LogHookException(const Component* component, const char* hook, const char* what);

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (ViewObject* o : AllObjects(includeInactive)) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (ViewObject* o : AllObjects(includeInactive)) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

// Toolkit-style free functions acting on the current scene.
void Destroy(ViewObject* object);
void Destroy(Component* component);

}  // namespace host
