/*
 * Owns the tree of view objects and drives their components through awake, enable, start, update,
 * disable and destroy. Flags on each component record which hooks have run, and they are set
 * before the hook is called so that a nested call does not run it twice. Enabled components wait
 * in pendingStart_ until their Start, then sit in the update lists, where a leaving component
 * becomes a null entry until the end of the frame. Frame fixes the order of input, starts,
 * updates, timers, destruction and layout. Destroy only queues, and the queue is worked off after
 * LateUpdate.
 */
#include "host/Scene.h"

#include <algorithm>
#include <exception>
#include <string>

#include "host/Canvas.h"
#include "host/EventSystem.h"
#include "host/Input.h"
#include "host/Layout.h"
#include "host/Scheduler.h"
#include "host/Task.h"
#include "host/Time.h"
#include "host/Tween.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"

namespace host {
namespace {
Scene* g_current = nullptr;
}

void LogHookException(const Component* component, const char* hook, const char* what) {
    std::string where =
        component && component->viewObject() ? component->viewObject()->Path() : std::string("?");
    platform::Log::Error("exception in " +
                         std::string(component ? component->TypeName() : "component") + " on " +
                         where + " during " + hook + ": " + what);
}

// An exception from a hook ends here as a log line, so the caller goes on with the remaining
// components and its own bookkeeping.
void CallHookSafely(Component* component, const char* hook, void (Component::*fn)()) {
    try {
        (component->*fn)();
    } catch (const std::exception& e) {
        LogHookException(component, hook, e.what());
    } catch (...) {
        LogHookException(component, hook, "unknown exception");
    }
}

Scene::Scene()
    : scheduler_(std::make_unique<Scheduler>()),
      tasks_(std::make_unique<TaskRunner>()),
      tweens_(std::make_unique<TweenRunner>()),
      events_(std::make_unique<EventSystem>(*this)) {
    // The scene built last becomes the current one.
    g_current = this;
}

Scene::~Scene() {
    Clear(false);
    // Hooks run by Clear may have queued further destruction, which has to happen while the
    // runners still exist.
    ProcessDestroyQueue();
    tasks_->CancelAll();
    if (g_current == this) g_current = nullptr;
}

Scene* Scene::Current() {
    return g_current;
}

ViewObject* Scene::CreateObject(std::string name, ViewObject* parent) {
    auto object = std::make_unique<ViewObject>(std::move(name));
    if (parent) return parent->AddChild(std::move(object));
    return AddRoot(std::move(object));
}

ViewObject* Scene::AddRoot(std::unique_ptr<ViewObject> object) {
    if (!object) return nullptr;
    ViewObject* raw = object.get();
    raw->parent_ = nullptr;
    roots_.push_back(std::move(object));
    // The object is in roots_ and knows its scene before its active state is refreshed, so code
    // reacting to that can already use both.
    raw->SetSceneRecursive(this);
    ViewObject::BumpLayoutVersion();
    raw->RefreshActiveInHierarchy(true);
    return raw;
}

std::vector<ViewObject*> Scene::roots() const {
    std::vector<ViewObject*> out;
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

std::vector<ViewObject*> Scene::AllObjects(bool includeInactive) const {
    std::vector<ViewObject*> out;
    for (auto& r : roots_) {
        r->ForEachInSubtree([&](ViewObject* o) {
            if (includeInactive || o->activeInHierarchy()) out.push_back(o);
        });
    }
    return out;
}

// Leading slashes are dropped, then the first segment selects a root and the rest is searched
// below it: "/a/b/c" looks for "b/c" under root "a". If several roots share the name, the next is
// tried when one has no match.
ViewObject* Scene::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != first || !r->IsAlive()) continue;
        if (slash == std::string_view::npos) return r.get();
        if (ViewObject* found = r->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// ---- lifecycle

void Scene::OnComponentAdded(Component* c) {
    ViewObject::BumpLayoutVersion();
    if (!c->awoken_) {
        c->awoken_ = true;
        CallHookSafely(c, "Awake", &Component::Awake);
    }
    ViewObject* o = c->owner_;
    // Tested after Awake, because that hook may have disabled or hidden the component, or already
    // caused it to be enabled.
    if (o->activeInHierarchy_ && c->enabled_ && !c->enableCalled_ && !c->destroyed_) {
        c->enableCalled_ = true;
        EnterUpdateLists(c);
        CallHookSafely(c, "OnEnable", &Component::OnEnable);
    }
}

void Scene::OnObjectActivated(ViewObject* o) {
    // Hooks may add components and reallocate the vector, so the loop uses an index and reads the
    // size again on each pass.
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->destroyed_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            CallHookSafely(c, "Awake", &Component::Awake);
        }
        if (o->activeInHierarchy_ && c->enabled_ && !c->enableCalled_ && !c->destroyed_) {
            c->enableCalled_ = true;
            EnterUpdateLists(c);
            CallHookSafely(c, "OnEnable", &Component::OnEnable);
        }
        if (!o->activeInHierarchy_) break;  // a hook hid the object again
    }
}

