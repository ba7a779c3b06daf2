#pragma once
// Describes a loadable template: whether it is a built-in resource, its file name and folder.
#include <string>

class PrefabInfo {
  public:
    PrefabInfo(std::string path, std::string name, bool inside)
        : inside(inside), name(std::move(name)), path(std::move(path)) {}
    bool Inside() const { return inside; }
    const std::string& Name() const { return name; }
    const std::string& Path() const { return path; }
    // The resource path of the template: folder and name joined with "/".
    std::string ResourcePath() const { return path.empty() ? name : path + "/" + name; }

  private:
    bool inside;
    std::string name;
    std::string path;
};
