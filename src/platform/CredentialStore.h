#pragma once
// Keeps one small secret record (a login name and its password) under a key.
//
// Backends:
//  - the desktop Secret Service (libsecret), when the session bus has one; looked for with a
//    short time-out so that sessions without one (CI, servers) do not wait;
//  - otherwise a file "<key>.secret" in the data folder, encrypted with libsodium's secretbox
//    (XSalsa20-Poly1305, a fresh random nonce on every write). Its 32-byte key lives in the
//    separate file "<key>.key", readable by the user only (0600); a key file that others can
//    read, or that belongs to someone else, is never used.
// A record that is missing, corrupt, truncated, oversized or not ours loads as absent. The
// password is never logged and never written in the clear.
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

struct Credential {
    std::string login;
    std::string password;
};

enum class CredentialBackend { Automatic, SecretService, File };

class CredentialStore {
  public:
    struct Options {
        // Folder of the file backend; empty means DataFolder::Path().
        std::filesystem::path folder;
        // Automatic: the Secret Service when there is one, else the file.
        CredentialBackend backend = CredentialBackend::Automatic;
        // Time allowed for finding a Secret Service on the session bus.
        double probeSeconds = 0.5;
        // Time allowed for one Secret Service call (it may wait for an unlock prompt).
        double callSeconds = 10.0;
    };

    // Largest record file accepted; larger files load as absent.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr std::size_t kKeyBytes = 32;

    // `key` names the record: 1 to 64 characters of [A-Za-z0-9._-], not starting with '.'.
    // With another key every operation fails.
    explicit CredentialStore(std::string key, Options options);
    explicit CredentialStore(std::string key);

    // Replaces the stored record. Returns false (with a reason in *error) when nothing could
    // be stored.
    bool Save(const Credential& credential, std::string* error = nullptr);
    std::optional<Credential> Load();
    // Removes the record (and the file backend's key). True when nothing is left.
    bool Clear();

    // The backend in use: SecretService or File (never Automatic).
    CredentialBackend Backend();
    std::filesystem::path SecretFile() const;
    std::filesystem::path KeyFile() const;

    // Whether the session bus named by DBUS_SESSION_BUS_ADDRESS has (or can start) a Secret
    // Service; answers within about `timeoutSeconds`.
    static bool SecretServiceAvailable(double timeoutSeconds);
    static bool ValidKey(const std::string& key);

  private:
    std::filesystem::path Folder() const;

    std::string key_;
    Options options_;
    std::optional<CredentialBackend> resolved_;
};

}  // namespace platform
