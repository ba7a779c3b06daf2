// The shipped resources: every layout file expands; the layouts that share a screen share
// its structure (objects, components, texts and references) and differ in the numbers that
// place it; and the values that make each layout what it is stay where they are.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "host/Template.h"
#include "host/TemplateLayout.h"

namespace {

using nlohmann::json;
// Expands the shipped layout files and compares the results as JSON, without building any objects.
// Expanded produces the full document for one layout, Skeleton reduces it to the parts that
// layouts must have in common, and At finds a named object in it. One case expands every file that
// has a base, one compares desktop with phone by skeleton, and one pins chosen values. The search
// paths are static state, so they are set again before each expansion.
const std::string kRepo = VINTORELK_RESOURCES;

// Returns the document of a screen as the given layout sees it, or a null value when no file is
// found. A failed expansion is recorded as a test failure, but the document is still returned.
json Expanded(const std::string& layout, const std::string& path) {
    // The layout's own folder comes before the common one.
    host::Resources::SetSearchPaths({kRepo + "/" + layout, kRepo + "/common"});
    auto file = host::Resources::ResolveFile(path, {".json"});
    if (!file) return json();
    json doc = json::parse(*host::Resources::ReadFile(*file));
    std::vector<host::TemplateLayout::Origin> origins;
    std::string error;
    EXPECT_TRUE(host::TemplateLayout::Expand(doc, path, *file, {}, origins, error)) << error;
    return doc;
}

// Everything but numbers and colours (the visual design lets a layout tune both): names,
// activity, components with their texts, references and flags.
json Skeleton(const json& node) {
    // A placeholder keeps the key and its kind while hiding the value: "fontSize" 22 on desktop
    // and 48 on phone both become "number", yet a fontSize present in only one of them still shows
    // up as a difference.
    if (node.is_number()) return "number";
    // Any string that starts with "#" counts as a colour, a displayed text included.
    if (node.is_string() && node.get<std::string>().starts_with("#")) return "colour";
    if (node.is_array()) {
        json out = json::array();
        // Order and length are kept, so children or components in a different order count as a
        // different structure.
        for (const json& v : node) out.push_back(Skeleton(v));
        return out;
    }
    if (!node.is_object()) return node;
    json out = json::object();
    for (auto& [key, value] : node.items()) {
        // Dropped whole at every depth, so a rect that only one layout has makes no difference
        // either.
        if (key == "rect") continue;  // the layout's business
        out[key] = Skeleton(value);
    }
    return out;
}

// Follows child names down from the root, whose own name is not part of the path; an empty path
// gives the root. The result refers into doc, which must outlive it. A name that is not found
// throws, and among children of the same name the last one wins.
const json& At(const json& doc, const std::string& path) {
    const json* n = &doc;
    size_t start = 0;
    while (start < path.size()) {
        const size_t slash = path.find('/', start);
        // Without a further slash the length is huge and substr stops at the end of the string.
        // "Form/Enter" gives "Form" with start moving to 5, then "Enter" with start moving to 10,
        // which ends the loop.
        const std::string name = path.substr(start, slash - start);
        const json* next = nullptr;
        for (const json& c : n->at("children"))
            if (c.value("name", "") == name) next = &c;
        if (!next) throw std::runtime_error("no " + path);
        n = next;
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return *n;
}

TEST(LayoutResourcesTest, EveryLayoutFileExpands) {
    int layoutFiles = 0;
    for (const char* layout : {"desktop", "phone"}) {
        const auto folder = std::filesystem::path(kRepo) / layout;
        for (auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".json") continue;
            // Turns the file's location into the form templates are named by, such as
            // "Window/Login/LoginWindow".
            std::string path =
                std::filesystem::relative(entry.path(), folder).replace_extension().string();
            SCOPED_TRACE(std::string(layout) + " " + path);
            host::Resources::SetSearchPaths({kRepo + "/" + layout, kRepo + "/common"});
            json doc = json::parse(*host::Resources::ReadFile(entry.path().string()));
            // A document without a base is complete as it stands and has nothing to expand.
            if (!doc.contains("base")) continue;
            ++layoutFiles;
            std::vector<host::TemplateLayout::Origin> origins;
            std::string error;
            EXPECT_TRUE(
                host::TemplateLayout::Expand(doc, path, entry.path().string(), {}, origins, error))
                << error;
        }
    }
    // Without this the case would pass having checked nothing if no layout file were found.
    EXPECT_GT(layoutFiles, 0);
}

TEST(LayoutResourcesTest, SharedScreensHaveOneStructure) {
    for (const char* path :
         {"Window/Login/LoginWindow", "Scenes/Start", "Window/Parts/BackButton"}) {
        SCOPED_TRACE(path);
        const json desktop = Expanded("desktop", path);
        const json phone = Expanded("phone", path);
        // Checking desktop is enough: if only the phone document were missing, its null would
        // differ from the desktop skeleton below.
        ASSERT_FALSE(desktop.is_null());
        // The difference is a JSON patch, empty when both are equal, and its dump names the paths
        // that differ.
        const json difference = json::diff(Skeleton(desktop), Skeleton(phone));
        EXPECT_TRUE(difference.empty()) << difference.dump();
    }
}

TEST(LayoutResourcesTest, EachLayoutKeepsItsPlacement) {
    struct Pin {
        const char* layout;
        const char* path;
        const char* object;
        const char* pointer;  // into the object
        // A braced list of numbers becomes a JSON array, so {0.5, 1} is compared as [0.5, 1].
        json value;
    };
    const Pin pins[] = {
        {"desktop", "Scenes/Start", "Canvas", "/components/1/referenceResolution", {1440, 810}},
        {"phone", "Scenes/Start", "Canvas", "/components/1/referenceResolution", {1440, 2560}},
        {"phone", "Scenes/Start", "Overlay", "/components/1/referenceResolution", {1440, 2560}},
        // Desktop: the brand half on the left, the form card on the right.
        {"desktop", "Window/Login/LoginWindow", "Brand", "/rect/anchorMax", {0.5, 1}},
        {"desktop", "Window/Login/LoginWindow", "Form", "/rect/anchor", {0.75, 0.5}},
        {"desktop", "Window/Login/LoginWindow", "Foot", "/rect/anchor", {0.25, 0}},
        {"desktop", "Window/Login/LoginWindow", "Form/Enter/Text", "/components/0/fontSize", 22},
        // Phone: the brand area on top with the form card overlapping it.
        {"phone", "Window/Login/LoginWindow", "Brand", "/rect/anchorMin", {0, 1}},
        {"phone", "Window/Login/LoginWindow", "Brand", "/rect/sizeDelta", {0, 1364}},
        {"phone", "Window/Login/LoginWindow", "Form", "/rect/anchoredPosition", {0, -968}},
        {"phone", "Window/Login/LoginWindow", "Foot", "/rect/anchor", {0.5, 0}},
        {"phone", "Window/Login/LoginWindow", "Form/Enter/Text", "/components/0/fontSize", 48},
        {"phone", "Window/Parts/BackButton", "Icon", "/components/0/fontSize", 72},
    };
    for (const Pin& p : pins) {
        SCOPED_TRACE(std::string(p.layout) + " " + p.path + " " + p.object + p.pointer);
        // Held in a variable because At returns a reference into it.
        const json doc = Expanded(p.layout, p.path);
        EXPECT_EQ(At(doc, p.object).at(json::json_pointer(p.pointer)), p.value);
    }
}

}  // namespace
