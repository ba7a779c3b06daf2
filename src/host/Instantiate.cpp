/*
 * Copies a view tree in two passes. The first creates the objects and components and records each
 * original with its copy in the map; the second copies the configured fields, when the map is
 * complete and references can be redirected. Instantiate then renames the detached copy and hands
 * ownership to the parent or the current scene, returning a plain pointer to it.
 */
#include "host/Instantiate.h"

#include "host/Scene.h"
#include "host/Template.h"
#include "platform/Log.h"

namespace host {

struct ObjectCloner {
    CloneMap& map;
    // Pairs of original and copy for the second pass; both trees must stay alive until CopyFields
    // has run.
    std::vector<std::pair<const Component*, Component*>> components;

    std::unique_ptr<ViewObject> Copy(const ViewObject& src) {
        auto dst = std::make_unique<ViewObject>(src.name_);
        map[&src] = dst.get();
        dst->layer_ = src.layer_;
        dst->activeSelf_ = src.activeSelf_;
        dst->localPosition_ = src.localPosition_;
        dst->localRotation_ = src.localRotation_;
        dst->localScale_ = src.localScale_;
        dst->isRect_ = src.isRect_;
        dst->anchorMin_ = src.anchorMin_;
        dst->anchorMax_ = src.anchorMax_;
        dst->pivot_ = src.pivot_;
        dst->anchoredPosition_ = src.anchoredPosition_;
        dst->sizeDelta_ = src.sizeDelta_;
        for (auto& c : src.components_) {
            if (c->destroyed_) continue;
            const ComponentType* type = c->type();
            // A component without a factory is logged and left out, and the rest of the tree is
            // still copied. It gets no map entry either.
            if (!type || !type->create) {
                platform::Log::Error("cannot copy component " + std::string(c->TypeName()) +
                                     " of " + src.Path() + ": its type has no factory");
                continue;
            }
            std::unique_ptr<Component> copy = type->create();
            copy->owner_ = dst.get();
            copy->type_ = type;
            copy->enabled_ = c->enabled_;
            map[c.get()] = copy.get();
            components.emplace_back(c.get(), copy.get());
            dst->components_.push_back(std::move(copy));
        }
        for (auto& child : src.children_) {
            // Children on their way out are not copied, nor is anything below them.
            if (!child->IsAlive() || child->pendingDestroy_) continue;
            auto copy = Copy(*child);
            copy->parent_ = dst.get();
            dst->children_.push_back(std::move(copy));
        }
        return dst;
    }

    // Must wait until Copy has finished the whole tree: a component in the first child may refer
    // to one in the second, whose copy does not exist earlier.
    void CopyFields() {
        for (auto& [src, dst] : components) {
            for (const FieldInfo& f : src->type()->fields) f.copy(*dst, *src, map);
        }
    }
};

std::unique_ptr<ViewObject> CloneTree(const ViewObject& original, CloneMap* mapOut) {
    CloneMap local;
    // A caller's map is added to, not cleared.
    CloneMap& map = mapOut ? *mapOut : local;
    ObjectCloner cloner{map, {}};
    auto copy = cloner.Copy(original);
    cloner.CopyFields();
    return copy;
}

ViewObject* Instantiate(const ViewObject* original, ViewObject* parent) {
    if (!original) return nullptr;
    auto copy = CloneTree(*original);
    // Renamed while still detached, so hooks that run on attaching see the final name.
    copy->SetName(original->name() + "(Clone)");
    if (parent) return parent->AddChild(std::move(copy));
    Scene* scene = Scene::Current();
    // With no scene to own it, the copy is destroyed on return.
    if (!scene) return nullptr;
    return scene->AddRoot(std::move(copy));
}

ViewObject* Instantiate(const std::shared_ptr<Template>& tmpl, ViewObject* parent) {
    if (!tmpl || !tmpl->root()) return nullptr;
    return Instantiate(tmpl->root(), parent);
}

}  // namespace host
