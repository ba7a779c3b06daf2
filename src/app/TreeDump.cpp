/*
 * Walks the scene tree and writes it out as indented JSON. NodeOf turns one object into a node and
 * calls itself for the children, so the nesting of the document mirrors that of the tree. DumpTree
 * gathers the root nodes and adds the screen size and, if given, the frame counts; WriteTree puts
 * that text on disk. Nothing in the scene is changed.
 */
#include "app/TreeDump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "app/Masking.h"
#include "host/Graphics.h"
#include "host/InputField.h"

namespace app {
namespace {

nlohmann::json NodeOf(host::ViewObject* o) {
    nlohmann::json j;
    j["name"] = o->name();
    j["active"] = o->activeSelf();
    j["shown"] = o->activeInHierarchy();
    nlohmann::json components = nlohmann::json::array();
    for (const auto& c : o->components()) {
        // A component with no registered type, or with an empty name there, falls back to the C++
        // type name, whose spelling depends on the compiler.
        if (c->type() && !c->type()->name.empty()) {
            components.push_back(c->type()->name);
        } else {
            components.push_back(typeid(*c).name());
        }
    }
    j["components"] = std::move(components);
    if (o->isRect()) {
        host::Rect r = o->WorldRect();
        j["rect"] = {r.x, r.y, r.width, r.height};
    }
    // The input field is tried first, so an object holding both an input field and a text reports
    // only the field's text.
    if (auto* field = o->GetComponent<host::InputField>()) {
        j["text"] = IsMasked(*field) ? MaskText(field->text(), field->asteriskChar) : field->text();
    } else if (auto* text = o->GetComponent<host::Text>()) {
        j["text"] = text->text;
    }
    if (o->childCount() > 0) {
        nlohmann::json children = nlohmann::json::array();
        for (host::ViewObject* c : o->children()) children.push_back(NodeOf(c));
        j["children"] = std::move(children);
    }
    return j;
}

}  // namespace

std::string DumpTree(host::Scene& scene, const std::optional<FrameCounts>& frames) {
    nlohmann::json roots = nlohmann::json::array();
    for (host::ViewObject* r : scene.roots()) roots.push_back(NodeOf(r));
    nlohmann::json doc;
    doc["screen"] = {scene.screenSize().x, scene.screenSize().y};
    if (frames) doc["frames"] = {{"run", frames->run}, {"drawn", frames->drawn}};
    doc["roots"] = std::move(roots);
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
    // would throw and lose the whole dump.
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string WriteTree(host::Scene& scene, const std::string& file,
                      const std::optional<FrameCounts>& frames) {
    const std::string part = file + ".part";
    {
        // The end of this block closes the stream, so the rename below acts on a finished file and
        // a reader of the final name does not meet a half-written one.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + file + ": " + std::strerror(errno);
        out << DumpTree(scene, frames);
        if (!out.flush()) return "cannot write " + file + ": " + std::strerror(errno);
    }
    if (std::rename(part.c_str(), file.c_str()) != 0)
        return "cannot write " + file + ": " + std::strerror(errno);
    return {};
}

}  // namespace app
