// The registration page: the company choice and the submission.
#include <algorithm>

#include "AccountFixture.h"
#include "host/Application.h"

namespace account_test {
namespace {

constexpr const char* kCompanies =
    R"({"data":[{"CompanyId":11,"Companyname":"甲公司"},{"CompanyId":12,"Companyname":"乙公司"},)"
    R"({"CompanyId":13,"Companyname":"甲公司"}],"ResponseStatus":200})";

class RegistrationTest : public AccountTest {
  protected:
    void OpenPage() {
        ClickAt(LoginPath("Form/Register"));
        ASSERT_TRUE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage"));
        ASSERT_TRUE(Settle());
    }
    std::string Caption() { return login->companyDrop->captionText->text; }
    void Fill(const std::string& name, const std::string& password) {
        login->userName->SetText(name);
        login->passWard->SetText(password);
        login->phoneNumber->SetText("13800000000");
        login->e_mail->SetText("x@example.com");
    }
};

// Two companies of one name: the list tells them apart by their ids, and the one chosen is
// the one registered.
TEST_F(RegistrationTest, SameNamedCompaniesAreToldApartAndTheChosenOneIsRegistered) {
    StartRecorder();
    recorder->SetResponse("/api/service/GetCompany",
                          test_support::ScriptedResponse::Body(kCompanies));
    recorder->SetResponse(
        "/api/service/UserRegistration",
        test_support::ScriptedResponse::Body(R"({"ResponseStatus":200,"ResponseMessage":"ok"})"));
    Boot("desktop");
    OpenPage();
    ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/Cancel")));
    OpenPage();  // a second opening replaces the list
    EXPECT_EQ(login->tempNames, (std::vector<std::string>{"甲公司 (11)", "乙公司", "甲公司 (13)"}));
    EXPECT_EQ(login->companyIds, (std::vector<std::int32_t>{11, 12, 13}));
    EXPECT_EQ(login->companyDrop->options.size(), 3u);
    EXPECT_EQ(Caption(), "甲公司 (11)");

    login->companyDrop->SetValue(2);
    EXPECT_EQ(Caption(), "甲公司 (13)");
    Fill("newbie", "pw-9");
    ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/Submit")));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage"));
    std::string body;
    for (const auto& r : recorder->Requests())
        if (r.path == "/api/service/UserRegistration") body = r.body;
    EXPECT_EQ(
        body,
        "LoginName=newbie&Password=pw-9&CustomerName=VR&Sex=1&CompanyId=13&Email=x%40example.com"
        "&PhoneNumber=13800000000");
}

TEST_F(RegistrationTest, CaptionMatchingNoCompanyDoesNothingAndCancelCloses) {
    StartRecorder();
    recorder->SetResponse("/api/service/GetCompany",
                          test_support::ScriptedResponse::Body(kCompanies));
    Boot("desktop");
    OpenPage();
    login->companyDrop->captionText->text = "丙公司";
    Fill("newbie", "pw");
    ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/Submit")));
    ASSERT_TRUE(Settle());
    for (const auto& r : recorder->Requests()) EXPECT_NE(r.path, "/api/service/UserRegistration");
    EXPECT_TRUE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage"));
    ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/Cancel")));
    EXPECT_FALSE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage"));
    OpenPage();
    ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/Close")));
    EXPECT_FALSE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage"));
}

// The page is a level over the form: Escape leaves a focused field first, then the page, and
// only then (at the top) asks before quitting.
TEST_F(RegistrationTest, EscapeClosesThePageBeforeAskingToQuit) {
    StartRecorder();
    recorder->SetResponse("/api/service/GetCompany",
                          test_support::ScriptedResponse::Body(kCompanies));
    Boot("desktop");
    OpenPage();
    const std::string page = "Canvas/Windows/LoginWindow(Clone)/RegisterPage";
    const std::string quitWin = "Overlay/QuitWin";
    ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/LoginName")));
    harness->user().PressKey(host::Key::Escape);
    harness->RunFrames(1);
    EXPECT_TRUE(Shown(page));  // the field let go of the focus, nothing else
    harness->user().PressKey(host::Key::Escape);
    harness->RunFrames(1);
    EXPECT_FALSE(Shown(page));
    EXPECT_FALSE(Shown(quitWin));
    harness->user().PressKey(host::Key::Escape);
    harness->RunFrames(1);
    EXPECT_TRUE(Shown(quitWin));
    EXPECT_FALSE(host::Application::quitRequested());
}

// Against the demo service: the dropdown offers its companies, a new account registers and can
// then sign in.
TEST_F(RegistrationTest, NewAccountRegistersWithTheDemoServiceAndSignsIn) {
    StartDemo();
    Boot("phone");
    OpenPage();
    ASSERT_FALSE(login->tempNames.empty());
    EXPECT_EQ(login->compantDir.size(), login->tempNames.size()) << "every option is distinct";
    Fill("fresh-user", "fresh-pass-1");
    ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/Submit")));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage"));
    EXPECT_EQ(login->loginUserName->text(), "fresh-user") << "the new name is in the login form";

    TypeLogin("fresh-user", "fresh-pass-1");
    ClickEnter();
    ASSERT_TRUE(Pump([this] { return MainShown(); })) << Tips();
}

