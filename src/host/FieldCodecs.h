/*
 * Supplies a Load and Copy pair for each field type, chosen by template specialization. Load
 * checks the JSON type before it converts, and on failure returns false with a message in err that
 * the list codec prefixes with the element's index. References cannot be resolved while the tree
 * is still being read, so their Load only queues work in the LoadContext, and a bad path is
 * reported when that queue runs. Copy is plain assignment except for references, which are
 * remapped to the clone, and lists, which copy element by element.
 */
#pragma once
// How each kind of configured field is read from a template and copied into a clone:
// scalars, strings, colours ("#RRGGBB", "#RRGGBBAA" or [r, g, b, a]), vectors ([x, y(, z)]),
// enumerations (by name), references by path relative to the template root (to a view object
// or to a component of the field's type on that object), references to other templates,
// pictures by resource path, and lists of any of these.
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/ComponentRegistry.h"
#include "host/ViewObject.h"

namespace host {

namespace detail {
std::string JsonTypeName(const nlohmann::json& j);
bool ParseColor(const nlohmann::json& j, Color& out, std::string& err);
// Writes n floats starting at out. The callers pass the address of x, so x must stay the first of
// n consecutive float members in Vec2, Vec3 and Rect.
bool ParseFloats(const nlohmann::json& j, float* out, int n, std::string& err);
ViewObject* ResolveRefPath(const LoadContext& ctx, const std::string& path);
TemplatePtr LoadTemplateForField(const std::string& path, LoadContext& ctx, std::string& err);
PicturePtr LoadPictureForField(const std::string& path, std::string& err);
// A null result tells the caller that the original has no counterpart in the clone.
Object* MapClone(const CloneMap& map, const Object* original);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    // Numbers and strings are refused, so neither 1 nor "true" passes for true.
    static bool Load(const nlohmann::json& j, bool& out, LoadContext&, std::string& err) {
        if (!j.is_boolean()) {
            err = "expected true or false, found " + detail::JsonTypeName(j);
            return false;
        }
        out = j.get<bool>();
        return true;
    }
    static void Copy(const bool& s, bool& d, const CloneMap&) { d = s; }
};

// Covers integer and floating-point types; bool is left out because it must not accept numbers.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Load(const nlohmann::json& j, T& out, LoadContext&, std::string& err) {
        if (!j.is_number()) {
            err = "expected a number, found " + detail::JsonTypeName(j);
            return false;
        }
        if constexpr (std::is_integral_v<T>) {
            // The JSON parser keeps 3 and 3.0 apart: an integer field takes 3 but refuses 3.0,
            // while a float field takes both.
            if (!j.is_number_integer()) {
                err = "expected a whole number";
                return false;
            }
        }
        out = j.get<T>();
        return true;
    }
    static void Copy(const T& s, T& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
    static bool Load(const nlohmann::json& j, std::string& out, LoadContext&, std::string& err) {
        if (!j.is_string()) {
            err = "expected a string, found " + detail::JsonTypeName(j);
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
    static void Copy(const std::string& s, std::string& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<Color> {
    static bool Load(const nlohmann::json& j, Color& out, LoadContext&, std::string& err) {
        return detail::ParseColor(j, out, err);
    }
    static void Copy(const Color& s, Color& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<Vec2> {
    static bool Load(const nlohmann::json& j, Vec2& out, LoadContext&, std::string& err) {
        return detail::ParseFloats(j, &out.x, 2, err);
    }
    static void Copy(const Vec2& s, Vec2& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<Vec3> {
    static bool Load(const nlohmann::json& j, Vec3& out, LoadContext&, std::string& err) {
        return detail::ParseFloats(j, &out.x, 3, err);
    }
    static void Copy(const Vec3& s, Vec3& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<Rect> {
    static bool Load(const nlohmann::json& j, Rect& out, LoadContext&, std::string& err) {
        // The four numbers fill x, y, width and height in that order.
        return detail::ParseFloats(j, &out.x, 4, err);
    }
    static void Copy(const Rect& s, Rect& d, const CloneMap&) { d = s; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Load(const nlohmann::json& j, E& out, LoadContext&, std::string& err) {
        // An integer is cast as it stands, without a lookup in EnumNames. For TextAnchor, 4 would
        // give MiddleCenter.
        if (j.is_number_integer()) {
            out = static_cast<E>(j.get<long long>());
            return true;
        }
        if (!j.is_string()) {
            err = "expected an enumeration name, found " + detail::JsonTypeName(j);
            return false;
        }
        const std::string name = j.get<std::string>();
        // Names are compared exactly, including case, and the first match wins.
        for (const auto& [n, v] : EnumNames<E>::values) {
            if (name == n) {
                out = v;
                return true;
            }
        }
        err = "unknown value \"" + name + "\"";
        return false;
    }
    static void Copy(const E& s, E& d, const CloneMap&) { d = s; }
};

// A reference to a view object of the template, or to a component of type T on it.
template <class T>
struct FieldCodec<Ref<T>> {
    // For a path, true means only that the reference was queued. Both out and ctx must stay at
    // their addresses until the deferred functions have run, since the function keeps a pointer to
    // one and a reference to the other. The place is copied, because ctx.where has moved on by
    // then.
    static bool Load(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx, std::string& err) {
        if (j.is_null()) {
            out.Reset();
            return true;
        }
        if (!j.is_string()) {
            err = "expected a path, found " + detail::JsonTypeName(j);
            return false;
        }
        std::string path = j.get<std::string>();
        Ref<T>* target = &out;
        // Resolved once the whole tree exists; the message names the place of the value.
        ctx.deferred.push_back([target, path, where = ctx.where, &ctx](std::string& e) {
            const std::string at = where.empty() ? std::string() : where + ": ";
            ViewObject* obj = detail::ResolveRefPath(ctx, path);
            if (!obj) {
                e = at + "path \"" + path + "\" does not resolve";
                return false;
            }
            // A view object is the resolved object itself; any other type is looked up among its
            // components.
            if constexpr (std::is_same_v<T, ViewObject>) {
                target->Reset(obj);
            } else {
                T* component = obj->template GetComponent<T>();
                if (!component) {
                    e = at + "\"" + path + "\" has no component of the referenced type";
                    return false;
                }
                target->Reset(component);
            }
            return true;
        });
        return true;
    }
    // A reference that points inside the template must lead to the matching object in the clone: a
    // cloned button that refers to its label gets the cloned label, not the template's.
    static void Copy(const Ref<T>& s, Ref<T>& d, const CloneMap& map) {
        T* original = s.Get();
        if (!original) {
            d.Reset();
            return;
        }
        if (Object* mapped = detail::MapClone(map, original)) {
            d.Reset(static_cast<T*>(dynamic_cast<T*>(mapped)));
        } else {
            // The target lies outside the cloned tree, so the clone shares it with the original.
            d.Reset(original);
        }
    }
};

template <>
struct FieldCodec<TemplatePtr> {
    static bool Load(const nlohmann::json& j, TemplatePtr& out, LoadContext& ctx,
                     std::string& err) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) {
            err = "expected a template path, found " + detail::JsonTypeName(j);
            return false;
        }
        out = detail::LoadTemplateForField(j.get<std::string>(), ctx, err);
        // JSON null is a valid empty field, but a path that yields no template is an error, with
        // the message left to the loader.
        return out != nullptr;
    }
    // Copies the pointer alone, so original and clone refer to the same template.
    static void Copy(const TemplatePtr& s, TemplatePtr& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<PicturePtr> {
    static bool Load(const nlohmann::json& j, PicturePtr& out, LoadContext&, std::string& err) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) {
            err = "expected a picture path, found " + detail::JsonTypeName(j);
            return false;
        }
        out = detail::LoadPictureForField(j.get<std::string>(), err);
        return out != nullptr;
    }
    // The picture is shared as well, not duplicated.
    static void Copy(const PicturePtr& s, PicturePtr& d, const CloneMap&) { d = s; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Load(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx,
                     std::string& err) {
        if (!j.is_array()) {
            err = "expected a list, found " + detail::JsonTypeName(j);
            return false;
        }
        // Size first: deferred references keep pointers into the list.
        out.clear();
        // From here on the list must not grow or shrink until the deferred references are
        // resolved, or their pointers would dangle.
        out.resize(j.size());
        // Kept so that the list's own place can be put back on success and on failure; fields read
        // later would otherwise report a place inside this list.
        const std::string where = ctx.where;
        for (size_t i = 0; i < j.size(); ++i) {
            // An element's place is the list's place and its index ("/options/2").
            ctx.where = where + "/" + std::to_string(i);
            if (!FieldCodec<T>::Load(j[i], out[i], ctx, err)) {
                // An inner list's message already begins with its index. A bad element 1 inside
                // element 2 gives "/1: expected a number" from the inner list and "/2/1: expected
                // a number" here, with a single colon.
                const bool placed = !err.empty() && err.front() == '/';
                err = "/" + std::to_string(i) + (placed ? "" : ": ") + err;
                ctx.where = where;
                return false;
            }
        }
        ctx.where = where;
        return true;
    }
    static void Copy(const std::vector<T>& s, std::vector<T>& d, const CloneMap& map) {
        d.clear();
        // Elements start out default-constructed and each goes through its own codec, so
        // references inside a list are remapped too.
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::Copy(s[i], d[i], map);
    }
};

}  // namespace host
