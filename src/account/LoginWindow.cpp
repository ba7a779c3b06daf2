/*
 * Runs the login form and the registration page on top of it. Awake binds the controls and asks
 * for the remembered login; a click or Enter leads to EnterOnClick, whose request answers in
 * LoginJudge. Registration goes from RegisterOnClick, which fetches the companies, through
 * RegisterEnterHomePageOnClick to JudgeRegister. Answers arrive through callbacks that hold a
 * reference to the window and do nothing once it is gone. The flag isLogin and the task id
 * registerTask_ keep a second request from starting while one is running.
 */
#include "account/LoginWindow.h"

#include <algorithm>
#include <map>

#include "account/RememberedLogin.h"
#include "host/Scene.h"
#include "platform/Log.h"
#include "service/NetWork.h"
#include "shell/BackStack.h"
#include "shell/ClickBinding.h"
#include "shell/WindowManager.h"

namespace {
void Show(const host::Ref<host::ViewObject>& object, bool shown) {
    if (host::ViewObject* o = object.Get()) o->SetActive(shown);
}

// The error colour of the design, for a window whose message line is not configured.
constexpr host::Color kErrorColor(0xD9 / 255.0f, 0x30 / 255.0f, 0x25 / 255.0f);

// The answer's ResponseStatus when the service took a registration.
constexpr std::int32_t kRegistered = 200;
}  // namespace

const char* LoginWindow::LoginErrorMessage() {
    return JsonData::isChinese ? "用户名或密码错误" : "Wrong user name or password";
}

// A field that is not configured reads as empty, so the callers treat it like one left blank.
std::string LoginWindow::TextOf(const host::Ref<host::InputField>& field) {
    return field ? field->text() : std::string();
}

void LoginWindow::SetTips(const std::string& text) {
    if (host::Text* t = errorTips.Get()) t->text = text;
}

// Opening and closing both go through here, which keeps the back stack in step with what is
// visible. The callback given to Push calls this method again with false, and that call hides the
// page and removes its entry.
void LoginWindow::ShowRegisterPage(bool shown) {
    Show(registerHomePage, shown);
    // The page is a level over the login form: Escape and the back key close it.
    if (host::ViewObject* page = registerHomePage.Get()) {
        if (shown) {
            shell::BackStack::Push(page, [self = host::Ref<LoginWindow>(this)] {
                if (LoginWindow* w = self.Get()) w->ShowRegisterPage(false);
            });
        } else {
            shell::BackStack::Forget(page);
        }
    }
}

void LoginWindow::Awake() {
    AWindowBase::Awake();
    if (host::ViewObject* b = enterBtn.Get()) {
        shell::BindClick(b, [this, b] { EnterOnClick(b); });
    }
    // Kept before anything can overwrite the line: a refusal changes its text, colour and font
    // size, and ShowRegisterHint puts these three back.
    if (host::Text* t = registerTips.Get()) {
        registerHint_ = t->text;
        registerHintColor_ = t->color;
        registerHintSize_ = t->fontSize;
    }
    BindFormKeys();
    Load();
    SetTips("");
    JsonData::mathType = JsonData::MathType::YangPin;
}

// Sets up two separate tab rings, one for each form. The handlers look the window up again at each
// Enter and skip it if it no longer exists.
void LoginWindow::BindFormKeys() {
    host::Selectable::SetTabOrder({loginUserName.Get(), loginPassWord.Get()});
    host::Selectable::SetTabOrder(
        {userName.Get(), passWard.Get(), phoneNumber.Get(), e_mail.Get()});
    const host::Ref<LoginWindow> self(this);
    if (host::InputField* f = loginUserName.Get()) {
        f->onSubmit.Add([self](const std::string&) {
            if (LoginWindow* w = self.Get()) w->OnLoginNameSubmit();
        });
    }
    if (host::InputField* f = loginPassWord.Get()) {
        f->onSubmit.Add([self](const std::string&) {
            if (LoginWindow* w = self.Get()) w->EnterOnClick(w->enterBtn.Get());
        });
    }
    for (const host::Ref<host::InputField>& field : {userName, passWard, phoneNumber, e_mail}) {
        host::InputField* f = field.Get();
        if (!f) continue;
        f->onSubmit.Add([self, f](const std::string&) {
            if (LoginWindow* w = self.Get()) w->OnRegisterFieldSubmit(f);
        });
    }
}

