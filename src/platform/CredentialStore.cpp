#include "platform/CredentialStore.h"

#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/OneShotTimer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'V', 'K', 'C', 'R', 'E', 'D', '1', '\0'};
constexpr std::uint8_t kRecordVersion = 1;
constexpr std::size_t kHeaderBytes = sizeof(kMagic) + crypto_secretbox_NONCEBYTES;

// ---- the record: version, key name, login, password ------------------------------------

// Bytes that hold a secret; wiped when they go away.
struct SecretBytes {
    std::vector<std::uint8_t> bytes;
    SecretBytes() = default;
    explicit SecretBytes(std::size_t n) : bytes(n) {}
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() {
        if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
    }
};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void EncodeRecord(const std::string& key, const Credential& c, SecretBytes& out) {
    auto& b = out.bytes;
    b.reserve(1 + 1 + key.size() + 8 + c.login.size() + c.password.size());
    b.push_back(kRecordVersion);
    b.push_back(static_cast<std::uint8_t>(key.size()));
    b.insert(b.end(), key.begin(), key.end());
    PutU32(b, static_cast<std::uint32_t>(c.login.size()));
    b.insert(b.end(), c.login.begin(), c.login.end());
    PutU32(b, static_cast<std::uint32_t>(c.password.size()));
    b.insert(b.end(), c.password.begin(), c.password.end());
}

std::optional<Credential> DecodeRecord(const std::string& key, const std::uint8_t* p,
                                       std::size_t n) {
    std::size_t pos = 0;
    auto take = [&](std::size_t count) -> const std::uint8_t* {
        if (count > n - pos) return nullptr;
        const std::uint8_t* at = p + pos;
        pos += count;
        return at;
    };
    auto takeU32 = [&](std::uint32_t& v) {
        const std::uint8_t* at = take(4);
        if (!at) return false;
        v = at[0] | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) |
            (std::uint32_t(at[3]) << 24);
        return true;
    };
    const std::uint8_t* version = take(1);
    const std::uint8_t* keyLength = take(1);
    if (!version || *version != kRecordVersion || !keyLength) return std::nullopt;
    const std::uint8_t* keyName = take(*keyLength);
    if (!keyName || std::string(reinterpret_cast<const char*>(keyName), *keyLength) != key) {
        return std::nullopt;  // a record stored under another key
    }
    Credential c;
    std::uint32_t length = 0;
    const std::uint8_t* text = nullptr;
    if (!takeU32(length) || !(text = take(length))) return std::nullopt;
    c.login.assign(reinterpret_cast<const char*>(text), length);
    if (!takeU32(length) || !(text = take(length))) return std::nullopt;
    c.password.assign(reinterpret_cast<const char*>(text), length);
    if (pos != n) return std::nullopt;
    return c;
}

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// ---- files -------------------------------------------------------------------------------

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Reads a regular file of at most `cap` bytes (not following a symbolic link).
std::optional<std::vector<std::uint8_t>> ReadSmallFile(const fs::path& path, std::size_t cap,
                                                       struct stat* info = nullptr) {
    Fd f(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (f.fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > cap) return std::nullopt;
    if (info) *info = st;
    std::vector<std::uint8_t> bytes(cap + 1);
    std::size_t have = 0;
    for (;;) {
        const ssize_t r = ::read(f.fd, bytes.data() + have, bytes.size() - have);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return std::nullopt;
        if (r == 0) break;
        have += static_cast<std::size_t>(r);
        if (have > cap) return std::nullopt;  // grew while being read
    }
    bytes.resize(have);
    return bytes;
}

// Writes `bytes` to `path` through a temporary file in the same folder and a rename, so that
// a reader sees the old file or the new one, never a part. The file gets mode 0600.
bool WriteAtomically(const fs::path& path, const std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    std::string pattern = path.string() + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // created 0600, O_EXCL
    if (fd < 0) {
        error = std::string("cannot create a temporary file: ") + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!ok) error = std::string("cannot write: ") + std::strerror(errno);
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(name.data(), path.c_str()) != 0) {
        error = std::string("cannot rename: ") + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(name.data());
        return false;
    }
    Fd dir(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) ::fsync(dir.fd);
    return true;
}

enum class KeyState { Ok, Missing, Refused };

// Loads the 32-byte key. A key file that is not a plain file of 32 bytes owned by the user
// with no group or world permissions is refused.
KeyState LoadKey(const fs::path& path, SecretBytes& key) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? KeyState::Missing : KeyState::Refused;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 ||
        st.st_size != static_cast<off_t>(CredentialStore::kKeyBytes)) {
        return KeyState::Refused;
    }
    auto bytes = ReadSmallFile(path, CredentialStore::kKeyBytes, &st);
    // Check again on what was opened: the file may have been replaced in between.
    if (!bytes || bytes->size() != CredentialStore::kKeyBytes || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        if (bytes) sodium_memzero(bytes->data(), bytes->size());
        return KeyState::Refused;
    }
    key.bytes = std::move(*bytes);
    return KeyState::Ok;
}