void Scene::OnObjectDeactivated(ViewObject* o) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (!c->enableCalled_) continue;
        // Cleared before the hook, so a nested deactivation does not call OnDisable again.
        c->enableCalled_ = false;
        LeaveUpdateLists(c);
        CallHookSafely(c, "OnDisable", &Component::OnDisable);
    }
}

void Scene::OnComponentEnabledChanged(Component* c) {
    ViewObject::BumpLayoutVersion();
    ViewObject* o = c->owner_;
    // While the object is inactive nothing more happens here; OnObjectActivated reads enabled_
    // when the object is shown.
    if (!o || !o->activeInHierarchy_ || c->destroyed_) return;
    if (c->enabled_ && !c->enableCalled_) {
        if (!c->awoken_) {
            c->awoken_ = true;
            CallHookSafely(c, "Awake", &Component::Awake);
        }
        c->enableCalled_ = true;
        EnterUpdateLists(c);
        CallHookSafely(c, "OnEnable", &Component::OnEnable);
    } else if (!c->enabled_ && c->enableCalled_) {
        c->enableCalled_ = false;
        LeaveUpdateLists(c);
        CallHookSafely(c, "OnDisable", &Component::OnDisable);
    }
}

// Called on each enable. Before Start has run it only queues the component, and RunStarts calls it
// again afterwards to fill the lists. A slot of -1 means not listed, which prevents double
// entries.
void Scene::EnterUpdateLists(Component* c) {
    if (!c->started_) {
        if (!c->queuedStart_) {
            c->queuedStart_ = true;
            pendingStart_.push_back(c);
        }
        return;
    }
    const ComponentType* t = c->type_;
    if (!t) return;
    if (t->hasUpdate && c->updateSlot_ < 0) {
        c->updateSlot_ = static_cast<int>(updateList_.size());
        updateList_.push_back(c);
    }
    if (t->hasLateUpdate && c->lateSlot_ < 0) {
        c->lateSlot_ = static_cast<int>(lateList_.size());
        lateList_.push_back(c);
    }
    if (t->hasFixedUpdate && c->fixedSlot_ < 0) {
        c->fixedSlot_ = static_cast<int>(fixedList_.size());
        fixedList_.push_back(c);
    }
}

// The entry is nulled rather than erased, because RunUpdateList may be walking the list and later
// entries must keep their positions.
void Scene::LeaveUpdateLists(Component* c) {
    auto leave = [&](std::vector<Component*>& list, int& slot) {
        if (slot >= 0 && slot < static_cast<int>(list.size()) && list[slot] == c) {
            list[slot] = nullptr;
            ++tombstones_;
        }
        slot = -1;
    };
    leave(updateList_, c->updateSlot_);
    leave(lateList_, c->lateSlot_);
    leave(fixedList_, c->fixedSlot_);
}