// Moves on to the password only when that field exists and is blank. Otherwise it tries to sign
// in, and EnterOnClick reports a name that is still empty.
void LoginWindow::OnLoginNameSubmit() {
    host::InputField* password = loginPassWord.Get();
    if (password && TextOf(loginPassWord).empty()) {
        password->Select();
        return;
    }
    EnterOnClick(enterBtn.Get());
}

void LoginWindow::OnRegisterFieldSubmit(host::InputField* field) {
    if (field == e_mail.Get()) {
        RegisterEnterHomePageOnClick(registerEnterBtn.Get());
        return;
    }
    if (host::Selectable* next = field->FindSelectableOnNext()) next->Select();
}

// The two texts have to be taken before Read is called, since FillRemembered compares the form
// with them to see whether the user has typed.
void LoginWindow::Load() {
    nameBeforeLoad_ = TextOf(loginUserName);
    passwordBeforeLoad_ = TextOf(loginPassWord);
    account::RememberedLogin::Read(
        [self = host::Ref<LoginWindow>(this)](std::optional<account::RememberedCredentials> found) {
            LoginWindow* w = self.Get();
            if (w && found) w->FillRemembered(found->name, found->password);
        });
}

// A remembered login without a password fills in the name and clears the password field.
void LoginWindow::FillRemembered(const std::string& name,
                                 const std::optional<std::string>& password) {
    // The answer comes a few frames later: what the user typed meanwhile stays.
    if (TextOf(loginUserName) != nameBeforeLoad_ || TextOf(loginPassWord) != passwordBeforeLoad_)
        return;
    // A login is already on its way, so the form is left as submitted.
    if (!isLogin) return;
    if (host::InputField* f = loginUserName.Get()) f->SetText(name);
    if (host::InputField* f = loginPassWord.Get()) f->SetText(password.value_or(""));
}

// Blank input is reported first, even while a login is running. After that a click during a
// running login is ignored without a message.
void LoginWindow::EnterOnClick(host::ViewObject*) {
    const std::string name = TextOf(loginUserName);
    const std::string password = TextOf(loginPassWord);
    if (name.empty() || password.empty()) {
        SetTips(LoginErrorMessage());
        return;
    }
    if (!isLogin) return;
    NetWork* net = NetWork::GetInstance();
    if (!net) {
        // Without the service client no answer would ever come and the button would stay
        // dead; report the failed login instead.
        platform::Log::Error("login: there is no service client");
        SetTips(LoginErrorMessage());
        return;
    }
    submitted_ = {name, password};
    // Set before the request is started: if the answer came during Create, setting it afterwards
    // would undo the release in LoginJudge and leave the button dead.
    isLogin = false;
    net->Create(net->PostLogin(
        [self = host::Ref<LoginWindow>(this)](bool b) {
            if (LoginWindow* w = self.Get()) w->LoginJudge(b);
        },
        name, password));
}

// Releases the button first, so that a refused login can be tried again. On success it remembers
// the submitted pair, not the present texts of the fields, and then clears its own copy of the
// password.
void LoginWindow::LoginJudge(bool b) {
    isLogin = true;
    if (!b) {
        SetTips(LoginErrorMessage());
        return;
    }
    SetTips("");
    WindowManager::OpenWindow(EWindowType::MainWindow, {}, {WindowArg(std::string())});
    CreatePlayData(submitted_.name, submitted_.password);
    submitted_ = {};
}

void LoginWindow::CreatePlayData(const std::string& n, const std::string& p) {
    account::RememberedLogin::Write(n, p);
}

// Asks the task list instead of keeping a flag, because registerTask_ holds its id after the
// request has ended. The registration therefore counts as over however the task finished, also
// when no usable answer came.
bool LoginWindow::IsRegistering() const {
    if (registerTask_ == 0) return false;
    NetWork* net = NetWork::GetInstance();
    host::Scene* scene = net && net->viewObject() ? net->viewObject()->scene() : nullptr;
    return scene && scene->tasks().IsRunning(registerTask_);
}

