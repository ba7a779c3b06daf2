#include "platform/CredentialStore.h"
#include "platform/Log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
#include "support/TempFolder.h"

extern char** environ;

using platform::Credential;
using platform::CredentialBackend;
using platform::CredentialStore;
using test_support::ScopedEnv;
using test_support::TempFolder;
namespace fs = std::filesystem;

namespace {

CredentialStore::Options FileBackend(const fs::path& folder) {
    CredentialStore::Options options;
    options.folder = folder;
    options.backend = CredentialBackend::File;
    return options;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool Contains(const std::vector<std::uint8_t>& haystack, const std::string& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

class CredentialFile : public ::testing::Test {
  protected:
    void TearDown() override {
        // Whatever happened, the password never reached the log.
        EXPECT_FALSE(log_.Contains(kPassword)) << log_.Text();
    }

    static constexpr const char* kLogin = "alice@example.com";
    static constexpr const char* kPassword = "s3cr3t-Pässwort";

    test_support::LogCapture log_;
    TempFolder temp_;
    CredentialStore store_{"remembered-login", FileBackend(temp_.path())};
};

}  // namespace

TEST_F(CredentialFile, RoundTripsAndReplaces) {
    EXPECT_EQ(store_.Backend(), CredentialBackend::File);
    EXPECT_FALSE(store_.Load());
    std::string error;
    ASSERT_TRUE(store_.Save({kLogin, kPassword}, &error)) << error;
    auto loaded = store_.Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->login, kLogin);
    EXPECT_EQ(loaded->password, kPassword);

    ASSERT_TRUE(store_.Save({"bob", ""}));
    loaded = store_.Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->login, "bob");
    EXPECT_EQ(loaded->password, "");

    // A second store object reads what the first wrote (a later run).
    CredentialStore again("remembered-login", FileBackend(temp_.path()));
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Load()->login, "bob");
}

