/*
 * Turns JSON text into a detached ViewObject tree and keeps the results, with decoded pictures, in
 * caches keyed by resource path. A load finds and reads the file, expands its layout in Parse, and
 * lets Build walk the nodes with one Parser; a node that names another template leads back into
 * loading. The chain of paths being loaded travels along, so a cycle ends as an error. References
 * put off during the walk are resolved once the tree is complete. One mutex guards the caches, and
 * it is not held during parsing or decoding.
 */
#include "host/Template.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/FieldCodecs.h"
#include "host/Instantiate.h"
#include "host/TemplateLayout.h"
#include "platform/Log.h"

namespace host {

using nlohmann::json;

namespace detail {

std::string JsonTypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

bool ParseFloats(const json& j, float* out, int n, std::string& err) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        err = "expected a list of " + std::to_string(n) + " numbers, found " + JsonTypeName(j);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            err = "expected a number at [" + std::to_string(i) + "]";
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

bool ParseColor(const json& j, Color& out, std::string& err) {
    if (j.is_array()) {
        if (j.size() != 3 && j.size() != 4) {
            err = "a colour list has 3 or 4 numbers";
            return false;
        }
        // Three numbers leave alpha at 1. List values are used as given, while hex values are
        // divided by 255.
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) {
                err = "expected a number in the colour";
                return false;
            }
            v[i] = j[i].get<float>();
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    if (!j.is_string()) {
        err = "expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" or a list), found " + JsonTypeName(j);
        return false;
    }
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) {
        err = "malformed colour \"" + s + "\"";
        return false;
    }
    if (s[0] != '#' || !std::all_of(s.begin() + 1, s.end(), ::isxdigit)) {
        err = "malformed colour \"" + s + "\"";
        return false;
    }
    // Byte i starts at character 1 + 2 * i, past the '#'. "#FF8000" gives 255, 128 and 0, so the
    // colour is 1, about 0.502 and 0, with alpha 1 because there is no fourth byte.
    auto byte = [&](int i) { return std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16) / 255.0f; };
    out = {byte(0), byte(1), byte(2), s.size() == 9 ? byte(3) : 1.0f};
    return true;
}

ViewObject* ResolveRefPath(const LoadContext& ctx, const std::string& path) {
    if (!ctx.root) return nullptr;
    if (path.empty() || path == ".") return ctx.root;
    return ctx.root->Find(path);
}

// Passes the chain on, so that a template field that leads back to a template still being loaded
// is reported as a cycle.
TemplatePtr LoadTemplateForField(const std::string& path, LoadContext& ctx, std::string& err) {
    return Resources::LoadTemplateNested(path, ctx.loading, &err);
}

PicturePtr LoadPictureForField(const std::string& path, std::string& err) {
    return Resources::LoadPicture(path, &err);
}

