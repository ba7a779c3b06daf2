#pragma once
// Layout files: a template that names a base template and overrides fields of it by object
// path, so that a screen shared by the layouts is written once (resources/common) and a
// layout says only what differs (resources/<layout>):
//
//   {"base": "Window/Login/LoginWindow",
//    "overrides": {"Brand/Logo": {"rect": {"size": [246, 246]}, "Image": {"cornerRadius": 66}}}}
//
// A base that names the layout file's own path is the next file of that path in the search
// order. Expansion happens on the JSON document, before the tree is built, so the expanded
// document is exactly what a hand-written file with those values would be. An override that
// names an object, member, component or field that the base does not have is an error.
//
// A node made from a nested template takes the same "overrides" for the objects of its copy:
//   {"template": "Window/Parts/Page", "name": "SetPage",
//    "overrides": {"Header/Title": {"Text": {"text": "个人设置"}}}}
// The format is described in docs/templates.md.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

class TemplateLayout {
  public:
    // Where an overridden value came from: errors about the value at `merged` (a JSON pointer
    // into the expanded document) name `origin` instead.
    struct Origin {
        std::string merged;
        std::string origin;
    };

    // Expands `doc` in place when it has a "base". `path` is its resource path, `file` the
    // file it was read from (empty for inline text), `loading` the templates being loaded.
    // On failure returns false with a message naming the file and the place.
    static bool Expand(nlohmann::json& doc, const std::string& path, const std::string& file,
                       const std::vector<std::string>& loading, std::vector<Origin>& origins,
                       std::string& error);

    // Applies `overrides` (object path → members) to `doc`; messages and origins start with
    // `prefix` ("file: " or "file: /children/2/").
    static bool ApplyOverrides(nlohmann::json& doc, const nlohmann::json& overrides,
                               const std::string& prefix, std::vector<Origin>& origins,
                               std::string& error);

    // Reads and expands the template document of `path` (the first file in the search order).
    static bool LoadDocument(const std::string& path, const std::vector<std::string>& loading,
                             nlohmann::json& doc, std::string& file, std::vector<Origin>& origins,
                             std::string& error);

    // The message for a fault at `where` of the expanded document, or empty when it is not
    // an overridden value.
    static std::string Locate(const std::vector<Origin>& origins, const std::string& where);
};

}  // namespace host