void LoginWindow::ShowRegisterHint() {
    host::Text* t = registerTips.Get();
    if (!t) return;
    t->text = registerHint_;
    t->color = registerHintColor_;
    t->fontSize = registerHintSize_;
}

// Uses the colour of the login form's message line, or kErrorColor when that line is missing.
void LoginWindow::ShowRegisterRefusal(const std::string& message) {
    host::Text* t = registerTips.Get();
    if (!t) return;
    t->text = message;
    const host::Text* loginTips = errorTips.Get();
    t->color = loginTips ? loginTips->color : kErrorColor;
    // A message longer than the line gets a smaller font (down to 60 %) rather than lose its end.
    t->fontSize = registerHintSize_;
    const float room = t->viewObject() ? t->viewObject()->rect().height : 0;
    // With a configured size of 20 the limit is 20 * 6 / 10 = 12, so the loop takes at most eight
    // steps. The lower bound of 1 keeps a tiny configured size from giving 0. A line without a
    // view object has room 0 and is not shrunk.
    const int smallest = std::max(1, registerHintSize_ * 6 / 10);
    while (room > 0 && t->fontSize > smallest && t->preferredHeight() > room) --t->fontSize;
}

// The page opens at once and the company list follows when it arrives. Each opening asks for the
// list again; without a service client the page shows whatever list it had.
void LoginWindow::RegisterOnClick(host::ViewObject*) {
    ShowRegisterPage(true);
    ShowRegisterHint();
    NetWork* net = NetWork::GetInstance();
    if (!net) return;
    net->Create(net->GetCompany([self = host::Ref<LoginWindow>(this)](auto answer) {
        if (LoginWindow* w = self.Get()) w->GetCompany(std::move(answer));
    }));
}

std::vector<std::string> LoginWindow::CompanyOptions(
    const std::vector<JsonData::Company>& companies) {
    // Names are counted in a first pass, so that the first of two equal names gets its id as well.
    // Companies "A" (5), "B" (9) and "A" (7) give "A (5)", "B" and "A (7)". A company without a
    // name counts as an empty one.
    std::map<std::string, int> uses;
    for (const JsonData::Company& company : companies) ++uses[company.Companyname.value_or("")];
    std::vector<std::string> options;
    options.reserve(companies.size());
    for (const JsonData::Company& company : companies) {
        std::string name = company.Companyname.value_or("");
        if (uses[name] > 1) name += " (" + std::to_string(company.CompanyId) + ")";
        options.push_back(std::move(name));
    }
    return options;
}

// Rebuilds the lists from scratch, so an answer without data empties the dropdown. Entry i of
// tempNames and of companyIds must belong to the same company, because registration looks up the
// id by the position of the chosen option.
void LoginWindow::GetCompany(const std::shared_ptr<JsonData::GetCompang>& TempData) {
    compantDir.clear();
    tempNames.clear();
    companyIds.clear();
    if (TempData && TempData->data) {
        const std::vector<JsonData::Company>& companies = *TempData->data;
        tempNames = CompanyOptions(companies);
        for (std::size_t i = 0; i < companies.size(); ++i) {
            companyIds.push_back(companies[i].CompanyId);
            compantDir.emplace(tempNames[i], companies[i].CompanyId);
        }
    }
    UpdateDropdownView(tempNames);
}

void LoginWindow::UpdateDropdownView(const std::vector<std::string>& showNames) {
    host::Dropdown* drop = companyDrop.Get();
    if (!drop) return;
    drop->ClearOptions();
    drop->AddOptions(showNames);
    // Selects the first option without running the dropdown's change handlers. The caption is then
    // set to the same text, because RegisterEnterHomePageOnClick refuses a caption that differs
    // from the chosen option.
    drop->SetValueWithoutNotify(0);
    drop->RefreshShownValue();
    if (host::Text* caption = drop->captionText.Get())
        caption->text = showNames.empty() ? std::string() : showNames.front();
}

