// The login window with the real templates against catalog-demo (and a recording server where
// the requests themselves are checked).
#include <filesystem>

#include "AccountFixture.h"

namespace account_test {
namespace {

class LoginWindowTest : public AccountTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LoginWindowTest, StartSceneOpensTheLoginWindowAndTheDemoAccountSignsIn) {
    StartDemo();
    Boot(GetParam());
    WindowManager* wm = WindowManager::GetInstance();
    ASSERT_NE(wm, nullptr);
    ASSERT_EQ(wm->openedWindowList.size(), 1u);
    EXPECT_EQ(wm->curOpenedWindow.Get(), login);
    EXPECT_TRUE(login->IsActived());
    EXPECT_EQ(Tips(), "");
    EXPECT_EQ(JsonData::mathType, JsonData::MathType::YangPin);
    EXPECT_FALSE(Shown("Overlay/Loading"));
    EXPECT_FALSE(Shown("Overlay/Error"));

    TypeLogin(catalog_demo::Server::DemoLogin(), DemoPassword());
    ClickEnter();
    ASSERT_TRUE(Pump([this] { return MainShown(); })) << Tips();
    ASSERT_TRUE(Settle());

    // The main window is on top; the full window hid and deactivated the login window.
    ASSERT_EQ(wm->openedWindowList.size(), 2u);
    AWindowBase* top = wm->curOpenedWindow.Get();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->WinType, EWindowType::MainWindow);
    EXPECT_TRUE(top->IsActived());
    EXPECT_FALSE(login->IsActived());
    EXPECT_FALSE(login->viewObject()->activeSelf());
    if (GetParam() == "phone") {
        EXPECT_NE(top->viewObject()->GetComponent<Phone_MainWindow>(), nullptr);
    } else {
        EXPECT_NE(top->viewObject()->GetComponent<MainWindow>(), nullptr);
    }
    EXPECT_GT(JsonData::cid, 0);
    EXPECT_EQ(JsonData::userName.value_or(""), catalog_demo::Server::DemoLogin());
    EXPECT_TRUE(login->isLogin);
    EXPECT_FALSE(Shown("Overlay/Loading"));

    // Without a Secret Service only the name is remembered, and the log says why.
    auto remembered = Remembered();
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->name, catalog_demo::Server::DemoLogin());
    EXPECT_EQ(remembered->password, std::nullopt);
    EXPECT_TRUE(LogHas("only the login name is remembered, not the password: no Secret Service"));
}

// The keys of the login form: Enter in the name moves to the password (Tab and Shift+Tab move
// between the two), Enter in the password signs in.
TEST_P(LoginWindowTest, EnterAndTabWalkTheLoginFormAndEnterSignsIn) {
    StartDemo();
    Boot(GetParam());
    ASSERT_TRUE(harness->Type(LoginPath("Form/UserName"), catalog_demo::Server::DemoLogin()));
    EXPECT_TRUE(login->loginPassWord->isFocused()) << "Enter in the name goes to the password";
    EXPECT_TRUE(login->isLogin) << "and does not sign in with an empty password";
    Press(host::Key::Tab, true);
    EXPECT_TRUE(login->loginUserName->isFocused());
    Press(host::Key::Tab);
    EXPECT_TRUE(login->loginPassWord->isFocused());
    TypeHere(DemoPassword());
    Press(host::Key::Enter);
    ASSERT_TRUE(Pump([this] { return MainShown(); })) << Tips();
}

// With both fields filled (a remembered login), Enter in the name signs in at once.
TEST_P(LoginWindowTest, EnterInTheNameSignsInWhenThePasswordIsFilled) {
    StartDemo();
    Boot(GetParam());
    TypeLogin(catalog_demo::Server::DemoLogin(), DemoPassword());
    ASSERT_TRUE(harness->Type(LoginPath("Form/UserName"), ""));
    ASSERT_TRUE(Pump([this] { return MainShown(); })) << Tips();
}

INSTANTIATE_TEST_SUITE_P(Layouts, LoginWindowTest, ::testing::Values("desktop", "phone"));

