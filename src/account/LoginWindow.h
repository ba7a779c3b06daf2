#pragma once
// The login window: sign in with a login name and a password, or register a new account for
// one of the companies the service offers. The last successful login is remembered (see
// account/RememberedLogin.h) and filled into the form when the window is created.
//
// Only the login button is bound by the window itself; the registration buttons are bound by
// the template through LoginWindowButton components.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/Dropdown.h"
#include "host/Graphics.h"
#include "host/InputField.h"
#include "host/Object.h"
#include "service/JsonData.h"
#include "shell/AWindowBase.h"

class LoginWindow : public AWindowBase {
  public:
    // The remembered login.
    struct PlayerData {
        std::string name;
        std::string password;
    };

    host::Ref<host::Text> errorTips;
    host::Ref<host::ViewObject> enterBtn;
    host::Ref<host::ViewObject> registerBtn;
    host::Ref<host::ViewObject> registerEnterBtn;
    host::Ref<host::ViewObject> registerCancelBtn;
    host::Ref<host::ViewObject> registerHomePageBtn;
    host::Ref<host::ViewObject> registerHomePage;
    host::Ref<host::Dropdown> companyDrop;
    std::vector<std::string> tempNames;
    host::Ref<host::InputField> passWard;
    host::Ref<host::InputField> userName;
    host::Ref<host::InputField> phoneNumber;
    host::Ref<host::InputField> e_mail;
    std::map<std::string, std::int32_t> compantDir;
    host::Ref<host::InputField> loginPassWord;
    host::Ref<host::InputField> loginUserName;
    bool isLogin = true;

    // The customer name sent with a registration (the form has no name field).
    static constexpr const char* kRegisterCustomerName = "VR";

    void Awake() override;

    void Load();
    void EnterOnClick(host::ViewObject* go);
    void LoginJudge(bool b);
    void CreatePlayData(const std::string& n, const std::string& p);
    void RegisterOnClick(host::ViewObject* go);
    void GetCompany(const std::shared_ptr<JsonData::GetCompang>& TempData);
    void UpdateDropdownView(const std::vector<std::string>& showNames);
    void RegisterEnterHomePageOnClick(host::ViewObject* go);
    void JudgeRegister(const JsonData::String& CallBackData);
    void RegisterHomePageCancelOnClick(host::ViewObject* go);
    void RegisterHomePageEnterOnClick(host::ViewObject* go);

    // The message of a refused or failed login in the session's language.
    static const char* LoginErrorMessage();

  private:
    static std::string TextOf(const host::Ref<host::InputField>& field);
    void SetTips(const std::string& text);
    void ShowRegisterPage(bool shown);

    // The name and password of the login in flight: what is remembered when it succeeds
    // (the inputs may have been edited while the answer was on its way).
    PlayerData submitted_;
};

// Binds a click on its own view object to one of the login window's registration handlers.
class LoginWindowButton : public host::Component {
  public:
    enum class Action { Register, RegisterSubmit, RegisterCancel, RegisterLeave };
    host::Ref<LoginWindow> window;
    Action action = Action::Register;
    void Start() override;
};
