#pragma once
// The remembered login: the name and password of the last successful login, filled into the
// login form the next time it is created.
//
// Where it is kept:
//  - the login name in the file "playerInfo.name" in the data folder (RememberedNameFile);
//  - the password only in the desktop Secret Service (platform::CredentialStore, key
//    "playerInfo", attribute "folder" = the data folder, so two profiles never share a login).
// Without a Secret Service only the name is remembered: no password goes to disk in any form,
// and the log says why the password is not remembered.
//
// Older files: the clear-text "playerInfo.dat" (.NET binary serialisation) is read when there
// is nothing newer and deleted whenever the login is written again; the encrypted
// "playerInfo.secret" and its key "playerInfo.key" beside it (readable by anyone who can copy
// the folder) are deleted by every read and write. A record or file that cannot be read is
// absent.
//
// Reading and writing talk to the Secret Service, which may take seconds: Read and Write run
// on a worker thread, one after another in the order they were asked for, and hand their result
// to the main thread. ReadNow and WriteNow are the same steps, blocking.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace account {

struct RememberedCredentials {
    std::string name;
    // None when only the name is remembered.
    std::optional<std::string> password;
};

// What writing the remembered login kept.
struct RememberResult {
    bool nameStored = false;
    bool passwordStored = false;
    // Why the password (or the name) is not remembered; empty when both are.
    std::string why;
};

class RememberedLogin {
  public:
    static constexpr const char* kCredentialKey = "playerInfo";

    struct Settings {
        // The folder of the files and the Secret Service record's "folder"; empty: the data
        // folder.
        std::filesystem::path folder;
    };
    // Process-wide settings (tests point them at a temporary folder). Main thread only.
    static Settings& settings();
    // settings().folder, or the data folder.
    static std::filesystem::path Folder();

    // Off the main thread; `done` runs on the main thread (at a following frame).
    static void Read(std::function<void(std::optional<RememberedCredentials>)> done);
    static void Write(std::string name, std::string password,
                      std::function<void(const RememberResult&)> done = {});
    // Waits until every Read and Write asked for so far has run (their `done` runs at the next
    // frame after that). For tests and the end of the program.
    static void WaitIdle();

    // Blocking forms, for any thread.
    static std::optional<RememberedCredentials> ReadNow(const std::filesystem::path& folder);
    static RememberResult WriteNow(const std::filesystem::path& folder, const std::string& name,
                                   const std::string& password);
};

}  // namespace account