Object* MapClone(const CloneMap& map, const Object* original) {
    auto it = map.find(original);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace detail

// Builds a template from an expanded document.
struct TemplateBuilder {
    // Declared ahead of Parser because the two call each other: Build runs a Parser, and
    // Parser::Overridden calls Build for the nested document.
    static TemplatePtr Build(const json& doc, const std::string& file,
                             const std::vector<TemplateLayout::Origin>& origins,
                             const std::vector<std::string>& loading, std::string& error);
};

namespace {

struct Parser {
    LoadContext& ctx;
    const std::vector<TemplateLayout::Origin>& origins;
    std::string error;

    // Returns false so that callers can write `return Fail(...)`; those that return a pointer
    // discard that result and give null. An empty `where` is the root and prints as "/".
    bool Fail(const std::string& where, const std::string& what) {
        // A value that a layout file overrode is reported where the layout file wrote it.
        if (std::string at = TemplateLayout::Locate(origins, where); !at.empty()) {
            error = at + ": " + what;
        } else {
            error = ctx.file + ": " + (where.empty() ? "/" : where) + ": " + what;
        }
        return false;
    }

    bool ReadVec2(const json& j, const char* key, const std::string& where, Vec2& out) {
        std::string e;
        // ParseFloats writes two floats starting at out.x, so Vec2 must keep y directly after x.
        if (!detail::ParseFloats(j, &out.x, 2, e)) return Fail(where + "/" + key, e);
        return true;
    }

    bool ApplyRect(ViewObject& o, const json& r, const std::string& where) {
        if (!r.is_object()) return Fail(where, "expected an object");
        o.SetIsRect(true);
        // The JSON object hands out its keys in sorted order, not in file order. So "anchor" is
        // applied before "anchorMax" and "anchorMin", which can refine it, and "stretch" comes
        // last: when true it replaces the anchors, size and position set by other members, while
        // the pivot stays.
        for (auto& [key, value] : r.items()) {
            Vec2 v;
            if (key == "stretch") {
                if (!value.is_boolean()) return Fail(where + "/stretch", "expected true or false");
                if (value.get<bool>()) {
                    o.SetAnchors({0, 0}, {1, 1});
                    o.SetSizeDelta({0, 0});
                    o.SetAnchoredPosition({0, 0});
                }
                continue;
            }
            if (!ReadVec2(value, key.c_str(), where, v)) return false;
            if (key == "anchorMin") {
                o.SetAnchorMin(v);
            } else if (key == "anchorMax") {
                o.SetAnchorMax(v);
            } else if (key == "anchor") {
                o.SetAnchors(v, v);
            } else if (key == "pivot") {
                o.SetPivot(v);
            } else if (key == "anchoredPosition" || key == "position") {
                o.SetAnchoredPosition(v);
            } else if (key == "sizeDelta" || key == "size") {
                o.SetSizeDelta(v);
            } else {
                return Fail(where + "/" + key, "unknown rectangle member");
            }
        }
        return true;
    }

    bool FillComponent(Component& c, const ComponentType& type, const json& j,
                       const std::string& where) {
        for (auto& [key, value] : j.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                if (!value.is_boolean()) return Fail(where + "/enabled", "expected true or false");
                c.SetEnabled(value.get<bool>());
                continue;
            }
            const FieldInfo* f = type.FindField(key);
            if (!f) return Fail(where + "/" + key, "unknown field of " + type.name);
            std::string e;
            ctx.where = where + "/" + key;
            const bool loaded = f->load(c, value, ctx, e);
            ctx.where.clear();
            if (!loaded) {
                // A list names the failing element as "/<index>: message".
                std::string at = where + "/" + key;
                // With key "items" and e "/2: expected a string", the colon is at 2: "/2" moves to
                // the end of the path, giving ".../items/2", and the message becomes "expected a
                // string". Without a colon the whole text counts as path and the message is empty.
                if (!e.empty() && e.front() == '/') {
                    const size_t colon = e.find(": ");
                    at += e.substr(0, colon);
                    e = colon == std::string::npos ? std::string() : e.substr(colon + 2);
                }
                return Fail(at, e);
            }
        }
        return true;
    }

    bool AddComponents(ViewObject& o, const json& list, const std::string& where) {
        if (!list.is_array()) return Fail(where, "expected a list of components");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& cj = list[i];
            std::string at = where + "/" + std::to_string(i);
            if (!cj.is_object()) return Fail(at, "expected an object");
            auto t = cj.find("type");
            if (t == cj.end() || !t->is_string()) return Fail(at, "a component needs a \"type\"");
            const std::string typeName = t->get<std::string>();
            const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
            if (!type) return Fail(at + "/type", "unknown component type \"" + typeName + "\"");
            if (!type->create) return Fail(at + "/type", typeName + " cannot be created");
            // A node made from another template configures its existing component of the type.
            Component* target = nullptr;
            // There is no break, so the last component of the type is taken if there are several.
            // Types are compared by pointer, so a merely related type does not match.
            for (auto& existing : o.components())
                if (existing->type() == type) target = existing.get();
            if (!target) target = o.AddComponentInstance(type->create(), type);
            if (!FillComponent(*target, *type, cj, at)) return false;
        }
        return true;
    }

    // A copy of the nested template `path` with this node's overrides applied: built from the
    // template's document, so that it is exactly what the template with those values gives.
    // Messages about the overrides name this file and this node.
    TemplatePtr Overridden(const std::string& path, const json& overrides, const std::string& where,
                           std::string& e) {
        // This route does not go through LoadTemplateNested, so it needs its own cycle check, made
        // before the document is loaded.
        if (std::find(ctx.loading.begin(), ctx.loading.end(), path) != ctx.loading.end()) {
            e = "template: " + path + ": template includes itself";
            return nullptr;
        }
        json doc;
        std::string file;
        std::vector<TemplateLayout::Origin> nested;
        if (!TemplateLayout::LoadDocument(path, ctx.loading, doc, file, nested, e)) {
            e = "template: " + e;
            return nullptr;
        }
        // Marks messages that already name this file and node. For file "menu" and node
        // "/children/0" it is "menu: /children/0/". Cutting it off below avoids naming the place
        // twice when Node hands the text to Fail.
        const std::string prefix = ctx.file + ": " + (where.empty() ? "" : where) + "/";
        std::string message;
        if (!TemplateLayout::ApplyOverrides(doc, overrides, prefix, nested, message)) {
            e = message.substr(prefix.size());  // Fail adds the file and the node again
            return nullptr;
        }
        // Build gets a copy of the chain with this template added, so a nested node that names it
        // again is caught, while ctx.loading stays as it was for the sibling nodes.
        std::vector<std::string> chain = ctx.loading;
        chain.push_back(path);
        // The result is not put in the cache: it holds this node's values, and the cache is keyed
        // by path alone.
        TemplatePtr t = TemplateBuilder::Build(doc, path, nested, chain, message);
        if (!t) {
            // A fault in an overridden value already names this file; others name the template.
            e = message.starts_with(prefix) ? message.substr(prefix.size())
                                            : "template: " + message;
            return nullptr;
        }
        return t;
    }

    // Builds one node with its subtree: first the base, either a clone of a nested template or a
    // new object, then the plain members, then components, then children. On failure the
    // unique_ptr frees the partly built tree.
    std::unique_ptr<ViewObject> Node(const json& j, const std::string& where, bool isRoot) {
        if (!j.is_object()) {
            Fail(where, "expected an object");
            return nullptr;
        }
        std::unique_ptr<ViewObject> node;
        if (auto t = j.find("template"); t != j.end()) {
            if (!t->is_string()) {
                Fail(where + "/template", "expected a template path");
                return nullptr;
            }
            std::string e;
            TemplatePtr inner;
            if (auto o = j.find("overrides"); o != j.end()) {
                inner = Overridden(t->get<std::string>(), *o, where, e);
                if (!inner) return Fail(where.empty() ? "/" : where, e), nullptr;
            } else {
                inner = Resources::LoadTemplateNested(t->get<std::string>(), ctx.loading, &e);
                if (!inner) return Fail(where + "/template", e), nullptr;
            }
            // The loaded template may be cached and shared, so the node changes a clone and leaves
            // the prototype alone.
            node = CloneTree(*inner->root());
        } else if (j.contains("overrides")) {
            Fail(where + "/overrides", "overrides go with a \"template\"");
            return nullptr;
        } else {
            node = std::make_unique<ViewObject>();
        }
        if (isRoot) ctx.root = node.get();
        for (auto& [key, value] : j.items()) {
            const std::string at = where + "/" + key;
            if (key == "template" || key == "overrides" || key == "components" || key == "children")
                continue;
            if (key == "name") {
                if (!value.is_string()) return Fail(at, "expected a string"), nullptr;
                node->SetName(value.get<std::string>());
            } else if (key == "active") {
                if (!value.is_boolean()) return Fail(at, "expected true or false"), nullptr;
                node->SetActive(value.get<bool>());
            } else if (key == "layer") {
                if (!value.is_string()) return Fail(at, "expected a string"), nullptr;
                node->SetLayer(value.get<std::string>());
            } else if (key == "rect") {
                if (!ApplyRect(*node, value, at)) return nullptr;
            } else if (key == "position" || key == "rotation" || key == "scale") {
                Vec3 v;
                std::string e;
                if (!detail::ParseFloats(value, &v.x, 3, e)) return Fail(at, e), nullptr;
                if (key == "position") node->SetLocalPosition(v);
                if (key == "rotation") node->SetLocalEulerAngles(v);
                if (key == "scale") node->SetLocalScale(v);
            } else {
                Fail(at, "unknown member");
                return nullptr;
            }
        }
        if (auto c = j.find("components"); c != j.end()) {
            if (!AddComponents(*node, *c, where + "/components")) return nullptr;
        }
        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array()) return Fail(where + "/children", "expected a list"), nullptr;
            for (size_t i = 0; i < ch->size(); ++i) {
                // The path grows with the recursion: the second child of the root is
                // "/children/1". A null child means that Fail has already set the message.
                auto child = Node((*ch)[i], where + "/children/" + std::to_string(i), false);
                if (!child) return nullptr;
                node->AddChild(std::move(child));
            }
        }
        return node;
    }
};

