#pragma once
// Component types: each type registers once with its name and a table of its configured
// fields. The template loader fills the fields from JSON; Instantiate copies them and remaps
// references that point inside the copied subtree.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/Math.h"
#include "host/Object.h"
#include "host/Picture.h"

namespace host {

class Component;
class ViewObject;
class Template;
using TemplatePtr = std::shared_ptr<Template>;

// Maps every object of a copied subtree (view objects and components) to its copy.
using CloneMap = std::unordered_map<const Object*, Object*>;

// What the loader knows while it fills one template.
struct LoadContext {
    std::string file;                  // resource file being loaded, for messages
    ViewObject* root = nullptr;        // references are relative to it
    std::vector<std::string> loading;  // templates being loaded (cycle detection)
    std::string where;                 // JSON pointer of the value being read, for messages
    // References resolve once the whole tree exists.
    std::vector<std::function<bool(std::string& error)>> deferred;
};

// Field codecs: how a configured value is read from JSON and copied into a clone.
template <class T, class Enable = void>
struct FieldCodec;

template <class E>
struct EnumNames;  // specialise with: static constexpr std::pair<const char*, E> values[] = {...}

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const nlohmann::json&, LoadContext&, std::string&)> load;
    std::function<void(Component& dst, const Component& src, const CloneMap&)> copy;
};

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    bool hasUpdate = false;
    bool hasLateUpdate = false;
    bool hasFixedUpdate = false;
    bool registered = false;
    const FieldInfo* FindField(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

template <class T>
class FieldTable {
  public:
    explicit FieldTable(ComponentType& type) : type_(type) {}
    template <class Owner, class V>
    FieldTable& Add(std::string name, V Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.load = [member](Component& c, const nlohmann::json& j, LoadContext& ctx,
                          std::string& err) {
            return FieldCodec<V>::Load(j, static_cast<T&>(c).*member, ctx, err);
        };
        f.copy = [member](Component& dst, const Component& src, const CloneMap& map) {
            FieldCodec<V>::Copy(static_cast<const T&>(src).*member, static_cast<T&>(dst).*member,
                                map);
        };
        type_.fields.push_back(std::move(f));
        return *this;
    }

  private:
    ComponentType& type_;
};

class ComponentRegistry {
  public:
    static ComponentRegistry& Instance();
    void Register(ComponentType* type);
    const ComponentType* Find(std::string_view name) const;

  private:
    std::unordered_map<std::string, ComponentType*> byName_;
};

namespace detail {
template <class T>
constexpr bool OverridesUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
template <class T>
constexpr bool OverridesLateUpdate =
    !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
template <class T>
constexpr bool OverridesFixedUpdate =
    !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;

template <class T>
ComponentType& TypeStorage() {
    static ComponentType type = [] {
        ComponentType t;
        t.name = typeid(T).name();
        if constexpr (std::is_default_constructible_v<T>) {
            t.create = [] { return std::unique_ptr<Component>(new T()); };
        }
        t.hasUpdate = OverridesUpdate<T>;
        t.hasLateUpdate = OverridesLateUpdate<T>;
        t.hasFixedUpdate = OverridesFixedUpdate<T>;
        return t;
    }();
    return type;
}
}  // namespace detail

template <class T>
const ComponentType* ComponentTypeOf() {
    return &detail::TypeStorage<T>();
}

void ReportReservedFieldName(const std::string& typeName, const std::string& field);

// Registers T under `name`; `describe` lists its configured fields. Registering again is a
// no-op, so every module can call its registration function as often as it likes.
template <class T>
void RegisterComponent(std::string name,
                       const std::function<void(FieldTable<T>&)>& describe = nullptr) {
    ComponentType& type = detail::TypeStorage<T>();
    if (type.registered) return;
    type.name = std::move(name);
    type.registered = true;
    if (describe) {
        FieldTable<T> table(type);
        describe(table);
    }
    // "type" and "enabled" are the template's own keys of a component entry: a field of that
    // name could never be set from a template.
    for (const FieldInfo& f : type.fields) {
        if (f.name == "type" || f.name == "enabled") ReportReservedFieldName(type.name, f.name);
    }
    ComponentRegistry::Instance().Register(&type);
}

// Registers the host's own widgets (Canvas, Text, Image, Button …). Idempotent.
void RegisterBuiltinComponents();

}  // namespace host