// Closes the gaps while keeping order and rewrites the slots: [A, null, B] becomes [A, B] and B's
// slot goes from 2 to 1. It must not run while a list is being walked.
void Scene::CompactLists() {
    if (tombstones_ == 0) return;
    auto compact = [](std::vector<Component*>& list, int Component::*slot) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[w] = list[r];
            list[w]->*slot = static_cast<int>(w);
            ++w;
        }
        list.resize(w);
    };
    compact(updateList_, &Component::updateSlot_);
    compact(lateList_, &Component::lateSlot_);
    compact(fixedList_, &Component::fixedSlot_);
    tombstones_ = 0;
}

void Scene::RunStarts() {
    // Components that become active during a Start get theirs in the same pass.
    for (int round = 0; round < 16 && !pendingStart_.empty(); ++round) {
        std::vector<Component*> batch;
        // Components enabled by a Start hook are queued in the now empty pendingStart_ and handled
        // in the next round. After 16 rounds the rest wait for the next frame.
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            c->queuedStart_ = false;
            // A component disabled before its turn is dropped here; with queuedStart_ cleared, its
            // next enable queues it again.
            if (c->destroyed_ || c->started_ || !c->enableCalled_) continue;
            c->started_ = true;
            CallHookSafely(c, "Start", &Component::Start);
            // Start may have disabled or destroyed the component, so the flags are checked again
            // before it joins the lists.
            if (c->enableCalled_ && !c->destroyed_) EnterUpdateLists(c);
        }
    }
}

void Scene::RunUpdateList(std::vector<Component*>& list, void (Component::*hook)(),
                          const char* what) {
    // The count is fixed up front, so components appended by a hook first run in the next pass.
    // Entries are read by index because appending can reallocate the list.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c) continue;
        try {
            (c->*hook)();
        } catch (const std::exception& e) {
            LogHookException(c, what, e.what());
        } catch (...) {
            LogHookException(c, what, "unknown exception");
        }
    }
}

void Scene::RegisterLayout(LayoutController* layout) {
    for (auto& l : layouts_)
        if (l.Get() == layout) return;
    layouts_.emplace_back(layout);
}

void Scene::UnregisterLayout(LayoutController* layout) {
    // Entries whose object has died are removed along the way.
    std::erase_if(layouts_, [&](const Ref<Component>& l) { return !l || l.Get() == layout; });
}

void Scene::UpdateLayout() {
    // Root canvases take their rectangle from the screen.
    for (auto& root : roots_) {
        Canvas* canvas = root->GetComponent<Canvas>();
        bool overlay = canvas && canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay;
        if (!overlay) {
            root->driven.active = false;
            continue;
        }
        CanvasScaler* scaler = root->GetComponent<CanvasScaler>();
        float scale = scaler ? scaler->EffectiveScale(screenSize_) : 1.0f;
        // The layout version is bumped only on a real change, so an unchanged canvas does not
        // invalidate layout each frame.
        if (!root->driven.active || !(root->driven.screenSize == screenSize_) ||
            root->driven.scaleFactor != scale) {
            root->driven.active = true;
            root->driven.screenSize = screenSize_;
            root->driven.scaleFactor = scale;
            root->isRect_ = true;
            ViewObject::BumpLayoutVersion();
        }
    }
    // Outer layouts first: a grid inside a grid cell sees its cell's final size.
    std::erase_if(layouts_, [](const Ref<Component>& l) { return !l; });
    std::vector<std::pair<int, LayoutController*>> order;
    for (auto& l : layouts_) {
        // The cast holds because RegisterLayout, which takes a LayoutController, is what fills
        // layouts_; dead entries were just erased, so Get is not null.
        auto* lc = static_cast<LayoutController*>(l.Get());
        if (!lc->isActiveAndEnabled()) continue;
        int depth = 0;
        for (ViewObject* o = lc->viewObject(); o; o = o->parent()) ++depth;
        order.emplace_back(depth, lc);
    }
    // Stable, so layouts at equal depth keep their registration order.
    std::stable_sort(order.begin(), order.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [depth, lc] : order) {
        try {
            lc->ApplyLayout();
        } catch (const std::exception& e) {
            LogHookException(lc, "layout", e.what());
        }
    }
}

