/*
 * Keeps a login between runs, with the name in a file and the password in a credential store. Read
 * and Write put their work on one ordered queue, where ReadNow and WriteNow do it, and the result
 * goes back through the main thread's queue. The name file decides: a stored password counts only
 * when its record has the same login. An older file with both values is read only when there is
 * neither a name nor a record, and a write deletes it.
 */
#include "account/RememberedLogin.h"

#include "account/OrderedJobs.h"
#include "account/RememberedLoginFile.h"
#include "account/RememberedNameFile.h"
#include "platform/CredentialStore.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "platform/WorkerPool.h"

namespace account {
namespace fs = std::filesystem;

namespace {

// Reads and writes share this one queue, so a Read posted after a Write finds the new login.
OrderedJobs& Jobs() {
    // Never destroyed: a job may still run while the program's statics go away.
    static auto* jobs = new OrderedJobs(platform::WorkerPool::Default());
    return *jobs;
}

platform::CredentialStore Store(const fs::path& folder) {
    platform::CredentialStore::Options options;
    options.folder = folder;
    return platform::CredentialStore(RememberedLogin::kCredentialKey, options);
}

void RemoveEncryptedFiles(const fs::path& folder) {
    platform::CredentialStore::RemoveLegacyFiles(folder, RememberedLogin::kCredentialKey);
}

}  // namespace

RememberedLogin::Settings& RememberedLogin::settings() {
    static Settings s;
    return s;
}

fs::path RememberedLogin::Folder() {
    return settings().folder.empty() ? platform::DataFolder::Path() : settings().folder;
}

std::optional<RememberedCredentials> RememberedLogin::ReadNow(const fs::path& folder) {
    RemoveEncryptedFiles(folder);
    const auto name = RememberedNameFile(folder).Read();

    std::optional<platform::Credential> record;
    const auto store = Store(folder);
    if (store.Available()) {
        std::string error;
        record = store.Load(&error);
        // A failed load is only logged; the name file or the old file can still give a result.
        if (!error.empty()) platform::Log::Warning("remembered login: " + error);
    }
    if (name) {
        // The password belongs to the name only when the record is of the same login (a later
        // login may have been remembered while the Secret Service was away).
        RememberedCredentials found{*name, std::nullopt};
        // If the file says "ann" and the record belongs to "bob", the result is "ann" without a
        // password.
        if (record && record->login == *name) found.password = record->password;
        return found;
    }
    if (record) return RememberedCredentials{record->login, record->password};

    const RememberedLoginFile old(folder);
    if (!old.Exists()) return std::nullopt;
    auto content = old.Read();
    if (!content) {
        platform::Log::Warning("remembered login: the old file cannot be read and is ignored");
        return std::nullopt;
    }
    return RememberedCredentials{content->name, content->password};
}

RememberResult RememberedLogin::WriteNow(const fs::path& folder, const std::string& name,
                                         const std::string& password) {
    RememberResult result;
    // The folder has to exist before the name file is written. An empty text from Create means
    // success.
    if (std::string made = platform::DataFolder::Create(folder); !made.empty()) {
        result.why = made;
    } else {
        result.nameStored = RememberedNameFile(folder).Write(name, &result.why);
    }
    if (!result.nameStored) platform::Log::Warning("remembered login not stored: " + result.why);

    const auto store = Store(folder);
    std::string why;
    // The password is saved only after the name was stored. If the name fails, the store is
    // neither written nor cleared.
    result.passwordStored =
        result.nameStored && store.Save(platform::Credential{name, password}, &why);
    if (result.nameStored && !result.passwordStored) {
        // A record left from an earlier login must not outlive this one.
        if (store.Available()) store.Clear();
        result.why = why;
        platform::Log::Warning(
            "remembered login: only the login name is remembered, not the "
            "password: " +
            why);
    }

    RemoveEncryptedFiles(folder);
    const RememberedLoginFile old(folder);
    // The old file holds the password in the clear: it goes in every case.
    if (old.Exists() && !old.Delete())
        platform::Log::Warning("remembered login: the old file could not be deleted");
    return result;
}

void RememberedLogin::Read(std::function<void(std::optional<RememberedCredentials>)> done) {
    // The folder is settled on the calling thread, so a later change of the settings does not
    // affect a job already queued.
    const fs::path folder = Folder();
    const bool queued = Jobs().Post([folder, done = std::move(done)]() mutable {
        auto found = ReadNow(folder);
        // `done` is called from the main thread's queue, not on the worker that did the reading.
        platform::MainThreadQueue::Main().Post(
            [done = std::move(done), found = std::move(found)]() mutable {
                if (done) done(std::move(found));
            });
    });
    if (!queued) platform::Log::Warning("remembered login: not read (the workers have stopped)");
}

void RememberedLogin::Write(std::string name, std::string password,
                            std::function<void(const RememberResult&)> done) {
    const fs::path folder = Folder();
    const bool queued = Jobs().Post([folder, name = std::move(name), password = std::move(password),
                                     done = std::move(done)]() mutable {
        const RememberResult result = WriteNow(folder, name, password);
        if (done) {
            platform::MainThreadQueue::Main().Post(
                [done = std::move(done), result] { done(result); });
        }
    });
    if (!queued) platform::Log::Warning("remembered login: not stored (the workers have stopped)");
}

void RememberedLogin::WaitIdle() {
    // Waits for the reading and writing only; a `done` callback may still be waiting in the main
    // thread's queue.
    Jobs().WaitIdle();
}

}  // namespace account
