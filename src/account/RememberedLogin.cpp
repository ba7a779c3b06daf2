#include "account/RememberedLogin.h"

#include "account/RememberedLoginFile.h"
#include "platform/Log.h"

namespace account {

RememberedLogin::Settings& RememberedLogin::settings() {
    static Settings s;
    return s;
}

platform::CredentialStore RememberedLogin::Store() {
    platform::CredentialStore::Options options;
    options.folder = settings().folder;
    options.backend = settings().backend;
    return platform::CredentialStore(kCredentialKey, options);
}

std::filesystem::path RememberedLogin::OldFilePath() {
    return RememberedLoginFile(settings().folder).Path();
}

std::optional<RememberedCredentials> RememberedLogin::Read() {
    if (auto record = Store().Load()) return RememberedCredentials{record->login, record->password};
    const RememberedLoginFile old(settings().folder);
    if (!old.Exists()) return std::nullopt;
    auto content = old.Read();
    if (!content) {
        platform::Log::Warning("remembered login: the old file cannot be read and is ignored");
        return std::nullopt;
    }
    return RememberedCredentials{content->name, content->password};
}

bool RememberedLogin::Write(const std::string& name, const std::string& password) {
    std::string error;
    auto store = Store();
    const bool saved = store.Save(platform::Credential{name, password}, &error);
    if (!saved) platform::Log::Warning("remembered login not stored: " + error);
    const RememberedLoginFile old(settings().folder);
    if (old.Exists() && !old.Delete())
        platform::Log::Warning("remembered login: the old file could not be deleted");
    return saved;
}

}  // namespace account