void Scene::SetScreenSize(Vec2 size) {
    if (size == screenSize_) return;
    screenSize_ = size;
    ViewObject::BumpLayoutVersion();
    UpdateLayout();
}

// ---- frame

int Scene::AddFramePump(std::function<void()> pump) {
    int id = nextPump_++;
    pumps_.emplace_back(id, std::move(pump));
    return id;
}

void Scene::RemoveFramePump(int id) {
    std::erase_if(pumps_, [&](auto& p) { return p.first == id; });
}

void Scene::Frame(float deltaTime) {
    inFrame_ = true;
    Time::BeginFrame(deltaTime);
    platform::MainThreadQueue::Main().Drain();
    // Works on a copy, since a pump may add or remove pumps. One removed during this loop still
    // runs this frame, and one added starts with the next.
    auto pumps = pumps_;
    for (auto& [id, pump] : pumps) {
        try {
            pump();
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("frame pump threw: ") + e.what());
        }
    }
    // Placed before events and starts so that those handlers see this frame's rectangles.
    UpdateLayout();
    events_->Process();
    RunStarts();
    fixedAccumulator_ += Time::deltaTime();  // clamped: a negative frame time adds nothing
    const float step = Time::fixedDeltaTime();
    // With a step of 0.02 and 0.05 accumulated, two steps run and about 0.01 carries over to the
    // next frame.
    for (int i = 0; i < 8 && fixedAccumulator_ >= step; ++i) {
        fixedAccumulator_ -= step;
        RunUpdateList(fixedList_, &Component::FixedUpdate, "FixedUpdate");
    }
    // With 0.5 accumulated, eight steps use 0.16 and the remaining 0.34 is discarded.
    if (fixedAccumulator_ > step) fixedAccumulator_ = 0;  // do not spiral after a long stall
    RunUpdateList(updateList_, &Component::Update, "Update");
    scheduler_->Run(Time::time());
    tasks_->Resume();
    tweens_->Run(Time::deltaTime());
    RunUpdateList(lateList_, &Component::LateUpdate, "LateUpdate");
    // Objects destroyed during the frame have stayed valid through LateUpdate; the layout pass
    // below then places what is left.
    ProcessDestroyQueue();
    UpdateLayout();
    // No update list is being walked at this point, so entries may move.
    CompactLists();
    Input::EndFrame();
    inFrame_ = false;
}

// ---- destruction

void Scene::Destroy(ViewObject* object) {
    if (!object || !object->IsAlive() || object->pendingDestroy_) return;
    object->pendingDestroy_ = true;
    // Queued as a Ref, so an object that dies earlier by another route reads null and is skipped.
    destroyQueue_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || !component->IsAlive() || component->pendingDestroy_) return;
    component->pendingDestroy_ = true;
    destroyComponentQueue_.emplace_back(component);
}

// Each round swaps the queues out first, because destroy hooks may queue more. Components go
// before objects. The limit of 64 rounds stops hooks that keep queuing from looping forever; what
// remains stays queued for the next call.
void Scene::ProcessDestroyQueue() {
    for (int round = 0; round < 64; ++round) {
        if (destroyQueue_.empty() && destroyComponentQueue_.empty()) return;
        std::vector<Ref<Component>> components;
        components.swap(destroyComponentQueue_);
        for (auto& r : components)
            if (Component* c = r.Get()) DestroyComponentNow(c);
        std::vector<Ref<ViewObject>> objects;
        objects.swap(destroyQueue_);
        for (auto& r : objects)
            if (ViewObject* o = r.Get()) DestroyNow(o);
    }
}

void Scene::DestroyImmediate(ViewObject* object) {
    if (object && object->IsAlive()) DestroyNow(object);
}