// The password never reaches the data folder, a log line or a shown text in the clear.
TEST_F(AccountTest, PasswordIsNeverStoredLoggedOrShownInTheClear) {
    StartDemo();
    Boot("desktop");
    const std::string password = DemoPassword();
    TypeLogin(catalog_demo::Server::DemoLogin(), password);
    ClickEnter();
    ASSERT_TRUE(Pump([this] { return MainShown(); }));
    ASSERT_TRUE(Settle());

    SettleRemembered();
    EXPECT_TRUE(std::filesystem::exists(data.path() / "playerInfo.name"));
    EXPECT_EQ(FilesHolding(password), std::vector<std::string>{});
    for (const auto& line : Log()) EXPECT_EQ(line.find(password), std::string::npos) << line;
    for (host::Text* t : harness->scene().FindObjectsOfType<host::Text>(true))
        EXPECT_EQ(t->text.find(password), std::string::npos) << t->viewObject()->Path();
    // The password field shows a mask.
    EXPECT_EQ(login->loginPassWord->contentType, host::InputField::ContentType::Password);
}

struct MessageCase {
    bool chinese;
    const char* message;
};

class LoginMessageTest : public AccountTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(LoginMessageTest, EmptyFieldsAndWrongPasswordShowTheMessageAndTheButtonWorksAgain) {
    StartDemo();
    Boot("desktop");
    JsonData::isChinese = GetParam().chinese;

    TypeLogin("", "x");
    ClickEnter();
    EXPECT_EQ(Tips(), GetParam().message);
    EXPECT_FALSE(Shown("Overlay/Loading"));

    login->errorTips->text.clear();
    TypeLogin(catalog_demo::Server::DemoLogin(), "not-the-password");
    ClickEnter();
    ASSERT_TRUE(Pump([this] { return !Tips().empty(); }));
    EXPECT_EQ(Tips(), GetParam().message);
    EXPECT_TRUE(login->isLogin);
    EXPECT_FALSE(MainShown());
    EXPECT_FALSE(Remembered());

    TypeLogin(catalog_demo::Server::DemoLogin(), DemoPassword());
    ClickEnter();
    ASSERT_TRUE(Pump([this] { return MainShown(); }));
}

INSTANTIATE_TEST_SUITE_P(Languages, LoginMessageTest,
                         ::testing::Values(MessageCase{true, "用户名或密码错误"},
                                           MessageCase{false, "Wrong user name or password"}));

// While a login is in flight further presses send nothing; what is remembered is what was
// sent, even when the inputs change while the answer is on its way.
TEST_F(AccountTest, LoginButtonPressedTwiceSendsOneRequest) {
    StartRecorder();
    recorder->SetResponse(
        "/api/service/login",
        test_support::ScriptedResponse::Body(
            R"({"data":{"CustomerID":"7","Sex":1,"Email":"a@b.c","PhoneNumber":"1"},"ResponseStatus":"200"})")
            .Delay(400));
    Boot("desktop");
    TypeLogin("alice", "secret-1");
    ClickEnter();
    EXPECT_FALSE(login->isLogin);
    EXPECT_TRUE(Shown("Overlay/Loading"));
    // The loading panel covers the form; presses that still reach the button send nothing.
    TypeLogin("mallory", "other");
    login->EnterOnClick(nullptr);
    login->EnterOnClick(nullptr);
    ASSERT_TRUE(Pump([this] { return MainShown(); }));
    ASSERT_TRUE(Settle());
    int logins = 0;
    for (const auto& r : recorder->Requests())
        if (r.path == "/api/service/login") {
            ++logins;
            EXPECT_EQ(r.body, "LoginName=alice&LoginPwd=secret-1");
        }
    EXPECT_EQ(logins, 1);
    auto remembered = Remembered();
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->name, "alice");
}

// A transport failure gives the same message and the error panel; the button works again.
TEST_F(AccountTest, LoginTransportFailureShowsMessageAndErrorPanel) {
    StartRecorder();
    recorder->SetResponse("/api/service/login",
                          test_support::ScriptedResponse::Status(500, "Internal Server Error"));
    Boot("desktop");
    TypeLogin("alice", "pw");
    ClickEnter();
    ASSERT_TRUE(Pump([this] { return !Tips().empty(); }));
    EXPECT_EQ(Tips(), "用户名或密码错误");
    EXPECT_TRUE(Shown("Overlay/Error"));
    EXPECT_TRUE(login->isLogin);
    ASSERT_TRUE(harness->Click("Overlay/Error/Card/Close"));
    EXPECT_FALSE(Shown("Overlay/Error"));
}

}  // namespace
}  // namespace account_test
