/*
 * Turns a layout document into the full template it stands for, working on JSON alone. Expand
 * recurses: it resolves, parses and expands the base first, then lays the document's own overrides
 * over that result, so the outermost layer wins. Expander does the laying over, finding each
 * object by its names and writing members into it. One origins list runs through the whole
 * recursion and records where each overridden value was written, which lets Locate turn a pointer
 * into the merged document back into the place to edit. Failures travel up as false plus a
 * message.
 */
#include "host/TemplateLayout.h"

#include <algorithm>

#include "host/ComponentRegistry.h"
#include "host/Template.h"

namespace host {

using nlohmann::json;

namespace {

// Only these keys pass inside "rect". Several are two spellings of one value, which SetRectMember
// keeps from standing side by side.
const char* const kRectMembers[] = {"anchorMin",        "anchorMax", "anchor",    "pivot",
                                    "anchoredPosition", "position",  "sizeDelta", "size",
                                    "stretch"};
// Stored on the node as they are, without a check of the value. The "position" here belongs to the
// node and is separate from the one inside "rect".
const char* const kNodeMembers[] = {"active", "layer", "position", "rotation", "scale"};

bool IsOneOf(const std::string& key, const auto& list) {
    return std::find(std::begin(list), std::end(list), key) != std::end(list);
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Cuts an object path into names: "Brand/Logo" gives "Brand" and "Logo". An empty path or "."
// gives no names and so means the root. A doubled, leading or trailing slash yields an empty name,
// which FindNode rejects.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    if (path.empty() || path == ".") return parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        // For the last name slash is npos; the count is then huge and substr stops at the end of
        // the string.
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Applies one set of overrides to one document. It holds references to the caller's prefix and
// origins, so it must not outlive them. The first failure ends the work and leaves its message in
// error.
struct Expander {
    const std::string& prefix;  // where the overrides were written: "file: " or "file: /node/"
    std::vector<TemplateLayout::Origin>& origins;
    std::string error;

    bool Fail(const std::string& where, const std::string& what) {
        error = prefix + where + ": " + what;
        return false;
    }

    // The node that `objectPath` names below `root`, and its JSON pointer.
    json* FindNode(json& root, const std::string& objectPath, std::string& pointer,
                   const std::string& at) {
        json* node = &root;
        pointer.clear();
        for (const std::string& name : Split(objectPath)) {
            if (name.empty()) return Fail(at, "empty name in the path"), nullptr;
            json* found = nullptr;
            int matches = 0;
            // Remembered only to give a better message: the objects of a nested template are not
            // in this document yet, so a path into one finds nothing here.
            bool nested = node->contains("template");
            auto children = node->find("children");
            if (children != node->end() && children->is_array()) {
                for (size_t i = 0; i < children->size(); ++i) {
                    json& child = (*children)[i];
                    if (!child.is_object()) continue;
                    auto n = child.find("name");
                    if (n != child.end() && n->is_string() && n->get<std::string>() == name) {
                        if (!found) {
                            found = &child;
                            // The index counts all entries of the array, including unnamed ones,
                            // because a JSON pointer addresses by position. For "Brand/Logo" the
                            // result may be "/children/2/children/0".
                            pointer += "/children/" + std::to_string(i);
                        }
                        // Counting goes on after the first hit so that two siblings of one name
                        // are reported as ambiguous instead of the first being picked silently.
                        ++matches;
                    }
                }
            }
            if (matches == 0) {
                std::string what = "no object " + Quote(objectPath) + " in the base";
                if (nested) what += " (objects of a nested template are overridden in it)";
                return Fail(at, what), nullptr;
            }
            if (matches > 1)
                return Fail(at,
                            Quote(objectPath) + " names " + std::to_string(matches) + " objects"),
                       nullptr;
            node = found;
        }
        return node;
    }

    // Notes that the value at merged now comes from this override. Older records for the same
    // place or below it go first, because Locate returns the first match and would otherwise name
    // the layer that was overruled. The added slash keeps "/children/1" from also removing
    // "/children/10".
    void Record(const std::string& merged, const std::string& at) {
        std::erase_if(origins, [&](const TemplateLayout::Origin& o) {
            return o.merged == merged || o.merged.starts_with(merged + "/");
        });
        origins.push_back({merged, prefix + at});
    }

    // Sets one member of a rectangle, keeping the meaning of what the base wrote: aliases
    // replace each other, and a stretched or single-anchored rectangle is written out first.
    static void SetRectMember(json& rect, const std::string& key, const json& value) {
        // Removes a member and hands back its old value, or null when it was absent; most uses
        // want only the removal.
        auto take = [&](const char* k) {
            json v = rect.contains(k) ? rect[k] : json();
            rect.erase(k);
            return v;
        };
        // With "stretch" true, a single new member needs the rest spelled out. Overriding
        // "sizeDelta" with [-20, 0] leaves anchors [0, 0] and [1, 1], position [0, 0] and the new
        // size, so the rectangle still follows its parent.
        if (key != "stretch" && rect.value("stretch", false)) {
            take("stretch");
            rect["anchorMin"] = {0, 0};
            rect["anchorMax"] = {1, 1};
            rect["sizeDelta"] = {0, 0};
            rect["anchoredPosition"] = {0, 0};
        }
        // One anchor stands for both corners, so it is split before one corner changes: "anchor"
        // [0.5, 0.5] with "anchorMin" set to [0, 0.5] keeps "anchorMax" at [0.5, 0.5].
        if ((key == "anchorMin" || key == "anchorMax") && rect.contains("anchor")) {
            json both = take("anchor");
            rect["anchorMin"] = both;
            rect["anchorMax"] = both;
        }
        // In the other direction a single anchor replaces both corners, which must not stay beside
        // it.
        if (key == "anchor") take("anchorMin"), take("anchorMax");
        if (key == "position" || key == "anchoredPosition")
            take("position"), take("anchoredPosition");
        if (key == "size" || key == "sizeDelta") take("size"), take("sizeDelta");
        rect[key] = value;
    }

    // Writes the members of a "rect" override one at a time. They arrive in sorted key order, as
    // nlohmann's default object keeps them, so "anchor" is applied before "anchorMax" and the
    // latter refines it. Members written before an unknown one is met stay written.
    bool ApplyRect(json& node, const std::string& pointer, const json& value,
                   const std::string& at) {
        if (!value.is_object()) return Fail(at, "expected an object");
        // A nested template's node may set rectangle members over those of its template.
        if (!node.contains("rect") && node.contains("template")) node["rect"] = json::object();
        auto rect = node.find("rect");
        if (rect == node.end() || !rect->is_object())
            return Fail(at, "the object has no rectangle to override");
        for (auto& [key, v] : value.items()) {
            if (!IsOneOf(key, kRectMembers))
                return Fail(at + "/" + key, "unknown rectangle member");
            SetRectMember(*rect, key, v);
            const std::string stored =
                key == "position" && !rect->contains("position") ? "anchoredPosition" : key;
            Record(pointer + "/rect/" + stored, at + "/" + key);
        }
        return true;
    }

    // Handles each key that is neither a rectangle, a plain node member nor a structural one, so a
    // misspelled member also ends up here and is reported as an unknown type. The node must hold
    // exactly one component of the type, since the override has no way to say which of two is
    // meant.
    bool ApplyComponent(json& node, const std::string& pointer, const std::string& typeName,
                        const json& value, const std::string& objectPath, const std::string& at) {
        const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
        if (!type) return Fail(at, "unknown member or component type " + Quote(typeName));
        if (!value.is_object()) return Fail(at, "expected an object of fields");
        auto list = node.find("components");
        int index = -1, matches = 0;
        if (list != node.end() && list->is_array()) {
            for (size_t i = 0; i < list->size(); ++i) {
                const json& c = (*list)[i];
                if (c.is_object() && c.value("type", std::string()) == typeName) {
                    // The position in the array is kept, not just the component, because the
                    // recorded pointer needs it.
                    if (index < 0) index = static_cast<int>(i);
                    ++matches;
                }
            }
        }
        if (matches == 0)
            return Fail(at,
                        "no component " + typeName + " on " + Quote(objectPath) + " in the base");
        if (matches > 1)
            return Fail(at, Quote(objectPath) + " has " + std::to_string(matches) + " " + typeName +
                                " components");
        json& component = (*list)[static_cast<size_t>(index)];
        for (auto& [field, v] : value.items()) {
            if (field == "type") return Fail(at + "/type", "the type cannot be overridden");
            // Only the field's name is checked, and "enabled" is accepted for every registered
            // type without a lookup. The value is stored as written; the origin recorded with it
            // lets a later complaint point to the override.
            if (field != "enabled" && !type->FindField(field))
                return Fail(at + "/" + field, "unknown field of " + typeName);
            component[field] = v;
            Record(pointer + "/components/" + std::to_string(index) + "/" + field,
                   at + "/" + field);
        }
        return true;
    }

    // Walks object paths, then the members of each, and sends each member to the code that knows
    // its kind. It edits base directly and stops at the first failure, so a false result leaves
    // the earlier overrides in place.
    bool Apply(json& base, const json& overrides) {
        if (!overrides.is_object()) return Fail("overrides", "expected an object of paths");
        for (auto& [objectPath, members] : overrides.items()) {
            const std::string at = "overrides[" + Quote(objectPath) + "]";
            std::string pointer;
            json* node = FindNode(base, objectPath, pointer, at);
            if (!node) return false;
            if (!members.is_object()) return Fail(at, "expected an object");
            for (auto& [key, value] : members.items()) {
                const std::string where = at + "/" + key;
                if (key == "rect") {
                    if (!ApplyRect(*node, pointer, value, where)) return false;
                } else if (IsOneOf(key, kNodeMembers)) {
                    (*node)[key] = value;
                    Record(pointer + "/" + key, where);
                } else if (key == "name" || key == "children" || key == "components" ||
                           key == "template") {
                    // Names and children are what FindNode resolves paths through; changing them
                    // midway would make the meaning of later paths depend on the order of the
                    // overrides.
                    return Fail(where, "cannot be overridden (a layout keeps the structure)");
                } else if (!ApplyComponent(*node, pointer, key, value, objectPath, where)) {
                    return false;
                }
            }
        }
        return true;
    }
};

}  // namespace

// A document without "base" is already complete and passes through untouched. Otherwise the result
// is built in a separate document, so doc keeps its content when something fails.
bool TemplateLayout::Expand(json& doc, const std::string& path, const std::string& file,
                            const std::vector<std::string>& loading, std::vector<Origin>& origins,
                            std::string& error) {
    if (!doc.is_object() || !doc.contains("base")) return true;
    RegisterBuiltinComponents();
    // Other members would be lost when the base replaces the document, so "children" beside
    // "base", for example, is refused.
    for (auto& [key, value] : doc.items()) {
        if (key != "base" && key != "overrides") {
            error = path + ": /" + key + ": a layout file has only \"base\" and \"overrides\"";
            return false;
        }
    }
    const json& baseName = doc["base"];
    if (!baseName.is_string()) {
        error = path + ": /base: expected a template path";
        return false;
    }
    const std::string base = baseName.get<std::string>();
    // The layout file's own path names the next file of that path: the shared structure.
    const bool self = base == path;
    // Looking up its own path in the normal way could find this very file again, so the search
    // continues after it.
    auto baseFile = self ? Resources::ResolveFileAfter(base, file, {".json"})
                         : Resources::ResolveFile(base, {".json"});
    // A self-based step carries the file in its key. If B builds on A, and A builds on the next
    // file of path A, the chain holds "A" and then "A@" plus that file; a bare "A" would look like
    // a cycle.
    const std::string key = self ? base + "@" + baseFile.value_or("") : base;
    auto fail = [&](const std::string& what) {
        error = path + ": /base: " + what;
        return false;
    };
    if (!baseFile)
        return fail(self ? base + ": no further file of that path to build on"
                         : base + ": no such template");
    // Ends mutual inclusion: with A based on B and B based on A, the chain grows by B and then A,
    // and the second B is found in it.
    if (std::find(loading.begin(), loading.end(), key) != loading.end())
        return fail(base + ": template includes itself");
    auto text = Resources::ReadFile(*baseFile);
    if (!text) return fail(*baseFile + ": cannot be read");
    json baseDoc;
    try {
        baseDoc = json::parse(*text);
    } catch (const json::parse_error& e) {
        return fail(*baseFile + ": malformed JSON (" + e.what() + ")");
    }
    std::vector<std::string> chain = loading;
    chain.push_back(key);
    std::string inner;
    // The base must be complete before the overrides go on, since they may name objects that come
    // from a deeper base. An inner message is wrapped at each level, so it shows the whole path of
    // bases.
    if (!Expand(baseDoc, base, *baseFile, chain, origins, inner)) return fail(inner);
    if (auto o = doc.find("overrides");
        o != doc.end() && !ApplyOverrides(baseDoc, *o, path + ": ", origins, error))
        return false;
    // Comes last because baseName and the overrides just applied live inside doc.
    doc = std::move(baseDoc);
    return true;
}

// Works on doc in place; after a failure doc may hold part of the overrides and should be
// discarded.
bool TemplateLayout::ApplyOverrides(json& doc, const json& overrides, const std::string& prefix,
                                    std::vector<Origin>& origins, std::string& error) {
    // ApplyComponent looks types up in the registry, so they have to be registered first.
    RegisterBuiltinComponents();
    Expander expander{prefix, origins, {}};
    if (expander.Apply(doc, overrides)) return true;
    error = expander.error;
    return false;
}

// Reads the first file found for path and expands it. The path is not added to loading here;
// Expand adds only the bases it follows.
bool TemplateLayout::LoadDocument(const std::string& path, const std::vector<std::string>& loading,
                                  json& doc, std::string& file, std::vector<Origin>& origins,
                                  std::string& error) {
    auto found = Resources::ResolveFile(path, {".json"});
    if (!found) {
        error = path + ": no such template";
        return false;
    }
    // Expand needs the exact file, not just the path, to find the next one when the document
    // builds on its own path.
    file = *found;
    auto text = Resources::ReadFile(file);
    if (!text) {
        error = file + ": cannot be read";
        return false;
    }
    try {
        doc = json::parse(*text);
    } catch (const json::parse_error& e) {
        error = path + ": malformed JSON (" + e.what() + ")";
        return false;
    }
    return Expand(doc, path, file, loading, origins, error);
}

// Translates a pointer into the expanded document to the override behind it. A place inside an
// overridden value keeps its tail: with a record for "/rect/size", "/rect/size/1" becomes that
// origin plus "/1".
std::string TemplateLayout::Locate(const std::vector<Origin>& origins, const std::string& where) {
    for (const Origin& o : origins) {
        if (where == o.merged) return o.origin;
        if (where.starts_with(o.merged + "/")) return o.origin + where.substr(o.merged.size());
    }
    return {};
}

}  // namespace host