// Runs the hooks while the component is still owned and alive, then cuts its links to the lists
// and runners, and frees it last.
void Scene::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    ViewObject* o = c->owner_;
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        LeaveUpdateLists(c);
        CallHookSafely(c, "OnDisable", &Component::OnDisable);
    }
    // A component that never awoke gets no OnDestroy.
    if (c->awoken_) CallHookSafely(c, "OnDestroy", &Component::OnDestroy);
    c->destroyed_ = true;
    // Repeated because OnDestroy runs before destroyed_ is set and could have enabled the
    // component again.
    LeaveUpdateLists(c);
    // pendingStart_ holds raw pointers, so an entry left behind would dangle.
    if (c->queuedStart_) std::erase(pendingStart_, c);
    tasks_->CancelOwner(c);
    scheduler_->CancelOwner(c);
    tweens_->CancelOwner(c);
    c->MarkDead();
    auto& list = o->components_;
    // This frees the component, so c must not be used below.
    std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
    ViewObject::BumpLayoutVersion();
}

void Scene::DestroyNow(ViewObject* object) {
    // Hidden hooks for what was active, then destroyed hooks, pre-order.
    object->pendingDestroy_ = true;
    object->ForEachInSubtree([&](ViewObject* o) {
        if (o->activeInHierarchy_) {
            o->activeInHierarchy_ = false;
            OnObjectDeactivated(o);
        }
    });
    // Collected after the disable hooks, so the list reflects changes they made to the tree.
    std::vector<ViewObject*> subtree;
    object->ForEachInSubtree([&](ViewObject* o) { subtree.push_back(o); });
    for (ViewObject* o : subtree) {
        o->pendingDestroy_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyed_) continue;
            if (c->awoken_) CallHookSafely(c, "OnDestroy", &Component::OnDestroy);
            c->destroyed_ = true;
        }
    }
    // A separate pass, so that OnDestroy has run across the whole subtree before its Refs start to
    // read null; hooks can still reach siblings and children.
    for (ViewObject* o : subtree) {
        for (auto& c : o->components_) {
            LeaveUpdateLists(c.get());
            if (c->queuedStart_) std::erase(pendingStart_, c.get());
            tasks_->CancelOwner(c.get());
            scheduler_->CancelOwner(c.get());
            tweens_->CancelOwner(c.get());
            c->MarkDead();
        }
        o->MarkDead();
    }
    // survivors_ holds raw pointers, so the entry has to go before the object is freed.
    std::erase(survivors_, object);
    ViewObject::BumpLayoutVersion();
    // Free the subtree.
    if (ViewObject* parent = object->parent_) {
        // The parent owns the object through a unique_ptr, so erasing it frees the whole subtree.
        std::erase_if(parent->children_,
                      [&](const std::unique_ptr<ViewObject>& p) { return p.get() == object; });
    } else {
        std::erase_if(roots_,
                      [&](const std::unique_ptr<ViewObject>& p) { return p.get() == object; });
    }
}

// Clear compares the marks with roots only, so marking a child does not keep it.
void Scene::MarkSurvivor(ViewObject* object) {
    if (object && std::find(survivors_.begin(), survivors_.end(), object) == survivors_.end())
        survivors_.push_back(object);
}

void Scene::Clear(bool keepSurvivors) {
    // Gathered first, because DestroyNow erases from roots_ and would upset a loop over it.
    std::vector<ViewObject*> doomed;
    for (auto& r : roots_) {
        bool survives = keepSurvivors && std::find(survivors_.begin(), survivors_.end(), r.get()) !=
                                             survivors_.end();
        if (!survives) doomed.push_back(r.get());
    }
    for (ViewObject* o : doomed) DestroyNow(o);
}

void Destroy(ViewObject* object) {
    if (!object) return;
    // An object that belongs to no scene is left untouched.
    if (Scene* s = object->scene()) s->Destroy(object);
}

void Destroy(Component* component) {
    if (!component || !component->viewObject()) return;
    if (Scene* s = component->viewObject()->scene()) s->Destroy(component);
}

}  // namespace host