// Creates a new random key file exclusively: written to a private temporary file, then linked
// to its name, which fails if someone else made the key in the meantime.
bool CreateKey(const fs::path& path, std::string& error) {
    SecretBytes key(CredentialStore::kKeyBytes);
    randombytes_buf(key.bytes.data(), key.bytes.size());
    std::string pattern = path.string() + ".new-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot create the key file: ") + std::strerror(errno);
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, key.bytes.data(), key.bytes.size()) &&
              ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::link(name.data(), path.c_str()) != 0) {
        ok = errno == EEXIST;  // another writer made one first: use that one
        if (!ok) error = std::string("cannot create the key file: ") + std::strerror(errno);
    }
    ::unlink(name.data());
    return ok;
}

// ---- Secret Service -------------------------------------------------------------------------

// libsecret (with GLib and GIO under it) is loaded when the Secret Service is first needed, not
// at program start: the program does not pay for loading them on every start, and a system
// without them falls back to the file.
#define VINTORELK_SECRET_FUNCTIONS(X)         \
    X(g_cancellable_new)                      \
    X(g_cancellable_cancel)                   \
    X(g_clear_error)                          \
    X(g_dbus_connection_call_sync)            \
    X(g_dbus_connection_close_sync)           \
    X(g_dbus_connection_new_for_address_sync) \
    X(g_object_unref)                         \
    X(g_variant_get)                          \
    X(g_variant_is_of_type)                   \
    X(g_variant_iter_free)                    \
    X(g_variant_iter_loop)                    \
    X(g_variant_new)                          \
    X(g_variant_unref)                        \
    X(g_variant_type_checked_)                \
    X(secret_password_clear_sync)             \
    X(secret_password_free)                   \
    X(secret_password_lookup_sync)            \
    X(secret_password_store_sync)

struct SecretLibrary {
    bool loaded = false;
#define VINTORELK_SECRET_MEMBER(name) decltype(&::name) name##_ = nullptr;
    VINTORELK_SECRET_FUNCTIONS(VINTORELK_SECRET_MEMBER)
#undef VINTORELK_SECRET_MEMBER
};

// The library's functions; `loaded` is false when libsecret or one of them is missing.
const SecretLibrary& Secret() {
    static const SecretLibrary library = [] {
        SecretLibrary l;
        // Never closed: GLib does not support being unloaded.
        void* handle = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            Log::Warning(std::string("credential store: libsecret not loaded: ") +
                         (why ? why : "unknown error"));
            return l;
        }
        bool all = true;
#define VINTORELK_SECRET_RESOLVE(name)                                       \
    l.name##_ = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
    all = all && l.name##_ != nullptr;
        VINTORELK_SECRET_FUNCTIONS(VINTORELK_SECRET_RESOLVE)
#undef VINTORELK_SECRET_RESOLVE
        if (!all) Log::Warning("credential store: libsecret lacks functions this program uses");
        l.loaded = all;
        return l;
    }();
    return library;
}

const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.vintorelk.Credential",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

using CancellablePtr = std::shared_ptr<GCancellable>;

// A cancellable that cancels itself after `seconds`, so that no D-Bus call can hang.
class Deadline {
  public:
    explicit Deadline(double seconds)
        : cancellable_(Secret().g_cancellable_new_(),
                       [](GCancellable* c) { Secret().g_object_unref_(c); }) {
        CancellablePtr c = cancellable_;
        timer_ = TimerService::Default().Schedule(seconds,
                                                  [c] { Secret().g_cancellable_cancel_(c.get()); });
    }
    ~Deadline() { TimerService::Default().CancelAndWait(timer_); }
    GCancellable* get() const { return cancellable_.get(); }

  private:
    CancellablePtr cancellable_;
    TimerId timer_ = kNoTimer;
};

std::string TakeError(GError*& error) {
    std::string text = error && error->message ? error->message : "unknown error";
    Secret().g_clear_error_(&error);
    return text;
}

