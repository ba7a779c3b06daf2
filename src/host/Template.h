#pragma once
// Templates: view trees with components and their configured fields, loaded from JSON. A
// loaded template is a detached prototype; `Instantiate` makes live copies of it.
//
// The file format is described in docs/templates.md.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ViewObject.h"

namespace host {

class Template {
  public:
    // Parses a template. On failure returns null and sets `error` to a message naming the file
    // and the place in it ("file: /children/1/components/0/text: expected a string").
    // A layout file ("base" and "overrides", see TemplateLayout.h) is expanded first; `source`
    // is the file the text was read from, where the search for its base starts.
    static std::shared_ptr<Template> Parse(std::string_view json, const std::string& file,
                                           std::string* error,
                                           const std::vector<std::string>& loading = {},
                                           const std::string& source = {});

    const std::string& path() const { return path_; }
    ViewObject* root() const { return root_.get(); }

  private:
    friend struct TemplateBuilder;
    std::string path_;
    std::unique_ptr<ViewObject> root_;
};
using TemplatePtr = std::shared_ptr<Template>;

// Built-in resources under the layout's folders, loaded by path without extension:
// templates and scenes (.json), text (.txt) and pictures (.png, .jpg, .jpeg, .webp).
class Resources {
  public:
    // Folders searched in order, e.g. {"resources/phone", "resources/common"}.
    static void SetSearchPaths(std::vector<std::string> folders);
    static const std::vector<std::string>& SearchPaths();

    // Cached. On failure returns null and logs the message (also given in `error`).
    static TemplatePtr LoadTemplate(const std::string& path, std::string* error = nullptr);
    static std::optional<std::string> LoadText(const std::string& path);
    static PicturePtr LoadPicture(const std::string& path, std::string* error = nullptr);

    using PictureDecoder = std::function<PicturePtr(const std::string& bytes,
                                                    const std::string& source, std::string* error)>;
    static void SetPictureDecoder(PictureDecoder decoder);
    static const PictureDecoder& pictureDecoder();

    // Drops cached resources that nothing else holds.
    static void UnloadUnused();
    static void ClearCache();
    // The file that a resource path names, if one exists.
    static std::optional<std::string> ResolveFile(const std::string& path,
                                                  std::initializer_list<const char*> extensions);
    // The next file of that path in the search order after the file `after`.
    static std::optional<std::string> ResolveFileAfter(
        const std::string& path, const std::string& after,
        std::initializer_list<const char*> extensions);
    static std::optional<std::string> ReadFile(const std::string& file);

    // Used while loading (cycle detection).
    static TemplatePtr LoadTemplateNested(const std::string& path,
                                          const std::vector<std::string>& loading,
                                          std::string* error);
};

}  // namespace host
