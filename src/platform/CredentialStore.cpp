/*
 * Keeps a login and password per key and data folder in the desktop's Secret Service. Save, Load
 * and Clear first check the key name and a remembered probe of the session bus, then hand over to
 * a Service function that makes the libsecret call under a time limit. The credential travels as a
 * versioned binary record, turned into base64 because libsecret stores text. Library functions are
 * reached through the pointers in Secret(), which may be called only once its loaded flag has been
 * seen true.
 */
#include "platform/CredentialStore.h"

#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/OneShotTimer.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace platform {
namespace fs = std::filesystem;

namespace {

// DecodeRecord refuses any other value, so a change of layout needs a new number here to keep old
// records from being misread.
constexpr std::uint8_t kRecordVersion = 1;

// ---- the record: version, key name, login, password ------------------------------------

// Bytes that hold a secret; wiped when they go away.
struct SecretBytes {
    // Only the buffer held at the end is wiped. Growing the vector while it holds a secret would
    // free an unwiped copy, so the size has to be reserved or given up front.
    std::vector<std::uint8_t> bytes;
    SecretBytes() = default;
    explicit SecretBytes(std::size_t n) : bytes(n) {}
    // Copying is ruled out so that the secret does not spread to a second buffer.
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() {
        if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
    }
};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Lowest byte first, whatever the machine's byte order: 258 is written as 2, 1, 0, 0. takeU32
    // in DecodeRecord reads the same order.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void EncodeRecord(const std::string& key, const Credential& c, SecretBytes& out) {
    auto& b = out.bytes;
    // The exact final size: version, key length, key, two four-byte lengths and the two texts. Key
    // "ab", login "me" and password "pw" need 1 + 1 + 2 + 8 + 2 + 2 = 16 bytes, and no insert has
    // to reallocate.
    b.reserve(1 + 1 + key.size() + 8 + c.login.size() + c.password.size());
    b.push_back(kRecordVersion);
    // One byte is enough because Save lets through only keys accepted by ValidKey, at most 64
    // characters long.
    b.push_back(static_cast<std::uint8_t>(key.size()));
    b.insert(b.end(), key.begin(), key.end());
    PutU32(b, static_cast<std::uint32_t>(c.login.size()));
    b.insert(b.end(), c.login.begin(), c.login.end());
    PutU32(b, static_cast<std::uint32_t>(c.password.size()));
    b.insert(b.end(), c.password.begin(), c.password.end());
}