bool ServiceOnBus(GDBusConnection* bus, const char* method, double seconds) {
    GError* error = nullptr;
    const int timeoutMs = static_cast<int>(seconds * 1000) + 1;
    GVariant* reply = Secret().g_dbus_connection_call_sync_(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        std::strcmp(method, "NameHasOwner") == 0
            ? Secret().g_variant_new_("(s)", "org.freedesktop.secrets")
            : nullptr,
        nullptr, G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error);
    if (!reply) {
        Secret().g_clear_error_(&error);
        return false;
    }
    bool found = false;
    if (Secret().g_variant_is_of_type_(reply, Secret().g_variant_type_checked__("(b)"))) {
        gboolean owned = FALSE;
        Secret().g_variant_get_(reply, "(b)", &owned);
        found = owned;
    } else if (Secret().g_variant_is_of_type_(reply, Secret().g_variant_type_checked__("(as)"))) {
        GVariantIter* names = nullptr;
        const gchar* name = nullptr;
        Secret().g_variant_get_(reply, "(as)", &names);
        while (Secret().g_variant_iter_loop_(names, "&s", &name)) {
            if (std::strcmp(name, "org.freedesktop.secrets") == 0) found = true;
        }
        Secret().g_variant_iter_free_(names);
    }
    Secret().g_variant_unref_(reply);
    return found;
}

