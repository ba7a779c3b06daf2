// The registration page: the company choice and the submission.
#include "AccountFixture.h"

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

TEST_F(RegistrationTest, DuplicateCompanyNamesKeepTheFirstIdAndReopeningShowsEachOnce) {
    StartRecorder();
    recorder->SetResponse("/api/service/GetCompany", support::ScriptedResponse::Body(kCompanies));
    recorder->SetResponse("/api/service/UserRegistration",
                          support::ScriptedResponse::Body(R"({"ResponseMessage":"ok"})"));
    Boot("desktop");
    OpenPage();
    ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/Cancel")));
    OpenPage();  // a second opening replaces the list
    EXPECT_EQ(login->tempNames, (std::vector<std::string>{"甲公司", "乙公司", "甲公司"}));
    EXPECT_EQ(login->companyDrop->options.size(), 3u);
    EXPECT_EQ(login->compantDir.size(), 2u);
    EXPECT_EQ(login->compantDir.at("甲公司"), 11);
    EXPECT_EQ(Caption(), "甲公司");

    // Choosing the second "甲公司" still registers with the first one's id.
    login->companyDrop->SetValue(2);
    Fill("newbie", "pw-9");
    ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/Submit")));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage"));
    std::string body;
    for (const auto& r : recorder->Requests())
        if (r.path == "/api/service/UserRegistration") body = r.body;
    EXPECT_EQ(
        body,
        "LoginName=newbie&Password=pw-9&CustomerName=VR&Sex=1&CompanyId=11&Email=x%40example.com"
        "&PhoneNumber=13800000000");
}

TEST_F(RegistrationTest, CaptionMatchingNoCompanyDoesNothingAndCancelCloses) {
    StartRecorder();
    recorder->SetResponse("/api/service/GetCompany", support::ScriptedResponse::Body(kCompanies));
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

// Against the demo service: the dropdown offers its companies, a new account registers and can
// then sign in.
TEST_F(RegistrationTest, NewAccountRegistersWithTheDemoServiceAndSignsIn) {
    StartDemo();
    Boot("phone");
    OpenPage();
    ASSERT_FALSE(login->tempNames.empty());
    EXPECT_LT(login->compantDir.size(), login->tempNames.size());  // the demo has a duplicate
    Fill("fresh-user", "fresh-pass-1");
    ASSERT_TRUE(harness->Click(LoginPath("RegisterPage/Card/Submit")));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(Shown("Canvas/Windows/LoginWindow(Clone)/RegisterPage"));

    TypeLogin("fresh-user", "fresh-pass-1");
    ClickEnter();
    ASSERT_TRUE(Pump([this] { return MainShown(); })) << Tips();
}

}  // namespace
}  // namespace account_test