// A registration the service refuses keeps the page open with the service's message in the
// error colour; only a registration it takes closes the page and fills the login name.
TEST_F(RegistrationTest, RefusedRegistrationKeepsThePageOpenWithTheServiceMessage) {
    StartDemo();
    Boot("desktop");
    OpenPage();
    const std::string hint = login->registerTips->text;
    ASSERT_FALSE(hint.empty());
    const host::Color hintColor = login->registerTips->color;
    const int hintSize = login->registerTips->fontSize;
    struct Refusal {
        const char* what;
        std::string name, password, message;
    };
    const Refusal refusals[] = {
        {"taken name", catalog_demo::Server::DemoLogin(), "long-enough-1",
         "登录名已被使用 / The login name is taken"},
        {"short password", "short-pw-user", "12345",
         "密码长度须为 6 至 64 个字符 / The password needs 6 to 64 characters"},
    };
    for (const Refusal& r : refusals) {
        Fill(r.name, r.password);
        ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/Submit"))) << r.what;
        ASSERT_TRUE(Settle()) << r.what;
        EXPECT_TRUE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage")) << r.what;
        EXPECT_EQ(login->registerTips->text, r.message) << r.what;
        EXPECT_EQ(login->registerTips->color, login->errorTips->color) << r.what;
        EXPECT_LE(login->registerTips->preferredHeight(),
                  login->registerTips->viewObject()->rect().height)
            << r.what << ": the whole message fits its line";
        EXPECT_EQ(login->loginUserName->text(), "") << r.what;
        EXPECT_FALSE(Shown("Overlay/Loading")) << r.what;
    }

    Fill("after-refusal", "good-pass-1");
    ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/Submit")));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage"));
    EXPECT_EQ(login->loginUserName->text(), "after-refusal");
    EXPECT_EQ(login->passWard->text(), "") << "the registration's password does not linger";
    OpenPage();
    EXPECT_EQ(login->registerTips->text, hint) << "a new opening shows the hint again";
    EXPECT_EQ(login->registerTips->color, hintColor);
    EXPECT_EQ(login->registerTips->fontSize, hintSize);
}

// An answer without a message still says that the registration was refused; pressing submit
// again while a registration is in flight sends nothing.
TEST_F(RegistrationTest, RefusalWithoutAMessageAndASecondPressWhileInFlight) {
    StartRecorder();
    recorder->SetResponse("/api/service/GetCompany",
                          test_support::ScriptedResponse::Body(kCompanies));
    recorder->SetResponse(
        "/api/service/UserRegistration",
        test_support::ScriptedResponse::Body(R"({"ResponseStatus":500})").Delay(300));
    Boot("desktop");
    JsonData::isChinese = false;
    OpenPage();
    Fill("newbie", "pw-long-1");
    login->RegisterEnterHomePageOnClick(nullptr);
    login->RegisterEnterHomePageOnClick(nullptr);
    ASSERT_TRUE(Settle());
    int sent = 0;
    for (const auto& r : recorder->Requests()) sent += r.path == "/api/service/UserRegistration";
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage"));
    EXPECT_EQ(login->registerTips->text, "Registration refused (status 500)");
    // The button works again once the answer is there.
    login->RegisterEnterHomePageOnClick(nullptr);
    ASSERT_TRUE(Settle());
    sent = 0;
    for (const auto& r : recorder->Requests()) sent += r.path == "/api/service/UserRegistration";
    EXPECT_EQ(sent, 2);
}

// The demo has two companies named "华东贸易有限公司" (ids 2 and 5, the second without guide
// prices): choosing the second registers under it, as the rights of the new account show.
TEST_F(RegistrationTest, TheSecondOfTwoSameNamedDemoCompaniesIsTheOneRegistered) {
    StartDemo();
    Boot("desktop");
    OpenPage();
    const auto& names = login->tempNames;
    const auto second = std::find(names.begin(), names.end(), "华东贸易有限公司 (5)");
    ASSERT_NE(second, names.end()) << ::testing::PrintToString(names);
    EXPECT_NE(std::find(names.begin(), names.end(), "华东贸易有限公司 (2)"), names.end());
    login->companyDrop->SetValue(static_cast<int>(second - names.begin()));
    Fill("second-company", "second-pass-1");
    ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/Submit")));
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage"))
        << login->registerTips->text;

    TypeLogin("second-company", "second-pass-1");
    ClickEnter();
    ASSERT_TRUE(Pump([this] { return MainShown(); })) << Tips();
    EXPECT_FALSE(JsonData::Viewguideprice) << "registered under company 2, which shows prices";
}

// The whole registration by keyboard: Enter moves on from field to field (Tab and Shift+Tab
// too), Enter in the e-mail field submits; then the password and Enter sign in.
TEST_F(RegistrationTest, KeyboardFillsAndSubmitsTheRegistrationThenSignsIn) {
    StartDemo();
    Boot("desktop");
    OpenPage();
    ASSERT_TRUE(harness->Type(LoginPath("RegisterPage/Card/LoginName"), "kbd-user"));
    EXPECT_TRUE(login->passWard->isFocused());
    TypeHere("kbd-pass-1");
    Press(host::Key::Tab);
    EXPECT_TRUE(login->phoneNumber->isFocused());
    Press(host::Key::Tab, true);
    EXPECT_TRUE(login->passWard->isFocused());
    Press(host::Key::Tab);
    TypeHere("13800000001");
    Press(host::Key::Enter);
    EXPECT_TRUE(login->e_mail->isFocused());
    TypeHere("kbd@example.com");
    Press(host::Key::Tab);
    EXPECT_TRUE(login->userName->isFocused()) << "Tab wraps to the first field";
    Press(host::Key::Tab, true);
    EXPECT_TRUE(login->e_mail->isFocused());
    Press(host::Key::Enter);
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage"))
        << login->registerTips->text;
    EXPECT_EQ(login->loginUserName->text(), "kbd-user");

    ASSERT_TRUE(harness->Type(LoginPath("Form/PassWord"), "kbd-pass-1"));
    ASSERT_TRUE(Pump([this] { return MainShown(); })) << Tips();
}

}  // namespace
}  // namespace account_test
