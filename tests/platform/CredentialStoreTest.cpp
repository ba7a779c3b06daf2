/*
 * Checks that a credential store keeps a record in a Secret Service or nowhere: when none can be
 * reached, saving, loading and clearing fail and the folder stays empty. The tests get there by
 * pointing the session bus address at a missing socket, at one that never answers, or at a private
 * bus without such a service. Others cover key names, the record cap, the removal of older files
 * and the text that identifies a folder. The bus address belongs to the whole process, so tests
 * that depend on it set it before they use a store.
 */
#include "platform/CredentialStore.h"
#include "platform/Log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/SilentUnixSocket.h"
#include "support/TempFolder.h"

// Handed to posix_spawn further down, so that the bus daemon inherits this process's environment.
extern char** environ;

using platform::CredentialStore;
using test_support::ScopedEnv;
using test_support::TempFolder;
namespace fs = std::filesystem;

namespace {

CredentialStore::Options In(const fs::path& folder) {
    CredentialStore::Options options;
    options.folder = folder;
    return options;
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A session bus address that nothing listens on.
void NoSessionBus(const TempFolder& temp) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (temp.path() / "nobus").string()).c_str(),
             1);
}

}  // namespace

TEST(CredentialStore, KeyNamesAreChecked) {
    TempFolder temp;
    NoSessionBus(temp);
    platform::Log::SetStderr(false);
    for (const char* bad : {"", ".hidden", "a/b", "../up", "a b", "ключ"}) {
        EXPECT_FALSE(CredentialStore::ValidKey(bad)) << bad;
        // Construction accepts a bad key without complaint; the refusal comes with each later
        // operation.
        CredentialStore store(bad, In(temp.path()));
        std::string error;
        EXPECT_FALSE(store.Save({"a", "b"}, &error)) << bad;
        EXPECT_EQ(error, "unusable key name");
        EXPECT_FALSE(store.Load());
        // A bad key yields no paths at all, so a name such as "../up" can't lead the clean-up to
        // files outside the folder.
        EXPECT_TRUE(CredentialStore::LegacyFiles(temp.path(), bad).empty()) << bad;
    }
    // One character past 64 is refused, even though each character is allowed.
    EXPECT_FALSE(CredentialStore::ValidKey(std::string(65, 'a')));
    EXPECT_TRUE(CredentialStore::ValidKey("remembered-login_1.v2"));
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(CredentialStore, RecordsLargerThanTheCapAreRefused) {
    TempFolder temp;
    platform::Log::SetStderr(false);
    CredentialStore store("login", In(temp.path()));
    std::string error;
    // The password alone fills the cap, so the user name pushes the record over it. No bus address
    // is set here: the size error has to come first whether or not a service is running.
    EXPECT_FALSE(store.Save({"a", std::string(CredentialStore::kMaxRecordBytes, 'p')}, &error));
    EXPECT_EQ(error, "record too large");
}

// Without a Secret Service nothing of the record goes anywhere: no file, no key.
TEST(CredentialStore, WithoutASecretServiceNothingIsStoredAndNothingIsWritten) {
    TempFolder temp;
    NoSessionBus(temp);
    platform::Log::SetStderr(false);
    CredentialStore store("login", In(temp.path()));
    EXPECT_FALSE(store.Available());
    std::string error;
    EXPECT_FALSE(store.Save({"alice", "s3cr3t"}, &error));
    EXPECT_NE(error.find("no Secret Service"), std::string::npos) << error;
    EXPECT_FALSE(store.Load(&error));
    EXPECT_NE(error.find("no Secret Service"), std::string::npos) << error;
    // Clear reports failure as well, since without a service it can't tell that a stored record is
    // gone.
    EXPECT_FALSE(store.Clear());
    // Also shows that the bus path inside this folder was merely named, never created.
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(CredentialStore, TheEncryptedFileAndKeyOfEarlierVersionsAreRemoved) {
    TempFolder temp;
    const auto files = CredentialStore::LegacyFiles(temp.path(), "login");
    // An ASSERT, because the loops below write and check exactly these two paths.
    ASSERT_EQ(files,
              (std::vector<fs::path>{temp.path() / "login.secret", temp.path() / "login.key"}));
    for (const auto& f : files) WriteAll(f, "old");
    // Belongs to another key. Removal has to go by the exact names and not by the extension.
    WriteAll(temp.path() / "other.key", "not ours");
    EXPECT_TRUE(CredentialStore::RemoveLegacyFiles(temp.path(), "login"));
    for (const auto& f : files) EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_TRUE(fs::exists(temp.path() / "other.key"));
    EXPECT_TRUE(CredentialStore::RemoveLegacyFiles(temp.path(), "login"));  // none is fine
}

TEST(CredentialStore, TheFolderAttributeNamesOneFolderOneWay) {
    TempFolder temp;
    fs::create_directories(temp.path() / "a" / "b");
    // Gives the folder a second name, so the attribute has to be resolved through links and not
    // just tidied as text.
    fs::create_directory_symlink(temp.path() / "a", temp.path() / "link");
    const std::string a = CredentialStore("k", In(temp.path() / "a")).FolderAttribute();
    EXPECT_EQ(a, fs::canonical(temp.path() / "a").string());
    // A trailing separator, a step down and back up, and a link all lead to the same folder. If
    // their attributes differed, a record saved under one spelling would not match under another.
    for (const fs::path& same :
         {temp.path() / "a" / "", temp.path() / "a" / "b" / "..", temp.path() / "link"}) {
        EXPECT_EQ(CredentialStore("k", In(same)).FolderAttribute(), a) << same;
    }
    // Resolving must not go too far: a folder inside another one keeps an identity of its own.
    EXPECT_NE(CredentialStore("k", In(temp.path() / "a" / "b")).FolderAttribute(), a);
}

// ---- finding a Secret Service without waiting long ----------------------------------------

TEST(SecretServiceProbe, NoSessionBusMeansNoStore) {
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    EXPECT_FALSE(CredentialStore::SecretServiceAvailable(0.5));
    TempFolder temp;
    platform::Log::SetStderr(false);
    CredentialStore store("login", In(temp.path()));
    EXPECT_FALSE(store.Available());
    EXPECT_FALSE(store.Save({"a", "b"}));
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(SecretServiceProbe, ABusThatNeverAnswersTimesOut) {
    TempFolder temp;
    // Connecting works but no reply ever comes, so the probe's own time limit is what has to end
    // the wait.
    test_support::SilentUnixSocket bus(temp.path() / "bus");
    ASSERT_TRUE(bus.ok());
    ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS", bus.Address());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CredentialStore::SecretServiceAvailable(0.3));
    // Ten times the limit of 0.3 s, so a slow machine passes while an unbounded wait does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(SecretServiceProbe, ABusWithoutASecretServiceIsNotUsed) {
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    if (::access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "no dbus-daemon";
    // A real, private session bus on which nothing offers secrets.
    TempFolder temp;
    const fs::path config = temp.path() / "session.conf";
    {
        // The enclosing block closes the stream, so the whole configuration is on disk before the
        // daemon starts and reads it.
        std::ofstream out(config);
        // The daemon makes its socket inside the temporary folder, and the policy lets any client
        // connect and talk, so a failed probe can't be put down to a refusal by the bus.
        out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type>"
               "<listen>unix:dir="
            << temp.path().string()
            << "</listen>"
               "<auth>EXTERNAL</auth>"
               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    }
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Makes the pipe the daemon's standard output, which is where it is told to print its address.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // Needs a name of its own: argv holds a pointer into this string, which must stay valid until
    // the spawn.
    const std::string configArg = "--config-file=" + config.string();
    // Without a fork the spawned pid remains the daemon's own, so the kill and waitpid at the end
    // reach the right process. The 1 in the last option is the descriptor that now leads to the
    // pipe.
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configArg.c_str()),
                    const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/usr/bin/dbus-daemon", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // Filled byte by byte up to the line break, which also waits until the daemon has an address
    // to give. The parent has closed its write end, so a daemon that dies early ends the loop with
    // an empty address instead of blocking it.
    std::string address;
    char c;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') address += c;
    ::close(pipeFds[0]);
    ASSERT_FALSE(address.empty());
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);

    const auto start = std::chrono::steady_clock::now();
    // This bus does answer, so the result has to come from the missing service and not from a
    // failed connection.
    EXPECT_FALSE(CredentialStore::SecretServiceAvailable(2.0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    CredentialStore store("login", In(temp.path()));
    EXPECT_FALSE(store.Available());

    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}