TEST_F(CredentialFile, KeyFileIsPrivateAndTheRecordIsNotInTheClear) {
    ASSERT_TRUE(store_.Save({kLogin, kPassword}));
    struct stat st {};
    ASSERT_EQ(::stat(store_.KeyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(::stat(store_.SecretFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    const auto file = ReadAll(store_.SecretFile());
    EXPECT_FALSE(Contains(file, kPassword));
    EXPECT_FALSE(Contains(file, kLogin));
    // No temporary files are left behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp_.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"remembered-login.key", "remembered-login.secret"}));
}

TEST_F(CredentialFile, EveryWriteUsesAFreshNonce) {
    ASSERT_TRUE(store_.Save({kLogin, kPassword}));
    const auto first = ReadAll(store_.SecretFile());
    ASSERT_TRUE(store_.Save({kLogin, kPassword}));
    const auto second = ReadAll(store_.SecretFile());
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);
}

TEST_F(CredentialFile, DamagedFilesLoadAsAbsent) {
    ASSERT_TRUE(store_.Save({kLogin, kPassword}));
    const auto good = ReadAll(store_.SecretFile());
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        WriteAll(store_.SecretFile(), {good.begin(), good.begin() + long(cut)});
        EXPECT_FALSE(store_.Load()) << "truncated to " << cut;
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
        auto bad = good;
        bad[at] ^= 0x01;
        WriteAll(store_.SecretFile(), bad);
        EXPECT_FALSE(store_.Load()) << "bit flipped at " << at;
    }
    auto longer = good;
    longer.push_back(0);
    WriteAll(store_.SecretFile(), longer);
    EXPECT_FALSE(store_.Load());

    WriteAll(store_.SecretFile(), good);
    EXPECT_TRUE(store_.Load());  // the untouched file still loads
}

TEST_F(CredentialFile, HugeAndForeignFilesLoadAsAbsent) {
    ASSERT_TRUE(store_.Save({kLogin, kPassword}));
    auto huge = ReadAll(store_.SecretFile());
    huge.resize(CredentialStore::kMaxFileBytes + 1, 'x');
    WriteAll(store_.SecretFile(), huge);
    EXPECT_FALSE(store_.Load());

    const std::string foreign[] = {"", "name=alice\npassword=x\n", "<html>not ours</html>",
                                   std::string(200, '\0')};
    for (const auto& text : foreign) {
        WriteAll(store_.SecretFile(), {text.begin(), text.end()});
        EXPECT_FALSE(store_.Load());
    }
    fs::remove(store_.SecretFile());
    fs::create_directory(store_.SecretFile());  // a folder where the file should be
    EXPECT_FALSE(store_.Load());
}

TEST_F(CredentialFile, AKeyFileOthersCanReadIsRefusedAndReplacedOnSave) {
    ASSERT_TRUE(store_.Save({kLogin, kPassword}));
    ASSERT_EQ(::chmod(store_.KeyFile().c_str(), 0400), 0);
    EXPECT_TRUE(store_.Load());  // owner-only permissions are fine
    for (mode_t mode : {0640, 0604, 0660, 0644}) {
        ASSERT_EQ(::chmod(store_.KeyFile().c_str(), mode), 0);
        EXPECT_FALSE(store_.Load()) << std::oct << mode;
    }
    const auto oldKey = ReadAll(store_.KeyFile());
    ASSERT_TRUE(store_.Save({kLogin, "new"}));
    struct stat st {};
    ASSERT_EQ(::stat(store_.KeyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(ReadAll(store_.KeyFile()), oldKey);  // a key others saw is not used again
    ASSERT_TRUE(store_.Load());
    EXPECT_EQ(store_.Load()->password, "new");
}

TEST_F(CredentialFile, KeysThatAreNotPlainPrivateFilesAreRefused) {
    ASSERT_TRUE(store_.Save({kLogin, kPassword}));
    const auto key = ReadAll(store_.KeyFile());
    // A symbolic link to a private copy of the right key.
    const fs::path elsewhere = temp_.path() / "elsewhere";
    fs::rename(store_.KeyFile(), elsewhere);
    fs::create_symlink(elsewhere, store_.KeyFile());
    EXPECT_FALSE(store_.Load());
    fs::remove(store_.KeyFile());
    // A key of the wrong length.
    auto shortKey = key;
    shortKey.pop_back();
    WriteAll(store_.KeyFile(), shortKey);
    ::chmod(store_.KeyFile().c_str(), 0600);
    EXPECT_FALSE(store_.Load());
    // A missing key.
    fs::remove(store_.KeyFile());
    EXPECT_FALSE(store_.Load());
}

TEST_F(CredentialFile, ARecordUnderAnotherKeyIsNotTaken) {
    ASSERT_TRUE(store_.Save({kLogin, kPassword}));
    CredentialStore other("other-login", FileBackend(temp_.path()));
    fs::copy_file(store_.SecretFile(), other.SecretFile());
    fs::copy_file(store_.KeyFile(), other.KeyFile());
    ::chmod(other.KeyFile().c_str(), 0600);
    EXPECT_FALSE(other.Load());
}

TEST_F(CredentialFile, ClearRemovesTheRecordAndItsKey) {
    ASSERT_TRUE(store_.Save({kLogin, kPassword}));
    EXPECT_TRUE(store_.Clear());
    EXPECT_FALSE(fs::exists(store_.SecretFile()));
    EXPECT_FALSE(fs::exists(store_.KeyFile()));
    EXPECT_FALSE(store_.Load());
    EXPECT_TRUE(store_.Clear());  // nothing to clear is fine
}

TEST_F(CredentialFile, TheFolderIsCreatedWhenMissing) {
    CredentialStore nested("login", FileBackend(temp_.path() / "a" / "b"));
    ASSERT_TRUE(nested.Save({kLogin, kPassword}));
    ASSERT_TRUE(nested.Load());
    EXPECT_EQ(nested.Load()->password, kPassword);
}

TEST(CredentialStore, KeyNamesAreChecked) {
    TempFolder temp;
    for (const char* bad : {"", ".hidden", "a/b", "../up", "a b", "ключ"}) {
        EXPECT_FALSE(CredentialStore::ValidKey(bad)) << bad;
        platform::Log::SetStderr(false);
        CredentialStore store(bad, FileBackend(temp.path()));
        EXPECT_FALSE(store.Save({"a", "b"})) << bad;
        EXPECT_FALSE(store.Load());
    }
    EXPECT_FALSE(CredentialStore::ValidKey(std::string(65, 'a')));
    EXPECT_TRUE(CredentialStore::ValidKey("remembered-login_1.v2"));
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(CredentialStore, RecordsLargerThanTheCapAreRefused) {
    TempFolder temp;
    platform::Log::SetStderr(false);
    CredentialStore store("login", FileBackend(temp.path()));
    std::string error;
    EXPECT_FALSE(store.Save({"a", std::string(CredentialStore::kMaxFileBytes, 'p')}, &error));
    EXPECT_FALSE(error.empty());
}

// ---- finding a Secret Service without waiting long ----------------------------------------

TEST(SecretServiceProbe, NoSessionBusMeansTheFileBackend) {
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    EXPECT_FALSE(CredentialStore::SecretServiceAvailable(0.5));
    TempFolder temp;
    CredentialStore::Options options;
    options.folder = temp.path();
    CredentialStore store("login", options);
    EXPECT_EQ(store.Backend(), CredentialBackend::File);
    ASSERT_TRUE(store.Save({"a", "b"}));
    EXPECT_TRUE(fs::exists(store.SecretFile()));
}

TEST(SecretServiceProbe, ABusThatNeverAnswersTimesOut) {
    // A socket that accepts connections into its backlog but never says a word.
    TempFolder temp;
    const fs::path socketPath = temp.path() / "bus";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socketPath.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socketPath.string());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CredentialStore::SecretServiceAvailable(0.3));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ::close(fd);
}

TEST(SecretServiceProbe, ABusWithoutASecretServiceIsNotUsed) {
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    if (::access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "no dbus-daemon";
    // A real, private session bus on which nothing offers secrets.
    TempFolder temp;
    const fs::path config = temp.path() / "session.conf";
    {
        std::ofstream out(config);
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
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string configArg = "--config-file=" + config.string();
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configArg.c_str()),
                    const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/usr/bin/dbus-daemon", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string address;
    char c;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') address += c;
    ::close(pipeFds[0]);
    ASSERT_FALSE(address.empty());
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CredentialStore::SecretServiceAvailable(2.0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    CredentialStore::Options options;
    options.folder = temp.path();
    CredentialStore store("login", options);
    EXPECT_EQ(store.Backend(), CredentialBackend::File);

    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}
