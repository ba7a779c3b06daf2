/*
 * Implements the parts of a component that need its owner, scene or registered type, plus the
 * registry that finds types by name. Owner and type may both be null, and the accessors here
 * answer for that case.
 */
#include "host/Component.h"

#include "host/Scene.h"
#include "host/ViewObject.h"
#include "platform/Log.h"

namespace host {

const std::string& Component::name() const {
    // Static because a reference is returned.
    static const std::string empty;
    return owner_ ? owner_->name() : empty;
}

std::string_view Component::TypeName() const {
    return type_ ? std::string_view(type_->name) : std::string_view("Component");
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the scene is told, so that it sees the new state.
    enabled_ = enabled;
    if (owner_ && owner_->scene()) owner_->scene()->OnComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Register(ComponentType* type) {
    // Keeps the bare pointer, so the type must outlive the registry's use; a repeated name
    // replaces the earlier entry.
    byName_[type->name] = type;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

void ReportReservedFieldName(const std::string& typeName, const std::string& field) {
    platform::Log::Error("component type " + typeName + " declares a field named \"" + field +
                         "\", a key that templates use for themselves; it cannot be configured");
}

}  // namespace host