void LoginWindow::RegisterEnterHomePageOnClick(host::ViewObject*) {
    host::Dropdown* drop = companyDrop.Get();
    if (!drop) return;
    // One registration at a time: further clicks or Enter presses are ignored until the running
    // task ends.
    if (IsRegistering()) return;
    // The chosen option, by its place in the list: two companies may share a name. A caption
    // that is not the chosen option's text chooses nothing.
    const host::Text* caption = drop->captionText.Get();
    const std::string chosen = caption ? caption->text : drop->captionString();
    const int index = drop->value();
    // The sign is tested before the cast, which would turn -1 into a huge index. An empty list
    // fails here too, since index 0 is not below size 0.
    if (index < 0 || static_cast<std::size_t>(index) >= companyIds.size() ||
        tempNames[static_cast<std::size_t>(index)] != chosen) {
        return;
    }
    NetWork* net = NetWork::GetInstance();
    host::Scene* scene = net && net->viewObject() ? net->viewObject()->scene() : nullptr;
    if (!scene) return;

    JsonData::VRClientCustomerStoreRequestModel model;
    model.LoginName = TextOf(userName);
    model.Password = TextOf(passWard);
    model.PhoneNumber = TextOf(phoneNumber);
    model.CustomerName = std::string(kRegisterCustomerName);
    model.Sex = 1;
    model.CompanyId = companyIds[static_cast<std::size_t>(index)];
    model.Email = TextOf(e_mail);
    // Kept apart from the input, which the user may edit before JudgeRegister puts the name into
    // the login form.
    registeredName_ = TextOf(userName);
    // Removes the refusal of an earlier attempt before the new request starts.
    ShowRegisterHint();
    registerTask_ =
        scene->tasks().Start(net, net->PostRegisterAnswer(
                                      [self = host::Ref<LoginWindow>(this)](
                                          const std::shared_ptr<JsonData::Register>& answer) {
                                          if (LoginWindow* w = self.Get()) w->JudgeRegister(answer);
                                      },
                                      std::move(model)));
}

// A null answer leaves the page and its fields as they are, so the user can submit again. A
// refusal without a message gets one built from the status: 409 gives "Registration refused
// (status 409)".
void LoginWindow::JudgeRegister(const std::shared_ptr<JsonData::Register>& CallBackData) {
    if (!CallBackData) return;
    if (CallBackData->ResponseStatus != kRegistered) {
        std::string message = CallBackData->ResponseMessage.value_or("");
        if (message.empty()) {
            const std::string status = std::to_string(CallBackData->ResponseStatus);
            message = JsonData::isChinese ? "注册未成功（状态 " + status + "）"
                                          : "Registration refused (status " + status + ")";
        }
        platform::Log::Warning("registration refused: status " +
                               std::to_string(CallBackData->ResponseStatus));
        ShowRegisterRefusal(message);
        return;
    }
    // Registered: back to the login form with the new name in it.
    for (const host::Ref<host::InputField>& field : {userName, passWard, phoneNumber, e_mail})
        if (host::InputField* f = field.Get()) f->SetText("");
    ShowRegisterHint();
    ShowRegisterPage(false);
    if (host::InputField* f = loginUserName.Get()) f->SetText(registeredName_);
    if (host::InputField* f = loginPassWord.Get()) f->SetText("");
    SetTips("");
}

void LoginWindow::RegisterHomePageCancelOnClick(host::ViewObject*) {
    ShowRegisterPage(false);
}

void LoginWindow::RegisterHomePageEnterOnClick(host::ViewObject*) {
    ShowRegisterPage(false);
}

// The window and the action are read at each click, not when the click is bound, so a later change
// to either takes effect. With no window set, the click does nothing.
void LoginWindowButton::Start() {
    host::ViewObject* self = viewObject();
    shell::BindClick(self, [this, self] {
        LoginWindow* w = window.Get();
        if (!w) return;
        switch (action) {
            case Action::Register:
                w->RegisterOnClick(self);
                break;
            case Action::RegisterSubmit:
                w->RegisterEnterHomePageOnClick(self);
                break;
            case Action::RegisterCancel:
                w->RegisterHomePageCancelOnClick(self);
                break;
            case Action::RegisterLeave:
                w->RegisterHomePageEnterOnClick(self);
                break;
        }
    });
}
