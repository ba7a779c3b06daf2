/*
 * Keeps a tree of owned nodes in step with its scene and computes their transforms and rectangles
 * on demand. A node is owned by its parent's child list or, without a parent, by the scene's root
 * list; the parent and scene pointers are plain back references. Activation changes run down the
 * tree and tell the scene, while changes that can move something raise a shared layout version.
 * World values are not cached: they are worked out through the ancestors on each call.
 */
#include "host/ViewObject.h"

#include <algorithm>
#include <atomic>

#include "host/Scene.h"

namespace host {
namespace {
// Shared by all trees, so a change in one of them also shows as a new version to readers
// interested in another.
std::atomic<unsigned long long> g_layoutVersion{1};

std::unique_ptr<ViewObject> TakeFrom(std::vector<std::unique_ptr<ViewObject>>& list,
                                     const ViewObject* object) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const std::unique_ptr<ViewObject>& p) { return p.get() == object; });
    if (it == list.end()) return nullptr;
    // Ownership must leave the slot before the erase, which would otherwise destroy the object.
    // The remaining siblings keep their order.
    std::unique_ptr<ViewObject> owned = std::move(*it);
    list.erase(it);
    return owned;
}
}  // namespace

unsigned long long ViewObject::LayoutVersion() {
    return g_layoutVersion.load();
}
void ViewObject::BumpLayoutVersion() {
    g_layoutVersion.fetch_add(1);
}

ViewObject::ViewObject(std::string name) : name_(std::move(name)) {}

ViewObject::~ViewObject() {
    // Children first, then components: nothing outlives its object.
    children_.clear();
    components_.clear();
}

std::string ViewObject::Path() const {
    std::vector<const ViewObject*> chain;
    for (const ViewObject* o = this; o; o = o->parent_) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name_;
    }
    return path;
}

ViewObject* ViewObject::root() {
    ViewObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// Without a scene only the object's own flag changes; the effective state is worked out when
// AddChild attaches the tree to a scene. A root counts its missing parent as active.
void ViewObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    BumpLayoutVersion();
    if (!scene_) return;
    RefreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// Recomputes the effective state from the parent's and tells the scene only on a real change. An
// unchanged object ends the walk, since its children depend on nothing else above them: switching
// off an object under an inactive parent notifies nobody.
void ViewObject::RefreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !(pendingDestroy_ && !IsAlive());
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) {
        scene_->OnObjectActivated(this);
    } else {
        scene_->OnObjectDeactivated(this);
    }
    // A hook may have changed this object's state again; children follow what it is now.
    for (size_t i = 0; i < children_.size(); ++i) {
        // Indexing with a freshly read size keeps the loop valid if a hook appends a child and the
        // vector reallocates.
        children_[i]->RefreshActiveInHierarchy(activeInHierarchy_);
    }
}

// Only sets pointers and runs no hooks. Callers refresh the active state afterwards, which needs
// scene_ in place throughout the subtree.
void ViewObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

// Does nothing for the current parent, the object itself or one of its descendants, as the last
// two would close a cycle in the tree.
void ViewObject::SetParent(ViewObject* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    // Read before the move, because the world position depends on the old parent.
    Vec3 world = position();
    std::unique_ptr<ViewObject> owned;
    if (parent_) {
        owned = TakeFrom(parent_->children_, this);
    } else if (scene_) {
        owned = TakeFrom(scene_->roots_, this);
    }
    if (!owned) return;  // a template's root: only copies of it join a tree
    // With no new parent the object stays in its present scene and becomes one of its roots.
    Scene* targetScene = parent ? parent->scene_ : scene_;
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(owned));
    } else if (targetScene) {
        targetScene->roots_.push_back(std::move(owned));
    }
    if (targetScene != scene_) SetSceneRecursive(targetScene);
    // Needs the new parent_ already set: SetPosition converts the world point through that
    // parent's matrix.
    if (worldPositionStays) SetPosition(world);
    BumpLayoutVersion();
    if (scene_) RefreshActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
}

ViewObject* ViewObject::AddChild(std::unique_ptr<ViewObject> child) {
    if (!child) return nullptr;
    ViewObject* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    // The scene pointer has to reach the whole subtree before the refresh below, which calls the
    // scene from every object that changes state.
    raw->SetSceneRecursive(scene_);
    BumpLayoutVersion();
    if (scene_) raw->RefreshActiveInHierarchy(activeInHierarchy_);
    return raw;
}

