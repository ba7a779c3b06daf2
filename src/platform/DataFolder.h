#pragma once
// The program's writable data folder: "$XDG_DATA_HOME/vintorelk", or
// "~/.local/share/vintorelk" when XDG_DATA_HOME is unset, empty or relative. The command line
// (--data-dir) may set another folder. The folder is created, readable by the user only, the
// first time it is asked for. Files inside it are named through Join, which refuses any name
// that could lead outside the folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A path inside the data folder, or the reason why there is none.
struct FolderPath {
    std::optional<std::filesystem::path> path;
    std::string error;

    explicit operator bool() const { return path.has_value(); }
    const std::filesystem::path& operator*() const { return *path; }
    const std::filesystem::path* operator->() const { return &*path; }
};

class DataFolder {
  public:
    // The folder named by the environment (does not create it).
    static std::filesystem::path DefaultPath();

    // The current folder (the override or the default), created with mode 0700 if missing.
    // Creation failures are logged once; the path is returned anyway.
    static std::filesystem::path Path();
    // Overrides the folder (--data-dir). An empty path goes back to the default.
    static void Set(const std::filesystem::path& folder);

    // "<folder>/<name>" for a plain file name; refused (with a reason) for an empty name, ".",
    // "..", or a name holding '/', '\\' or NUL.
    static FolderPath Join(std::string_view name);
    static FolderPath JoinIn(const std::filesystem::path& folder, std::string_view name);
    // Empty when `name` is a plain file name, else why it is refused.
    static std::string CheckName(std::string_view name);

    // Creates `folder` (and missing parents) with mode 0700 for the folders it creates.
    // Returns an empty string on success (also when it already exists), else the reason.
    static std::string Create(const std::filesystem::path& folder);
};

}  // namespace platform