std::string LineAndColumn(std::string_view text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

TemplatePtr Template::Parse(std::string_view text, const std::string& file, std::string* error,
                            const std::vector<std::string>& loading, const std::string& source) {
    RegisterBuiltinComponents();
    auto fail = [&](const std::string& message) -> TemplatePtr {
        if (error) *error = message;
        return nullptr;
    };
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // e.byte counts from 1 while LineAndColumn wants an index, hence the minus 1; the test
        // keeps 0 from wrapping around.
        return fail(file + ": " + LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) +
                    ": malformed JSON (" + e.what() + ")");
    }
    std::vector<TemplateLayout::Origin> origins;
    std::string message;
    // Expanding comes first because the parser rejects members it does not know, such as "base".
    // The origins are kept so that messages can name the layout file that wrote a value.
    if (!TemplateLayout::Expand(doc, file, source, loading, origins, message)) return fail(message);
    TemplatePtr t = TemplateBuilder::Build(doc, file, origins, loading, message);
    return t ? t : fail(message);
}

TemplatePtr TemplateBuilder::Build(const json& doc, const std::string& file,
                                   const std::vector<TemplateLayout::Origin>& origins,
                                   const std::vector<std::string>& loading, std::string& error) {
    LoadContext ctx;
    ctx.file = file;
    ctx.loading = loading;
    // Parse can be called with an empty chain, so the file adds itself. A path that the caller had
    // already added appears twice, which does not matter to a search by value.
    ctx.loading.push_back(file);
    Parser parser{ctx, origins, {}};
    std::unique_ptr<ViewObject> root = parser.Node(doc, "", true);
    if (!root) {
        error = parser.error;
        return nullptr;
    }
    ctx.root = root.get();
    // A child joins its parent only after it is built, so a path from the root cannot reach it
    // during the walk. The steps put off until now run on the finished tree, and the first one
    // that fails drops the whole template.
    for (auto& resolve : ctx.deferred) {
        std::string e;
        if (resolve(e)) continue;
        // The text before the first ": " is taken as the place. If a layout file wrote that value,
        // its own location replaces the place, and e.substr(colon) keeps the separator and the
        // message.
        const size_t colon = e.find(": ");
        std::string at = colon == std::string::npos
                             ? std::string()
                             : TemplateLayout::Locate(origins, e.substr(0, colon));
        error = at.empty() ? file + ": " + e : at + e.substr(colon);
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->path_ = file;
    t->root_ = std::move(root);
    return t;
}

// ---- resources

namespace {
struct ResourceState {
    std::mutex mutex;
    std::vector<std::string> paths{"resources/common"};
    std::map<std::string, TemplatePtr> templates;
    std::map<std::string, PicturePtr> pictures;
    Resources::PictureDecoder decoder;
};
ResourceState& Res() {
    static ResourceState s;
    return s;
}

bool SafeResourcePath(const std::string& path) {
    // Built-in resource paths are relative and stay inside the resource folders.
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
    // Whole parts are compared: "a..b/c" passes, while "a/../b" is refused even though it would
    // end up inside the folder.
    std::filesystem::path p(path);
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}
}  // namespace

void Resources::SetSearchPaths(std::vector<std::string> folders) {
    std::lock_guard lock(Res().mutex);
    Res().paths = std::move(folders);
    // The caches are keyed by path, and with other folders the same path can name another file, so
    // the old entries have to go. Holders of a loaded resource keep theirs.
    Res().templates.clear();
    Res().pictures.clear();
}

const std::vector<std::string>& Resources::SearchPaths() {
    return Res().paths;
}

std::optional<std::string> Resources::ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file yields an empty string: copying nothing sets failbit on ss, but the test looks
    // at `in`, and just for read errors.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

std::optional<std::string> Resources::ResolveFile(const std::string& path,
                                                  std::initializer_list<const char*> extensions) {
    return ResolveFileAfter(path, {}, extensions);
}

std::optional<std::string> Resources::ResolveFileAfter(
    const std::string& path, const std::string& after,
    std::initializer_list<const char*> extensions) {
    if (!SafeResourcePath(path)) return std::nullopt;
    std::vector<std::string> folders;
    {
        std::lock_guard lock(Res().mutex);
        folders = Res().paths;
    }
    // With an empty `after` the first match is returned. Otherwise matches are skipped until one
    // is the same file as `after`, and the next one is returned; if none is, the result is
    // nullopt.
    bool passed = after.empty();
    // Folders outrank extensions: with "resources/phone" before "resources/common", a phone
    // "icon.webp" is chosen over a common "icon.png", although ".png" comes earlier in the list of
    // extensions.
    for (auto& folder : folders) {
        for (const char* ext : extensions) {
            std::filesystem::path f = std::filesystem::path(folder) / (path + ext);
            std::error_code ec;
            if (!std::filesystem::is_regular_file(f, ec)) continue;
            if (passed) return f.string();
            // Files up to and including `after` are skipped.
            passed = std::filesystem::equivalent(f, after, ec);
        }
    }
    return std::nullopt;
}

TemplatePtr Resources::LoadTemplate(const std::string& path, std::string* error) {
    return LoadTemplateNested(path, {}, error);
}

TemplatePtr Resources::LoadTemplateNested(const std::string& path,
                                          const std::vector<std::string>& loading,
                                          std::string* error) {
    {
        std::lock_guard lock(Res().mutex);
        auto it = Res().templates.find(path);
        if (it != Res().templates.end()) return it->second;
    }
    std::string message;
    TemplatePtr t;
    if (std::find(loading.begin(), loading.end(), path) != loading.end()) {
        message = path + ": template includes itself";
    } else if (auto file = ResolveFile(path, {".json"}); !file) {
        message = path + ": no such template";
    } else if (auto text = ReadFile(*file); !text) {
        message = *file + ": cannot be read";
    } else {
        // The lock must not be held from here on: parsing can come back into this method for a
        // nested template, and one thread cannot lock a std::mutex twice.
        std::vector<std::string> chain = loading;
        chain.push_back(path);
        t = Template::Parse(*text, path, &message, chain, *file);
    }
    if (!t) {
        // Nested failures travel outward in the message, so the outermost load is the one that
        // logs.
        if (loading.empty()) platform::Log::Error("template load failed: " + message);
        if (error) *error = message;
        return nullptr;
    }
    std::lock_guard lock(Res().mutex);
    // Failures are not stored, so a later call tries again. If two threads load the same path at
    // once, each gets its own template and the one stored last stays in the cache.
    Res().templates[path] = t;
    return t;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    // The empty extension lets a path bring its own, such as "notes.md"; ".txt" is tried first
    // within each folder.
    auto file = ResolveFile(path, {".txt", ""});
    if (!file) return std::nullopt;
    return ReadFile(*file);
}

void Resources::SetPictureDecoder(PictureDecoder decoder) {
    std::lock_guard lock(Res().mutex);
    Res().decoder = std::move(decoder);
}

const Resources::PictureDecoder& Resources::pictureDecoder() {
    return Res().decoder;
}

PicturePtr Resources::LoadPicture(const std::string& path, std::string* error) {
    {
        std::lock_guard lock(Res().mutex);
        auto it = Res().pictures.find(path);
        if (it != Res().pictures.end()) return it->second;
    }
    auto fail = [&](const std::string& m) -> PicturePtr {
        if (error) *error = m;
        return nullptr;
    };
    auto file = ResolveFile(path, {".png", ".jpg", ".jpeg", ".webp", ".gif"});
    if (!file) return fail("picture \"" + path + "\" not found");
    auto bytes = ReadFile(*file);
    if (!bytes) return fail(*file + ": cannot be read");
    PictureDecoder decoder;
    {
        std::lock_guard lock(Res().mutex);
        // Copied so that the decoder runs without the lock and may itself load resources.
        decoder = Res().decoder;
    }
    if (!decoder) return fail("no picture decoder is installed for \"" + path + "\"");
    std::string e;
    PicturePtr p = decoder(*bytes, path, &e);
    if (!p) return fail(*file + ": " + e);
    std::lock_guard lock(Res().mutex);
    Res().pictures[path] = p;
    return p;
}

void Resources::UnloadUnused() {
    std::lock_guard lock(Res().mutex);
    // A count of 1 means that the cache is the sole holder. Templates go first, so that pictures
    // which they alone kept alive can go in the same call.
    std::erase_if(Res().templates, [](auto& kv) { return kv.second.use_count() == 1; });
    std::erase_if(Res().pictures, [](auto& kv) { return kv.second.use_count() == 1; });
}

// Resources still in use elsewhere live on, but the next load of their path makes a new object.
void Resources::ClearCache() {
    std::lock_guard lock(Res().mutex);
    Res().templates.clear();
    Res().pictures.clear();
}

}  // namespace host
