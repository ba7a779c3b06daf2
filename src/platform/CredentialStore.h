#pragma once
// Keeps one small secret record (a login name and its password) in the desktop Secret Service
// (libsecret), the platform's key store: the record is encrypted with the user's login keyring
// and unlocked with their desktop login. Nothing of it is ever written to a file; where the
// session bus has no Secret Service, Save fails (saying why) and Load finds nothing.
//
// A record is found by two attributes: "key" (what it is, e.g. "playerInfo") and "folder", the
// data folder it belongs to, so that two profiles (two data folders) never see each other's
// record.
//
// Every operation may talk to the Secret Service over D-Bus and take up to `callSeconds` (the
// keyring may ask to be unlocked): call them off the main thread. They may be called from any
// thread, also at the same time.
//
// Earlier versions kept the record in "<key>.secret" in the data folder, encrypted with a key
// kept in "<key>.key" beside it, which anyone who can copy the folder can read;
// RemoveLegacyFiles deletes both. The password is never logged.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Credential {
    std::string login;
    std::string password;
};

class CredentialStore {
  public:
    struct Options {
        // The data folder the record belongs to (its "folder" attribute); empty means
        // DataFolder::Path().
        std::filesystem::path folder;
        // Time allowed for finding a Secret Service on the session bus.
        double probeSeconds = 0.5;
        // Time allowed for one Secret Service call (it may wait for an unlock prompt).
        double callSeconds = 10.0;
    };

    // Largest record accepted (login and password together); larger ones are refused.
    static constexpr std::size_t kMaxRecordBytes = 64 * 1024;

    // `key` names the record: 1 to 64 characters of [A-Za-z0-9._-], not starting with '.'.
    // With another key every operation fails.
    explicit CredentialStore(std::string key, Options options);
    explicit CredentialStore(std::string key);

    // Whether a Secret Service answers on the session bus (DBUS_SESSION_BUS_ADDRESS). Looked for
    // once per bus address and process, within `probeSeconds`.
    bool Available() const;
    // Replaces the stored record. False (with the reason in *error) when it could not be stored.
    bool Save(const Credential& credential, std::string* error = nullptr) const;
    // The record of this key and folder. Nothing when there is none, when there is no Secret
    // Service, or when the stored one does not read; *error then says why (empty when there is
    // simply none).
    std::optional<Credential> Load(std::string* error = nullptr) const;
    // Removes the record. True when none is left (also when there was none); false when that
    // cannot be known (no Secret Service answers).
    bool Clear(std::string* error = nullptr) const;

    // The "folder" attribute: the data folder as an absolute, normalised path.
    std::string FolderAttribute() const;

    // The files an earlier version kept the record in: "<key>.secret" and "<key>.key" in
    // `folder`.
    static std::vector<std::filesystem::path> LegacyFiles(const std::filesystem::path& folder,
                                                          const std::string& key);
    // Deletes those files. True when none is left.
    static bool RemoveLegacyFiles(const std::filesystem::path& folder, const std::string& key);

    // Whether the session bus named by DBUS_SESSION_BUS_ADDRESS has (or can start) a Secret
    // Service; answers within about `timeoutSeconds`. Not cached.
    static bool SecretServiceAvailable(double timeoutSeconds);
    static bool ValidKey(const std::string& key);

  private:
    std::filesystem::path Folder() const;

    std::string key_;
    Options options_;
};

}  // namespace platform
