#pragma once
// The login window: sign in with a login name and a password, or register a new account for
// one of the companies the service offers. The last successful login is remembered (see
// account/RememberedLogin.h) and filled into the form when the window is created.
//
// Keys: Tab and Shift+Tab move between the fields of the login form (name, password) and of the
// registration page (login name, password, phone number, e-mail). Enter in the password field
// signs in; Enter in the name field moves to the password field, or signs in when the password
// is filled too. Enter in a registration field moves to the next one, and in the last one
// (e-mail) submits the registration.
//
// Registration: the page closes only when the service took the registration (ResponseStatus
// 200); the login form then holds the new login name. A refusal (a taken name, a short
// password…) keeps the page open with the service's message in `registerTips`.
//
// Only the login button is bound by the window itself; the registration buttons are bound by
// the template through LoginWindowButton components.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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
    // The message line of the registration page (its hint, replaced by the service's message
    // when a registration is refused).
    host::Ref<host::Text> registerTips;
    // The company ids, in the order of `tempNames`: what the chosen option registers under.
    std::vector<std::int32_t> companyIds;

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
    void JudgeRegister(const std::shared_ptr<JsonData::Register>& CallBackData);
    void RegisterHomePageCancelOnClick(host::ViewObject* go);
    void RegisterHomePageEnterOnClick(host::ViewObject* go);

    // The message of a refused or failed login in the session's language.
    static const char* LoginErrorMessage();
    // The option text of each company, in answer order: its name, followed by its id in
    // brackets when another company of the answer has the same name ("华东贸易有限公司 (5)").
    static std::vector<std::string> CompanyOptions(const std::vector<JsonData::Company>& companies);
    // Whether a registration request is in flight.
    bool IsRegistering() const;

  private:
    static std::string TextOf(const host::Ref<host::InputField>& field);
    void SetTips(const std::string& text);
    void ShowRegisterPage(bool shown);
    // The registration page's message line: the configured hint, or a refusal in error colour.
    void ShowRegisterHint();
    void ShowRegisterRefusal(const std::string& message);
    // Tab order and Enter of both forms.
    void BindFormKeys();
    void OnLoginNameSubmit();
    void OnRegisterFieldSubmit(host::InputField* field);
    // Fills the form with the remembered login unless the user has typed in the meantime.
    void FillRemembered(const std::string& name, const std::optional<std::string>& password);

    // The name and password of the login in flight: what is remembered when it succeeds
    // (the inputs may have been edited while the answer was on its way).
    PlayerData submitted_;
    // The texts the form had when the remembered login was asked for.
    std::string nameBeforeLoad_, passwordBeforeLoad_;
    // The registration page's hint as configured.
    std::string registerHint_;
    host::Color registerHintColor_;
    int registerHintSize_ = 0;
    // The request task of the registration in flight (0: none), and the login name it sends.
    std::uint64_t registerTask_ = 0;
    std::string registeredName_;
};

// Binds a click on its own view object to one of the login window's registration handlers.
class LoginWindowButton : public host::Component {
  public:
    enum class Action { Register, RegisterSubmit, RegisterCancel, RegisterLeave };
    host::Ref<LoginWindow> window;
    Action action = Action::Register;
    void Start() override;
};
