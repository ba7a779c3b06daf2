#pragma once
// View objects: the nodes of the scene tree. A view object has a name, an active flag, a
// parent, ordered children (sibling order is draw order), components and a transform; a UI
// element also has a layout rectangle (anchors, pivot, anchored position, size delta).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Component.h"
#include "host/ComponentRegistry.h"
#include "host/Math.h"
#include "host/Object.h"

namespace host {

class Scene;

class ViewObject final : public Object {
  public:
    explicit ViewObject(std::string name = "ViewObject");
    ~ViewObject() override;

    // --- identity and state
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& layer() const { return layer_; }
    void SetLayer(std::string layer) { layer_ = std::move(layer); }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    Scene* scene() const { return scene_; }
    // Destroyed, or destruction requested for the end of this frame.
    bool IsDestroying() const { return pendingDestroy_ || !IsAlive(); }
    // Slash-separated names from the root, e.g. "Canvas/LoginWindow(Clone)/Form/Name".
    std::string Path() const;

    // --- hierarchy
    ViewObject* parent() const { return parent_; }
    ViewObject* root();
    // Moves this object under `parent` (null: a root of the same scene), last among siblings.
    void SetParent(ViewObject* parent, bool worldPositionStays = false);
    size_t childCount() const { return children_.size(); }
    ViewObject* GetChild(size_t index) const;
    std::vector<ViewObject*> children() const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Attaches a detached tree (a fresh copy) as the last child; runs hooks if it is active.
    ViewObject* AddChild(std::unique_ptr<ViewObject> child);
    // Direct child by name, or null.
    ViewObject* FindChild(std::string_view name) const;
    // Descendant by a relative path of names ("Icon/Text"); "" names this object.
    ViewObject* Find(std::string_view path) const;
    bool IsChildOf(const ViewObject* ancestor) const;
    // This object and its descendants in pre-order.
    template <class F>
    void ForEachInSubtree(F&& f);

    // --- components
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Adds an already constructed component (the template loader and Instantiate use this).
    Component* AddComponentInstance(std::unique_ptr<Component> component,
                                    const struct ComponentType* type);

    // --- transform
    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);
    Vec3 position() const { return LocalToWorld().Position(); }
    void SetPosition(Vec3 world);
    Quat rotation() const;
    void SetRotation(Quat world);
    Mat4 LocalToWorld() const;
    Mat4 LocalMatrix() const;
    // rect() and LocalMatrix() for a given parent rectangle (the parent's rect() when the
    // parent is a rectangle, an empty one otherwise), for a walker that carries its parent's
    // values down the tree instead of asking every ancestor again. Not for a root canvas
    // (its values come from the screen).
    Rect RectWithin(const Rect& parentRect) const;
    Mat4 LocalMatrixWithin(const Rect& parentRect) const;

    // --- UI rectangle
    bool isRect() const { return isRect_; }
    void SetIsRect(bool isRect);
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    // Sets the size along x/y by adjusting sizeDelta (keeps anchors).
    void SetSizeWithCurrentAnchors(Vec2 size);
    // The rectangle in the object's own space (its pivot at the origin).
    Rect rect() const;
    // Axis-aligned bounds of the rectangle's corners in world (screen) space.
    Rect WorldRect() const;
    // The four world corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 out[4]) const;
    // Converts a screen point into this object's local space (its pivot at the origin).
    bool ScreenPointToLocalPoint(Vec2 screen, Vec2* local) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // Incremented by every change that can move anything on screen.
    static unsigned long long LayoutVersion();
    static void BumpLayoutVersion();

  private:
    friend class Scene;
    friend struct ComponentLifecycle;
    friend struct ObjectCloner;

    Rect ParentRect() const;
    Vec2 AnchorReference() const;
    Vec2 AnchorReferenceWithin(const Rect& parentRect) const;
    void SetSceneRecursive(Scene* scene);
    void RefreshActiveInHierarchy(bool parentActive);

    std::string name_;
    std::string layer_ = "Default";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool pendingDestroy_ = false;
    Scene* scene_ = nullptr;
    ViewObject* parent_ = nullptr;
    std::vector<std::unique_ptr<ViewObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vec3 localPosition_;  // z always; x/y only for objects without a rectangle
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};

    bool isRect_ = false;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_;
    Vec2 sizeDelta_{100, 100};

  public:
    // Set by a root canvas (screen overlay): its rectangle and matrix come from the screen.
    struct DrivenRoot {
        bool active = false;
        Vec2 screenSize;
        float scaleFactor = 1;
    } driven;
};

// ---- templates

template <class F>
void ViewObject::ForEachInSubtree(F&& f) {
    f(this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInSubtree(f);
}

template <class T>
T* ViewObject::GetComponent() const {
    for (auto& c : components_) {
        if (c->destroyed_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
T* ViewObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && scene_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& child : children_) {
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> ViewObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto* self = const_cast<ViewObject*>(this);
    self->ForEachInSubtree([&](ViewObject* o) {
        if (!includeInactive && o->scene_ && !o->activeInHierarchy_) return;
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    });
    return out;
}

template <class T>
T* ViewObject::GetComponentInParent() const {
    for (const ViewObject* o = this; o; o = o->parent_) {
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

template <class T, class... Args>
T* ViewObject::AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    AddComponentInstance(std::move(component), ComponentTypeOf<T>());
    return raw;
}
}  // namespace host