std::string EncodeForService(const std::string& key, const Credential& c) {
    SecretBytes record;
    EncodeRecord(key, c, record);
    const std::size_t length =
        sodium_base64_encoded_len(record.bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string text(length, '\0');
    sodium_bin2base64(text.data(), text.size(), record.bytes.data(), record.bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::optional<Credential> DecodeFromService(const std::string& key, const char* text) {
    const std::size_t length = std::strlen(text);
    if (length > CredentialStore::kMaxFileBytes * 2) return std::nullopt;
    SecretBytes record(length);
    std::size_t decoded = 0;
    if (sodium_base642bin(record.bytes.data(), record.bytes.size(), text, length, nullptr, &decoded,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    return DecodeRecord(key, record.bytes.data(), decoded);
}

bool ServiceStore(const std::string& key, const Credential& c, double seconds,
                  std::string& message) {
    if (!Secret().loaded) {
        message = "libsecret is not available";
        return false;
    }
    std::string text = EncodeForService(key, c);
    Deadline deadline(seconds);
    GError* error = nullptr;
    const std::string label = "vintorelk " + key;
    const gboolean ok = Secret().secret_password_store_sync_(
        Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(), deadline.get(), &error,
        "key", key.c_str(), nullptr);
    sodium_memzero(text.data(), text.size());
    if (!ok) message = TakeError(error);
    return ok;
}

std::optional<Credential> ServiceLookup(const std::string& key, double seconds) {
    if (!Secret().loaded) return std::nullopt;
    Deadline deadline(seconds);
    GError* error = nullptr;
    gchar* text = Secret().secret_password_lookup_sync_(Schema(), deadline.get(), &error, "key",
                                                        key.c_str(), nullptr);
    if (!text) {
        if (error) Log::Warning("credential store: secret service lookup: " + TakeError(error));
        return std::nullopt;
    }
    auto credential = DecodeFromService(key, text);
    Secret().secret_password_free_(text);  // wipes the text
    return credential;
}

bool ServiceClear(const std::string& key, double seconds) {
    if (!Secret().loaded) return false;
    Deadline deadline(seconds);
    GError* error = nullptr;
    Secret().secret_password_clear_sync_(Schema(), deadline.get(), &error, "key", key.c_str(),
                                         nullptr);
    if (error) {
        Log::Warning("credential store: secret service clear: " + TakeError(error));
        return false;
    }
    return true;
}

}  // namespace

// ---- CredentialStore -------------------------------------------------------------------------

CredentialStore::CredentialStore(std::string key, Options options)
    : key_(std::move(key)), options_(std::move(options)) {
    if (!ValidKey(key_)) Log::Error("credential store: unusable key name");
}

CredentialStore::CredentialStore(std::string key) : CredentialStore(std::move(key), Options{}) {}

bool CredentialStore::ValidKey(const std::string& key) {
    if (key.empty() || key.size() > 64 || key[0] == '.') return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

fs::path CredentialStore::Folder() const {
    return options_.folder.empty() ? DataFolder::Path() : options_.folder;
}

fs::path CredentialStore::SecretFile() const {
    return Folder() / (key_ + ".secret");
}
fs::path CredentialStore::KeyFile() const {
    return Folder() / (key_ + ".key");
}

bool CredentialStore::SecretServiceAvailable(double timeoutSeconds) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address || !Secret().loaded) return false;
    Deadline deadline(timeoutSeconds);
    GError* error = nullptr;
    GDBusConnection* bus = Secret().g_dbus_connection_new_for_address_sync_(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, deadline.get(), &error);
    if (!bus) {
        Secret().g_clear_error_(&error);
        return false;
    }
    const bool found = ServiceOnBus(bus, "NameHasOwner", timeoutSeconds) ||
                       ServiceOnBus(bus, "ListActivatableNames", timeoutSeconds);
    Secret().g_dbus_connection_close_sync_(bus, nullptr, nullptr);
    Secret().g_object_unref_(bus);
    return found;
}

CredentialBackend CredentialStore::Backend() {
    if (!resolved_) {
        if (options_.backend != CredentialBackend::Automatic) {
            resolved_ = options_.backend;
        } else {
            // Looked for once per process: the session bus does not change under a running
            // program, and the look-up costs a round trip.
            static std::mutex mutex;
            static std::optional<bool> available;
            std::lock_guard lock(mutex);
            if (!available) available = SecretServiceAvailable(options_.probeSeconds);
            resolved_ = *available ? CredentialBackend::SecretService : CredentialBackend::File;
        }
    }
    return *resolved_;
}

bool CredentialStore::Save(const Credential& credential, std::string* error) {
    std::string reason;
    auto fail = [&](std::string text) {
        Log::Warning("credential store: " + text);
        if (error) *error = std::move(text);
        return false;
    };
    if (!ValidKey(key_)) return fail("unusable key name");
    if (!SodiumReady()) return fail("libsodium could not start");
    if (credential.login.size() + credential.password.size() + key_.size() + 64 > kMaxFileBytes) {
        return fail("record too large");
    }

    if (Backend() == CredentialBackend::SecretService) {
        if (ServiceStore(key_, credential, options_.callSeconds, reason)) {
            // The file backend may hold an older record from a session without the service.
            std::error_code ec;
            fs::remove(SecretFile(), ec);
            return true;
        }
        if (options_.backend == CredentialBackend::SecretService) {
            return fail("secret service: " + reason);
        }
        Log::Warning("credential store: secret service: " + reason + "; using the file");
    }

    const fs::path folder = Folder();
    if (std::string made = DataFolder::Create(folder); !made.empty()) return fail(made);

    SecretBytes key;
    KeyState state = LoadKey(KeyFile(), key);
    if (state == KeyState::Refused) {
        // Others could read it (or it is not a plain file of ours): make a new one.
        Log::Warning("credential store: key file " + KeyFile().string() +
                     " is not private; replacing it");
        std::error_code ec;
        fs::remove(KeyFile(), ec);
        state = KeyState::Missing;
    }
    if (state == KeyState::Missing) {
        if (!CreateKey(KeyFile(), reason)) return fail(reason);
        if (LoadKey(KeyFile(), key) != KeyState::Ok) return fail("key file unusable");
    }

    SecretBytes plain;
    EncodeRecord(key_, credential, plain);
    std::vector<std::uint8_t> file(kHeaderBytes + crypto_secretbox_MACBYTES + plain.bytes.size());
    std::memcpy(file.data(), kMagic, sizeof(kMagic));
    std::uint8_t* nonce = file.data() + sizeof(kMagic);
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(file.data() + kHeaderBytes, plain.bytes.data(), plain.bytes.size(), nonce,
                          key.bytes.data());
    if (!WriteAtomically(SecretFile(), file, reason)) return fail(reason);
    return true;
}

std::optional<Credential> CredentialStore::Load() {
    if (!ValidKey(key_) || !SodiumReady()) return std::nullopt;
    if (Backend() == CredentialBackend::SecretService) {
        if (auto found = ServiceLookup(key_, options_.callSeconds)) return found;
        if (options_.backend == CredentialBackend::SecretService) return std::nullopt;
    }

    auto file = ReadSmallFile(SecretFile(), kMaxFileBytes);
    if (!file) return std::nullopt;
    if (file->size() < kHeaderBytes + crypto_secretbox_MACBYTES ||
        std::memcmp(file->data(), kMagic, sizeof(kMagic)) != 0) {
        return std::nullopt;
    }
    SecretBytes key;
    const KeyState state = LoadKey(KeyFile(), key);
    if (state == KeyState::Refused) {
        Log::Warning("credential store: key file " + KeyFile().string() +
                     " is not private; ignoring the stored record");
    }
    if (state != KeyState::Ok) return std::nullopt;

    const std::size_t boxBytes = file->size() - kHeaderBytes;
    SecretBytes plain(boxBytes - crypto_secretbox_MACBYTES);
    if (crypto_secretbox_open_easy(plain.bytes.data(), file->data() + kHeaderBytes, boxBytes,
                                   file->data() + sizeof(kMagic), key.bytes.data()) != 0) {
        return std::nullopt;  // corrupt, or written with another key
    }
    return DecodeRecord(key_, plain.bytes.data(), plain.bytes.size());
}

bool CredentialStore::Clear() {
    if (!ValidKey(key_)) return false;
    bool ok = true;
    if (Backend() == CredentialBackend::SecretService) {
        ok = ServiceClear(key_, options_.callSeconds);
    }
    std::error_code ec;
    fs::remove(SecretFile(), ec);
    if (ec) ok = false;
    fs::remove(KeyFile(), ec);
    if (ec) ok = false;
    return ok;
}

}  // namespace platform
