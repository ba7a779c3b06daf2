#pragma once
// The remembered login name: the file "playerInfo.name" in the data folder, holding the name
// of the last successful login as plain UTF-8 (a login name is not a secret) and nothing else:
// never a password. Written through a temporary file and a rename, readable by the user only.
#include <filesystem>
#include <optional>
#include <string>

namespace account {

class RememberedNameFile {
  public:
    static constexpr const char* kFileName = "playerInfo.name";
    // Longest name kept, in bytes; a longer one is not written, a larger file not read.
    static constexpr std::size_t kMaxBytes = 1024;

    explicit RememberedNameFile(std::filesystem::path folder);

    std::filesystem::path Path() const;
    // The name; nothing when the file is missing, empty, too large, not a plain file, or holds
    // a NUL byte or bytes that are not UTF-8.
    std::optional<std::string> Read() const;
    // Replaces the file. False (with the reason in *error) when the name is empty, too long or
    // not UTF-8, or the file cannot be written.
    bool Write(const std::string& name, std::string* error = nullptr) const;
    // True when the file is gone (also when there was none).
    bool Delete() const;

  private:
    std::filesystem::path folder_;
};

}  // namespace account
