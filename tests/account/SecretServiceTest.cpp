// The remembered login on a real Secret Service (these run inside
// scripts/secret-service-session, see AccountFixture.h): the password is kept there and nowhere
// else, the record belongs to one data folder, and reads and writes run off the main thread in
// the order they were asked for. Without a Secret Service: only the name, and frames never wait
// for the session bus.
#include <chrono>
#include <thread>

#include "AccountFixture.h"
#include "account/RememberedNameFile.h"
#include "support/SilentUnixSocket.h"

namespace account_test {
namespace {

using account::RememberedLogin;
namespace fs = std::filesystem;

std::string Describe(const std::optional<account::RememberedCredentials>& r) {
    if (!r) return "nothing";
    return r->name + "/" + r->password.value_or("(no password)");
}

class SecretServiceTest : public AccountTest {
  protected:
    bool UseSecretService() const override { return true; }
    void TearDown() override {
        RememberedLogin::WaitIdle();
        // The keyring is a throw-away one, but leave nothing behind in it all the same.
        for (const fs::path& folder : used) {
            platform::CredentialStore::Options options;
            options.folder = folder;
            platform::CredentialStore(RememberedLogin::kCredentialKey, options).Clear();
        }
        AccountTest::TearDown();
    }
    std::vector<fs::path> used;
};

TEST_F(SecretServiceTest, TheSignedInLoginIsKeptThereOnlyAndFillsTheNextStart) {
    used.push_back(data.path());
    StartDemo();
    const std::string password = DemoPassword();
    // What an earlier version left: an encrypted record with its key beside it.
    WriteAll(data.path() / "playerInfo.secret", "VKCRED1 encrypted record");
    WriteAll(data.path() / "playerInfo.key", std::string(32, 'k'));
    Boot("desktop");
    EXPECT_FALSE(fs::exists(data.path() / "playerInfo.secret"));
    EXPECT_FALSE(fs::exists(data.path() / "playerInfo.key"));

    TypeLogin(catalog_demo::Server::DemoLogin(), password);
    ClickEnter();
    ASSERT_TRUE(Pump([this] { return MainShown(); })) << Tips();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Describe(Remembered()), catalog_demo::Server::DemoLogin() + "/" + password);
    EXPECT_EQ(FilesHolding(password), std::vector<std::string>{});
    EXPECT_FALSE(LogHas("only the login name is remembered"));
    for (const auto& line : Log()) EXPECT_EQ(line.find(password), std::string::npos) << line;

    // The next start: a new window fills both fields from the Secret Service.
    harness.reset();
    WindowManager::windowPrefabDict.clear();
    Boot("desktop");
    EXPECT_EQ(login->loginUserName->text(), catalog_demo::Server::DemoLogin());
    EXPECT_EQ(login->loginPassWord->text(), password);
    ClickEnter();
    ASSERT_TRUE(Pump([this] { return MainShown(); })) << Tips();
}

// The record names its data folder: two profiles never share a login, and a copy of a data
// folder takes the name along but not the password.
TEST_F(SecretServiceTest, TwoDataFoldersNeverShareALogin) {
    TempDir a, b, copy;
    used = {a.path(), b.path(), copy.path()};
    EXPECT_TRUE(RememberedLogin::WriteNow(a.path(), "alice", "pw-a").passwordStored);
    EXPECT_TRUE(RememberedLogin::WriteNow(b.path(), "bob", "pw-b").passwordStored);
    EXPECT_EQ(Describe(RememberedLogin::ReadNow(a.path())), "alice/pw-a");
    EXPECT_EQ(Describe(RememberedLogin::ReadNow(b.path())), "bob/pw-b");
    EXPECT_EQ(Describe(RememberedLogin::ReadNow(copy.path())), "nothing");

    fs::copy(a.path(), copy.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    EXPECT_EQ(Describe(RememberedLogin::ReadNow(copy.path())), "alice/(no password)");

    // A new login in one profile leaves the other one as it was.
    EXPECT_TRUE(RememberedLogin::WriteNow(a.path(), "anna", "pw-anna").passwordStored);
    EXPECT_EQ(Describe(RememberedLogin::ReadNow(a.path())), "anna/pw-anna");
    EXPECT_EQ(Describe(RememberedLogin::ReadNow(b.path())), "bob/pw-b");
}

// A login remembered while the Secret Service was away keeps only its name; the older record
// in the service is not handed out with it.
TEST_F(SecretServiceTest, ALoginRememberedWhileTheServiceWasAwayGetsNoOlderPassword) {
    used.push_back(data.path());
    EXPECT_TRUE(RememberedLogin::WriteNow(data.path(), "alice", "pw-a").passwordStored);
    PointBusNowhere();
    const auto away = RememberedLogin::WriteNow(data.path(), "carol", "pw-c");
    EXPECT_TRUE(away.nameStored);
    EXPECT_FALSE(away.passwordStored);
    UseSavedBus();
    EXPECT_EQ(Describe(RememberedLogin::ReadNow(data.path())), "carol/(no password)");
}

// Read and Write return at once, run one after another in the order asked for, and hand their
// results to the main thread.
TEST_F(SecretServiceTest, ReadsAndWritesRunOffTheMainThreadInTheOrderAskedFor) {
    used.push_back(data.path());
    StartRecorder();
    Boot("desktop");
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> seen;
    auto onRead = [&](std::optional<account::RememberedCredentials> r) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        seen.push_back(Describe(r));
    };
    const auto start = std::chrono::steady_clock::now();
    for (int round = 1; round <= 3; ++round) {
        const std::string n = "user" + std::to_string(round);
        RememberedLogin::Write(n, "pw" + std::to_string(round),
                               [&, n](const account::RememberResult& w) {
                                   EXPECT_EQ(std::this_thread::get_id(), mainThread);
                                   EXPECT_TRUE(w.passwordStored) << w.why;
                                   seen.push_back("wrote " + n);
                               });
        RememberedLogin::Read(onRead);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100))
        << "asking does not wait for the Secret Service";
    ASSERT_TRUE(Pump([&] { return seen.size() == 6; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"wrote user1", "user1/pw1", "wrote user2",
                                              "user2/pw2", "wrote user3", "user3/pw3"}));
}

// ---- without a Secret Service

// A session bus that takes the connection and never says a word: the remembered login is read
// on a worker, the frames go on meanwhile, and what the user typed in the meantime stays.
TEST_F(AccountTest, ASilentSessionBusHoldsUpNoFrameAndOverwritesNothing) {
    test_support::SilentUnixSocket bus(data.path() / "silent-bus");
    ASSERT_TRUE(bus.ok());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    ASSERT_TRUE(account::RememberedNameFile(data.path()).Write("remembered"));

    StartRecorder();
    Boot("desktop", false);
    login->loginUserName->SetText("typed");
    bool answered = false;
    RememberedLogin::Read([&](auto) { answered = true; });  // after the window's own read
    int frames = 0;
    std::chrono::steady_clock::duration longest{};
    const auto start = std::chrono::steady_clock::now();
    while (!answered && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        const auto before = std::chrono::steady_clock::now();
        harness->RunFrames(1);
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(answered);
    EXPECT_GT(frames, 10) << "the read waited for the bus while frames went on";
    EXPECT_LT(longest, std::chrono::milliseconds(100));
    EXPECT_EQ(login->loginUserName->text(), "typed");
}

}  // namespace
}  // namespace account_test
