/*
 * Works out where the program's data goes and makes that folder on first use. Path() takes the
 * folder given to Set(), or else the one the environment leads to, and hands it to Create() when
 * it differs from the last one handled. Join() checks a name before putting it under that path.
 * The override and the last folder are shared by the whole process behind one mutex.
 */
#include "platform/DataFolder.h"

#include "platform/Log.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {
namespace fs = std::filesystem;

namespace {

struct FolderState {
    std::mutex mutex;
    fs::path override;
    fs::path created;  // the folder already made (or found) by Path()
};

FolderState& State() {
    static FolderState state;
    return state;
}

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

fs::path DataFolder::DefaultPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        fs::path base(xdg);
        if (base.is_absolute()) return base / "vintorelk";
    }
    fs::path home = HomeFolder();
    if (home.empty()) home = fs::temp_directory_path();
    return home / ".local" / "share" / "vintorelk";
}

fs::path DataFolder::Path() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    fs::path folder = s.override.empty() ? DefaultPath() : s.override;
    // A failed attempt is remembered too, so the same folder is neither retried nor logged again
    // until Set() leads to another one.
    if (s.created != folder) {
        if (std::string error = Create(folder); !error.empty()) {
            Log::Warning("data folder " + folder.string() + ": " + error);
        }
        s.created = folder;
    }
    return folder;
}

void DataFolder::Set(const fs::path& folder) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.override = folder;
}

std::string DataFolder::CheckName(std::string_view name) {
    if (name.empty()) return "empty file name";
    if (name == "." || name == "..") return "file name \".\" or \"..\" names a folder";
    for (char c : name) {
        if (c == '/' || c == '\\') return "file name contains a path separator";
        if (c == '\0') return "file name contains a NUL character";
    }
    return {};
}

FolderPath DataFolder::JoinIn(const fs::path& folder, std::string_view name) {
    if (std::string error = CheckName(name); !error.empty()) return {std::nullopt, error};
    return {folder / fs::path(std::string(name)), {}};
}

FolderPath DataFolder::Join(std::string_view name) {
    // Checked before Path() is called, so a refused name does not create the folder.
    if (std::string error = CheckName(name); !error.empty()) return {std::nullopt, error};
    return JoinIn(Path(), name);
}

std::string DataFolder::Create(const fs::path& folder) {
    if (folder.empty()) return "no folder";
    // Walk down from the first missing ancestor so that every folder made here gets 0700.
    std::vector<fs::path> missing;
    std::error_code ec;
    // With only /home/u present, /home/u/.local/share/vintorelk collects vintorelk, share and
    // .local, and the reverse loop below makes .local first. A relative path ends at its empty
    // parent, a root at the parent equal to itself.
    for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
        if (fs::exists(p, ec)) break;
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is accepted because another process may have made the folder since the check; if
        // a plain file is there instead, the directory test below reports it.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            return "cannot create " + it->string() + ": " + std::strerror(errno);
        }
    }
    if (!fs::is_directory(folder, ec)) return folder.string() + " is not a folder";
    return {};
}

}  // namespace platform
