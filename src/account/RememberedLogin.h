#pragma once
// The remembered login: the name and password of the last successful login, filled into the
// login form the next time it is created.
//
// Written in the protected form only: a record of platform::CredentialStore under the key
// "playerInfo" (the desktop Secret Service, or an encrypted file in the data folder whose key
// is kept in a separate file readable by the user only). The old clear-text file
// "playerInfo.dat" of earlier versions is read when there is no protected record, and deleted
// whenever the login is written again. A record or file that cannot be read is absent.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/CredentialStore.h"

namespace account {

struct RememberedCredentials {
    std::string name;
    std::string password;
};

class RememberedLogin {
  public:
    static constexpr const char* kCredentialKey = "playerInfo";

    struct Settings {
        // Folder of the old file and of the credential store's file backend; empty: the
        // data folder.
        std::filesystem::path folder;
        platform::CredentialBackend backend = platform::CredentialBackend::Automatic;
    };
    // Process-wide settings (tests point them at a temporary folder).
    static Settings& settings();

    // The protected record, else the old file; nothing when neither can be read.
    static std::optional<RememberedCredentials> Read();
    // Stores the protected record, replacing any earlier one, and deletes the old file. False
    // when the record could not be stored (the old file is deleted all the same: it holds the
    // password in the clear).
    static bool Write(const std::string& name, const std::string& password);

    static std::filesystem::path OldFilePath();

  private:
    static platform::CredentialStore Store();
};

}  // namespace account
