// The remembered login through the login window: the protected record, the old clear-text
// file, and files that cannot be read.
#include "AccountFixture.h"
#include "account-nrbf/NrbfWriter.h"

namespace account_test {
namespace {

// Copies by iterator range, so zero bytes inside the stream survive; a conversion through a C
// string would stop at the first one.
std::string Bytes(const std::vector<std::uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// Without a Secret Service (the bus points nowhere): the old clear-text file still fills the
// form once; after the login only the name is on disk, and the encrypted record of an earlier
// version is gone with its key.
TEST_F(AccountTest, OldFileFillsTheFormAndIsReplacedByTheRememberedNameAfterLogin) {
    StartDemo();
    const auto oldFile = data.path() / "playerInfo.dat";
    WriteAll(oldFile, Bytes(LoginStream(catalog_demo::Server::DemoLogin(), DemoPassword())));
    WriteAll(data.path() / "playerInfo.secret", "VKCRED1 encrypted record");
    WriteAll(data.path() / "playerInfo.key", std::string(32, 'k'));
    Boot("desktop");
    // Checked before the login, so the removal of both files is tied to the start alone.
    EXPECT_FALSE(std::filesystem::exists(data.path() / "playerInfo.secret"));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "playerInfo.key"));
    EXPECT_EQ(login->loginUserName->text(), catalog_demo::Server::DemoLogin());
    EXPECT_EQ(login->loginPassWord->text(), DemoPassword());

    // Nothing is typed: the name and password taken from the old file have to be good enough to
    // sign in.
    ClickEnter();
    ASSERT_TRUE(Pump([this] { return MainShown(); }));
    // The remembered login is written off the main thread, so the main window can show before the
    // files have reached their final state.
    SettleRemembered();
    EXPECT_FALSE(std::filesystem::exists(oldFile));
    auto remembered = Remembered();
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->name, catalog_demo::Server::DemoLogin());
    EXPECT_EQ(remembered->password, std::nullopt);
    EXPECT_EQ(FilesHolding(DemoPassword()), std::vector<std::string>{});
    EXPECT_TRUE(LogHas("only the login name is remembered, not the password"));
}

// The two sources hold different names, so the form shows which one was used. The empty password
// shows that they are not mixed: "pw-old" must not appear beside "bob".
TEST_F(AccountTest, TheRememberedNameWinsOverTheOldFile) {
    StartRecorder();
    const auto written = account::RememberedLogin::WriteNow(data.path(), "bob", "pw-b");
    EXPECT_TRUE(written.nameStored);
    EXPECT_FALSE(written.passwordStored);
    WriteAll(data.path() / "playerInfo.dat", Bytes(LoginStream("old", "pw-old")));
    Boot("phone");
    EXPECT_EQ(login->loginUserName->text(), "bob");
    EXPECT_EQ(login->loginPassWord->text(), "");
}

struct BadFile {
    // Serves as failure text and as the test name's suffix, so it must be unique in the list and
    // hold only letters, digits, underscores and spaces.
    const char* what;
    std::string bytes;
};

class UnreadableOldFileTest : public AccountTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnreadableOldFileTest, IsTreatedAsAbsent) {
    StartRecorder();
    WriteAll(data.path() / "playerInfo.dat", GetParam().bytes);
    Boot("desktop");
    EXPECT_EQ(login->loginUserName->text(), "") << GetParam().what;
    EXPECT_EQ(login->loginPassWord->text(), "") << GetParam().what;
    EXPECT_TRUE(login->isLogin);
}

// Three of the cases are built from one well-formed stream, so the damage itself is what the
// reader has to notice. "huge" keeps that stream whole and adds 8388608 zero bytes: a reader that
// ignored the excess would fill in "carol" and fail the test.
std::vector<BadFile> BadFiles() {
    const std::string good = Bytes(LoginStream("carol", "pw-c"));
    std::string corrupt = good;
    corrupt[0] = '\x7f';
    return {{"empty", ""},
            {"truncated", good.substr(0, good.size() / 2)},
            {"corrupt header", corrupt},
            {"another format", "{\"name\":\"carol\",\"password\":\"pw-c\"}"},
            {"huge", good + std::string(8 * 1024 * 1024, '\0')}};
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableOldFileTest, ::testing::ValuesIn(BadFiles()),
                         [](const auto& info) {
                             std::string n = info.param.what;
                             // GoogleTest does not accept spaces in parameter names; "corrupt
                             // header" becomes "corrupt_header".
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

}  // namespace
}  // namespace account_test