ViewObject* ViewObject::GetChild(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

std::vector<ViewObject*> ViewObject::children() const {
    std::vector<ViewObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

// Searches the parent's children, or the scene's roots for an object without a parent. A detached
// root reports 0.
int ViewObject::GetSiblingIndex() const {
    if (!parent_ && !scene_) return 0;
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void ViewObject::SetSiblingIndex(int index) {
    if (!parent_ && !scene_) return;
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int current = GetSiblingIndex();
    // Out-of-range indexes land on the nearest end, which is what lets SetAsLastSibling pass a
    // huge number.
    int target = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (current == target) return;
    std::unique_ptr<ViewObject> owned = std::move(list[current]);
    list.erase(list.begin() + current);
    // The target is the final index, counted after the removal: moving A to 2 in A B C D leaves B
    // C D, then gives B C A D.
    list.insert(list.begin() + target, std::move(owned));
    BumpLayoutVersion();
}

void ViewObject::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}
void ViewObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// Returns the first match in sibling order and passes over children that are no longer alive, so a
// live namesake behind one is still found.
ViewObject* ViewObject::FindChild(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name && c->IsAlive()) return c.get();
    return nullptr;
}

// Walks one name at a time and stops with null at the first that is missing. Empty parts are
// skipped, so "Icon//Text" and "Icon/Text/" find the same object as "Icon/Text".
ViewObject* ViewObject::Find(std::string_view path) const {
    const ViewObject* current = this;
    size_t pos = 0;
    // A trailing slash leaves pos equal to the size, which substr still accepts; a larger pos
    // would make it throw.
    while (pos <= path.size() && current) {
        size_t slash = path.find('/', pos);
        std::string_view part = path.substr(
            pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        if (!part.empty()) current = current->FindChild(part);
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return const_cast<ViewObject*>(current);
}

bool ViewObject::IsChildOf(const ViewObject* ancestor) const {
    for (const ViewObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

Component* ViewObject::AddComponentInstance(std::unique_ptr<Component> component,
                                            const ComponentType* type) {
    if (!component) return nullptr;
    Component* raw = component.get();
    // Owner and type are filled in before the scene hears of the component, so its handling can
    // rely on both. An object that is inactive or outside a scene sends no notice here.
    raw->owner_ = this;
    raw->type_ = type;
    components_.push_back(std::move(component));
    if (scene_ && activeInHierarchy_) scene_->OnComponentAdded(raw);
    return raw;
}

// ---- transform

Rect ViewObject::ParentRect() const {
    // Without a rectangular parent the result is empty, so the anchors contribute no size and no
    // offset.
    if (parent_ && parent_->isRect_) return parent_->rect();
    return {};
}

Vec2 ViewObject::AnchorReference() const {
    return AnchorReferenceWithin(ParentRect());
}

// Finds the point that anchoredPosition_ is measured from: the pivot's place within the anchor
// span. With a parent from x = -100 and 200 wide, anchors 0 and 1 and pivot 0.25, the span runs
// from -100 to 100 and the point is -50.
Vec2 ViewObject::AnchorReferenceWithin(const Rect& p) const {
    Vec2 amin = p.Min() + anchorMin_.Scale(p.Size());
    Vec2 amax = p.Min() + anchorMax_.Scale(p.Size());
    return amin + (amax - amin).Scale(pivot_);
}

Vec3 ViewObject::localPosition() const {
    // x and y are derived here, so they follow the parent's rectangle without any setter being
    // called on this object.
    if (isRect_) return Vec3(AnchorReference() + anchoredPosition_, localPosition_.z);
    return localPosition_;
}

void ViewObject::SetLocalPosition(Vec3 p) {
    if (isRect_) {
        // Reverses localPosition(): taking the anchor reference away leaves the offset to store.
        Vec2 anchored = p.xy() - AnchorReference();
        if (anchored == anchoredPosition_ && p.z == localPosition_.z) return;
        anchoredPosition_ = anchored;
        localPosition_.z = p.z;
    } else {
        if (p == localPosition_) return;
        localPosition_ = p;
    }
    BumpLayoutVersion();
}

void ViewObject::SetLocalRotation(Quat q) {
    if (localRotation_ == q) return;
    localRotation_ = q;
    BumpLayoutVersion();
}

void ViewObject::SetLocalScale(Vec3 s) {
    if (localScale_ == s) return;
    localScale_ = s;
    BumpLayoutVersion();
}

void ViewObject::SetPosition(Vec3 world) {
    Vec3 local = parent_ ? parent_->LocalToWorld().InverseAffine().MultiplyPoint(world) : world;
    SetLocalPosition(local);
}

Quat ViewObject::rotation() const {
    Quat q = localRotation_;
    // Each ancestor multiplies from the left, so the root's rotation is applied last.
    for (const ViewObject* o = parent_; o; o = o->parent_) q = o->localRotation_ * q;
    return q;
}

void ViewObject::SetRotation(Quat world) {
    Quat parentRot = parent_ ? parent_->rotation() : Quat{};
    // The conjugate equals the inverse only for a unit quaternion, so the parents' rotations must
    // be normalised.
    Quat inv{-parentRot.x, -parentRot.y, -parentRot.z, parentRot.w};
    SetLocalRotation(inv * world);
}

Mat4 ViewObject::LocalMatrix() const {
    return Mat4::TRS(localPosition(), localRotation_, localScale_);
}

Mat4 ViewObject::LocalMatrixWithin(const Rect& parentRect) const {
    const Vec3 p =
        isRect_ ? Vec3(AnchorReferenceWithin(parentRect) + anchoredPosition_, localPosition_.z)
                : localPosition_;
    return Mat4::TRS(p, localRotation_, localScale_);
}

Mat4 ViewObject::LocalToWorld() const {
    // A driven root ignores its parent and its own transform. For a 1920 by 1080 screen, scale 2
    // and pivot 0.5, the origin moves to (960, 540) and rect() starts at x = -480, so its left
    // edge lands at 960 - 2 * 480 = 0.
    if (driven.active) {
        Vec2 offset = driven.screenSize.Scale(pivot_);
        return Mat4::Translate(Vec3(offset, 0)) *
               Mat4::Scale({driven.scaleFactor, driven.scaleFactor, driven.scaleFactor});
    }
    Mat4 local = LocalMatrix();
    return parent_ ? parent_->LocalToWorld() * local : local;
}

void ViewObject::SetIsRect(bool isRect) {
    if (isRect_ == isRect) return;
    isRect_ = isRect;
    BumpLayoutVersion();
}
void ViewObject::SetAnchorMin(Vec2 v) {
    if (anchorMin_ == v) return;
    anchorMin_ = v;
    BumpLayoutVersion();
}
void ViewObject::SetAnchorMax(Vec2 v) {
    if (anchorMax_ == v) return;
    anchorMax_ = v;
    BumpLayoutVersion();
}
void ViewObject::SetAnchors(Vec2 min, Vec2 max) {
    if (anchorMin_ == min && anchorMax_ == max) return;
    anchorMin_ = min;
    anchorMax_ = max;
    BumpLayoutVersion();
}
void ViewObject::SetPivot(Vec2 v) {
    if (pivot_ == v) return;
    pivot_ = v;
    BumpLayoutVersion();
}
void ViewObject::SetAnchoredPosition(Vec2 v) {
    if (anchoredPosition_ == v) return;
    anchoredPosition_ = v;
    BumpLayoutVersion();
}
void ViewObject::SetSizeDelta(Vec2 v) {
    if (sizeDelta_ == v) return;
    sizeDelta_ = v;
    BumpLayoutVersion();
}

// Takes the part already supplied by the anchors off the wanted size. For a parent 200 wide,
// anchors 0 and 1 and a wanted width of 150, the delta becomes -50, and RectWithin adds it back to
// 200 - 50 = 150.
void ViewObject::SetSizeWithCurrentAnchors(Vec2 size) {
    Rect p = ParentRect();
    Vec2 span = (anchorMax_ - anchorMin_).Scale(p.Size());
    SetSizeDelta(size - span);
}

Rect ViewObject::rect() const {
    if (driven.active) {
        // A scale of zero or less counts as 1, which avoids dividing by zero.
        float f = driven.scaleFactor > 0 ? driven.scaleFactor : 1;
        const Vec2 size = driven.screenSize / f;
        return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    }
    return RectWithin(ParentRect());
}

Rect ViewObject::RectWithin(const Rect& parentRect) const {
    const Vec2 size = (anchorMax_ - anchorMin_).Scale(parentRect.Size()) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void ViewObject::GetWorldCorners(Vec3 out[4]) const {
    Rect r = rect();
    Mat4 m = LocalToWorld();
    out[0] = m.MultiplyPoint({r.x, r.y, 0});
    out[1] = m.MultiplyPoint({r.x, r.y + r.height, 0});
    out[2] = m.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = m.MultiplyPoint({r.x + r.width, r.y, 0});
}

Rect ViewObject::WorldRect() const {
    Vec3 c[4];
    GetWorldCorners(c);
    Vec2 mn{c[0].x, c[0].y}, mx = mn;
    // Taking the extremes of all four corners keeps the bounds right for rotated or mirrored
    // objects, whose first corner need not be the lowest.
    for (auto& p : c) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return Rect::MinMax(mn, mx);
}

bool ViewObject::ScreenPointToLocalPoint(Vec2 screen, Vec2* local) const {
    // Cast a ray along +z through the screen point and meet the object's plane (local z = 0).
    Mat4 inv = LocalToWorld().InverseAffine();
    Vec3 o = inv.MultiplyPoint({screen.x, screen.y, 0});
    // The difference of two transformed points cancels the translation and leaves the pure
    // direction.
    Vec3 d = inv.MultiplyPoint({screen.x, screen.y, 1}) - o;
    Vec2 p;
    // The ray runs parallel to the plane. It meets the plane only if it already lies in it, and
    // then its starting point is taken as the answer.
    if (std::fabs(d.z) < 1e-9f) {
        if (std::fabs(o.z) > 1e-4f) return false;
        p = o.xy();
    } else {
        // Solves o.z + t * d.z = 0. A negative t is accepted, so the plane may lie on either side
        // of the starting point.
        float t = -o.z / d.z;
        p = {o.x + d.x * t, o.y + d.y * t};
    }
    if (local) *local = p;
    return true;
}

bool ViewObject::ContainsScreenPoint(Vec2 screen) const {
    Vec2 local;
    return ScreenPointToLocalPoint(screen, &local) && rect().Contains(local);
}

}  // namespace host
