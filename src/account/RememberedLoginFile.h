#pragma once
// The old remembered-login file "playerInfo.dat" in the data folder: read only (a .NET binary
// serialisation stream holding the login name and the password), and deleted once the login
// has been remembered in the protected form.
#include <filesystem>
#include <optional>
#include <string>

struct OldRememberedLogin {
    std::string name;
    std::string password;
};

class RememberedLoginFile {
  public:
    static constexpr const char* kFileName = "playerInfo.dat";

    // The file in `folder`; an empty folder means the data folder.
    explicit RememberedLoginFile(std::filesystem::path folder = {});

    std::filesystem::path Path() const;
    bool Exists() const;
    // The name and password the file holds; nullopt when it is missing or cannot be read
    // (too large, truncated, corrupt, or another kind of file).
    std::optional<OldRememberedLogin> Read() const;
    // Deletes the file. True when it is gone (also when there was none).
    bool Delete() const;

  private:
    std::filesystem::path folder_;
};