// Reads the fields in the order EncodeRecord writes them and gives nothing back unless the whole
// input fits. A login already read is dropped if the password turns out to be cut short.
std::optional<Credential> DecodeRecord(const std::string& key, const std::uint8_t* p,
                                       std::size_t n) {
    std::size_t pos = 0;
    auto take = [&](std::size_t count) -> const std::uint8_t* {
        // Since pos never passes n, the subtraction cannot wrap, whereas pos + count could
        // overflow for a huge stored length.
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
    // The null tests come before the reads through the pointers, so empty or one-byte input ends
    // here.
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
    // Bytes left over after the password make the record invalid too.
    if (pos != n) return std::nullopt;
    return c;
}

bool SodiumReady() {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure. The static keeps the first answer for the life of the process.
    static const bool ready = sodium_init() >= 0;
    return ready;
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

// One pointer for each name in the list above, typed from the library's own headers. A function
// added to that list gets its member and its lookup together; the member's name is the function's
// with an underscore appended.
struct SecretLibrary {
    bool loaded = false;
#define VINTORELK_SECRET_MEMBER(name) decltype(&::name) name##_ = nullptr;
    VINTORELK_SECRET_FUNCTIONS(VINTORELK_SECRET_MEMBER)
#undef VINTORELK_SECRET_MEMBER
};

// The library's functions; `loaded` is false when libsecret or one of them is missing.
const SecretLibrary& Secret() {
    // Runs once, even with several threads arriving together. A failed load is remembered as well
    // and is not tried again in this process.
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
        // A single missing function marks the whole library unusable, so callers test one flag and
        // not every pointer.
        l.loaded = all;
        return l;
    }();
    return library;
}

// Describes the two attributes that identify a record; the entry with a null name ends the list.
// With SECRET_SCHEMA_NONE the schema's name takes part in matching, so renaming it would hide
// records already stored.
const SecretSchema* Schema() {
    static const SecretSchema schema = {"org.vintorelk.Credential",
                                        SECRET_SCHEMA_NONE,
                                        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"folder", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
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
    // Needs the library loaded, as the cancellable is both created and released through its
    // pointers.
    explicit Deadline(double seconds)
        : cancellable_(Secret().g_cancellable_new_(),
                       [](GCancellable* c) { Secret().g_object_unref_(c); }) {
        // The timer's callback holds its own reference, so the cancellable stays alive for as long
        // as the callback may use it.
        CancellablePtr c = cancellable_;
        timer_ = TimerService::Default().Schedule(seconds,
                                                  [c] { Secret().g_cancellable_cancel_(c.get()); });
    }
    // Runs before the members are released, so the timer is dealt with while cancellable_ still
    // exists.
    ~Deadline() { TimerService::Default().CancelAndWait(timer_); }
    GCancellable* get() const { return cancellable_.get(); }

  private:
    CancellablePtr cancellable_;
    TimerId timer_ = kNoTimer;
};

std::string TakeError(GError*& error) {
    // The text is copied before the error that owns it is freed. A null error gives "unknown
    // error", and the caller's pointer is null afterwards.
    std::string text = error && error->message ? error->message : "unknown error";
    Secret().g_clear_error_(&error);
    return text;
}

// Asks the bus daemon one question about the Secret Service and accepts either reply shape: a
// boolean from NameHasOwner, or a list of names to search from ListActivatableNames. A failed call
// or another reply type counts as not found.
bool ServiceOnBus(GDBusConnection* bus, const char* method, double seconds) {
    GError* error = nullptr;
    // The extra millisecond keeps a tiny limit from being cut to zero: 0.0005 seconds becomes 1,
    // and 2 seconds become 2001.
    const int timeoutMs = static_cast<int>(seconds * 1000) + 1;
    // The argument variant starts with a floating reference that the call takes over, so only the
    // reply has to be released here.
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
    // The type strings go through the loaded pointer, where the G_VARIANT_TYPE macro would call
    // the library function directly.
    if (Secret().g_variant_is_of_type_(reply, Secret().g_variant_type_checked__("(b)"))) {
        gboolean owned = FALSE;
        Secret().g_variant_get_(reply, "(b)", &owned);
        found = owned;
    } else if (Secret().g_variant_is_of_type_(reply, Secret().g_variant_type_checked__("(as)"))) {
        GVariantIter* names = nullptr;
        const gchar* name = nullptr;
        Secret().g_variant_get_(reply, "(as)", &names);
        // With "&s" the names are borrowed from the reply and not copied, so the reply has to
        // outlive this loop.
        while (Secret().g_variant_iter_loop_(names, "&s", &name)) {
            if (std::strcmp(name, "org.freedesktop.secrets") == 0) found = true;
        }
        Secret().g_variant_iter_free_(names);
    }
    Secret().g_variant_unref_(reply);
    return found;
}

// The returned text is as secret as the password itself and is not wiped here; ServiceStore does
// that once it has been handed over.
std::string EncodeForService(const std::string& key, const Credential& c) {
    SecretBytes record;
    EncodeRecord(key, c, record);
    const std::size_t length =
        sodium_base64_encoded_len(record.bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string text(length, '\0');
    sodium_bin2base64(text.data(), text.size(), record.bytes.data(), record.bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The computed length includes the closing NUL, which is cut off here. A 16-byte record gets a
    // buffer of 25 and ends as 24 characters.
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::optional<Credential> DecodeFromService(const std::string& key, const char* text) {
    const std::size_t length = std::strlen(text);
    // Base64 grows data by about a third, so twice the record limit leaves room for any record
    // Save accepts while bounding the allocation below.
    if (length > CredentialStore::kMaxRecordBytes * 2) return std::nullopt;
    // Decoded data is shorter than its base64 text, so the text's length is a sufficient buffer
    // size.
    SecretBytes record(length);
    std::size_t decoded = 0;
    // With no characters to ignore and no end pointer, the whole text has to be valid base64; one
    // stray character fails it.
    if (sodium_base642bin(record.bytes.data(), record.bytes.size(), text, length, nullptr, &decoded,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    return DecodeRecord(key, record.bytes.data(), decoded);
}

// The attributes that find one record: what it is and the data folder it belongs to.
struct RecordAttributes {
    std::string key;
    std::string folder;
};

bool ServiceStore(const RecordAttributes& a, const Credential& c, double seconds,
                  std::string& message) {
    if (!Secret().loaded) {
        message = "libsecret is not available";
        return false;
    }
    std::string text = EncodeForService(a.key, c);
    Deadline deadline(seconds);
    GError* error = nullptr;
    // The label is shown by keyring tools, so it carries only the key name and folder.
    const std::string label = "vintorelk " + a.key + " (" + a.folder + ")";
    // The attributes are name and value pairs closed by a null, and must match Schema(). An item
    // in the collection with the same attributes is updated, so saving again replaces the old
    // credential.
    const gboolean ok = Secret().secret_password_store_sync_(
        Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(), deadline.get(), &error,
        "key", a.key.c_str(), "folder", a.folder.c_str(), nullptr);
    // Wiped ahead of the result check, so that success and failure both pass through it.
    sodium_memzero(text.data(), text.size());
    if (!ok) message = TakeError(error);
    return ok;
}

// An empty result has two meanings, told apart by message: it stays untouched when no record
// exists and is filled when the lookup failed or the record could not be decoded. Load relies on
// this difference.
std::optional<Credential> ServiceLookup(const RecordAttributes& a, double seconds,
                                        std::string& message) {
    if (!Secret().loaded) {
        message = "libsecret is not available";
        return std::nullopt;
    }
    Deadline deadline(seconds);
    GError* error = nullptr;
    gchar* text =
        Secret().secret_password_lookup_sync_(Schema(), deadline.get(), &error, "key",
                                              a.key.c_str(), "folder", a.folder.c_str(), nullptr);
    if (!text) {
        if (error) message = TakeError(error);
        return std::nullopt;
    }
    auto credential = DecodeFromService(a.key, text);
    Secret().secret_password_free_(text);  // wipes the text
    if (!credential) message = "the stored record does not read";
    return credential;
}

bool ServiceClear(const RecordAttributes& a, double seconds, std::string& message) {
    if (!Secret().loaded) {
        message = "libsecret is not available";
        return false;
    }
    Deadline deadline(seconds);
    GError* error = nullptr;
    Secret().secret_password_clear_sync_(Schema(), deadline.get(), &error, "key", a.key.c_str(),
                                         "folder", a.folder.c_str(), nullptr);
    // The call's return value also turns false when nothing matched, so only the error tells a
    // failure. Clearing a record that does not exist therefore succeeds.
    if (error) {
        message = TakeError(error);
        return false;
    }
    return true;
}

// The answer of the probe, per bus address: the session bus does not change under a running
// program, and the probe costs a round trip.
bool ProbeOnce(double seconds) {
    static std::mutex mutex;
    static std::map<std::string, bool> answers;
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string bus = address ? address : "";
    // Held during the probe itself, so threads arriving together wait for one answer and do not
    // each start a probe.
    std::lock_guard lock(mutex);
    if (auto found = answers.find(bus); found != answers.end()) return found->second;
    const bool available = CredentialStore::SecretServiceAvailable(seconds);
    // A negative answer is kept as well. The time limit passed in matters only for the first probe
    // of each address.
    answers.emplace(bus, available);
    return available;
}

constexpr const char* kNoService = "no Secret Service answers on the session bus";

}  // namespace

// ---- CredentialStore -------------------------------------------------------------------------

CredentialStore::CredentialStore(std::string key, Options options)
    : key_(std::move(key)), options_(std::move(options)) {
    // A bad name is only logged and the object still gets built; Available reports false for it,
    // and Save, Load and Clear refuse to work.
    if (!ValidKey(key_)) Log::Error("credential store: unusable key name");
}

CredentialStore::CredentialStore(std::string key) : CredentialStore(std::move(key), Options{}) {}

// The key serves as a file name in LegacyFiles and as a field with a one-byte length in the
// record. The permitted characters leave out the slash, and a leading dot is refused, so a key
// such as ".." cannot lead out of the folder.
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

// Save, Load and Clear have to arrive at the same text for the same folder, or a stored record
// would not be found again. Resolving links and relative parts makes different spellings of one
// path agree.
std::string CredentialStore::FolderAttribute() const {
    std::error_code ec;
    fs::path folder = fs::weakly_canonical(fs::absolute(Folder(), ec), ec);
    // If the links cannot be resolved, the path is only tidied as text, which still removes "."
    // and ".." parts.
    if (ec) folder = fs::absolute(Folder(), ec).lexically_normal();
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::vector<fs::path> CredentialStore::LegacyFiles(const fs::path& folder, const std::string& key) {
    // An unusable key yields no paths, so RemoveLegacyFiles deletes nothing for it and reports
    // success.
    if (!ValidKey(key)) return {};
    return {folder / (key + ".secret"), folder / (key + ".key")};
}

bool CredentialStore::RemoveLegacyFiles(const fs::path& folder, const std::string& key) {
    bool gone = true;
    for (const fs::path& file : LegacyFiles(folder, key)) {
        std::error_code ec;
        // A file that does not exist sets no error and so counts as gone. A failure on one file
        // does not stop the attempt on the next.
        fs::remove(file, ec);
        if (ec) {
            Log::Warning("credential store: cannot delete " + file.string() + ": " + ec.message());
            gone = false;
        }
    }
    return gone;
}

bool CredentialStore::SecretServiceAvailable(double timeoutSeconds) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address || !Secret().loaded) return false;
    // This limit covers only the connecting. Each question below has its own timeout, so with 2
    // seconds the whole probe can take about 6.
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
    // The first question finds a service that is already running; the second finds one the bus can
    // start on demand, and is asked only if the first says no.
    const bool found = ServiceOnBus(bus, "NameHasOwner", timeoutSeconds) ||
                       ServiceOnBus(bus, "ListActivatableNames", timeoutSeconds);
    // The connection was opened for this probe alone, so it is closed here before its last
    // reference is dropped.
    Secret().g_dbus_connection_close_sync_(bus, nullptr, nullptr);
    Secret().g_object_unref_(bus);
    return found;
}

bool CredentialStore::Available() const {
    return ValidKey(key_) && ProbeOnce(options_.probeSeconds);
}

// Runs the checks that need no bus first, so a bad key or an oversized record is refused without a
// probe. The caller's error text is written only on failure.
bool CredentialStore::Save(const Credential& credential, std::string* error) const {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    if (!ValidKey(key_)) return fail("unusable key name");
    if (!SodiumReady()) return fail("libsodium could not start");
    // The record adds 10 bytes to the three texts, two single bytes and two four-byte lengths, so
    // the allowance of 16 covers it.
    if (credential.login.size() + credential.password.size() + key_.size() + 16 > kMaxRecordBytes) {
        return fail("record too large");
    }
    if (!Available()) return fail(kNoService);
    std::string reason;
    if (!ServiceStore({key_, FolderAttribute()}, credential, options_.callSeconds, reason))
        return fail("the Secret Service did not store it: " + reason);
    return true;
}

std::optional<Credential> CredentialStore::Load(std::string* error) const {
    auto fail = [&](std::string text) -> std::optional<Credential> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    // Emptied first so that the caller can tell the outcomes apart: no credential with an empty
    // error means nothing is stored, while a text means the lookup failed.
    if (error) error->clear();
    if (!ValidKey(key_)) return fail("unusable key name");
    if (!SodiumReady()) return fail("libsodium could not start");
    if (!Available()) return fail(kNoService);
    std::string reason;
    auto found = ServiceLookup({key_, FolderAttribute()}, options_.callSeconds, reason);
    if (!found && !reason.empty()) return fail("Secret Service lookup: " + reason);
    return found;
}

// Does not wait on libsodium as Save and Load do, since no record is encoded or decoded here.
bool CredentialStore::Clear(std::string* error) const {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    if (!ValidKey(key_)) return fail("unusable key name");
    if (!Available()) return fail(kNoService);
    std::string reason;
    if (!ServiceClear({key_, FolderAttribute()}, options_.callSeconds, reason))
        return fail("Secret Service clear: " + reason);
    return true;
}

}  // namespace platform
