#include "account/LoginWindow.h"

#include "account/RememberedLogin.h"
#include "platform/Log.h"
#include "service/NetWork.h"
#include "shell/ClickBinding.h"
#include "shell/WindowManager.h"

namespace {
void Show(const host::Ref<host::ViewObject>& object, bool shown) {
    if (host::ViewObject* o = object.Get()) o->SetActive(shown);
}
}  // namespace

const char* LoginWindow::LoginErrorMessage() {
    return JsonData::isChinese ? "用户名或密码错误" : "Wrong user name or password";
}

std::string LoginWindow::TextOf(const host::Ref<host::InputField>& field) {
    return field ? field->text() : std::string();
}

void LoginWindow::SetTips(const std::string& text) {
    if (host::Text* t = errorTips.Get()) t->text = text;
}

void LoginWindow::ShowRegisterPage(bool shown) {
    Show(registerHomePage, shown);
}

void LoginWindow::Awake() {
    AWindowBase::Awake();
    if (host::ViewObject* b = enterBtn.Get()) {
        shell::BindClick(b, [this, b] { EnterOnClick(b); });
    }
    Load();
    SetTips("");
    JsonData::mathType = JsonData::MathType::YangPin;
}

void LoginWindow::Load() {
    const auto remembered = account::RememberedLogin::Read();
    if (!remembered) return;
    if (host::InputField* f = loginUserName.Get()) f->SetText(remembered->name);
    if (host::InputField* f = loginPassWord.Get()) f->SetText(remembered->password);
}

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
    isLogin = false;
    net->Create(net->PostLogin(
        [self = host::Ref<LoginWindow>(this)](bool b) {
            if (LoginWindow* w = self.Get()) w->LoginJudge(b);
        },
        name, password));
}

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

void LoginWindow::RegisterOnClick(host::ViewObject*) {
    ShowRegisterPage(true);
    NetWork* net = NetWork::GetInstance();
    if (!net) return;
    net->Create(net->GetCompany([self = host::Ref<LoginWindow>(this)](auto answer) {
        if (LoginWindow* w = self.Get()) w->GetCompany(std::move(answer));
    }));
}

void LoginWindow::GetCompany(const std::shared_ptr<JsonData::GetCompang>& TempData) {
    compantDir.clear();
    tempNames.clear();
    if (TempData && TempData->data) {
        for (const JsonData::Company& company : *TempData->data) {
            const std::string name = company.Companyname.value_or("");
            tempNames.push_back(name);
            // A name that occurs twice keeps the first company's id.
            compantDir.emplace(name, company.CompanyId);
        }
    }
    UpdateDropdownView(tempNames);
}

void LoginWindow::UpdateDropdownView(const std::vector<std::string>& showNames) {
    host::Dropdown* drop = companyDrop.Get();
    if (!drop) return;
    drop->ClearOptions();
    drop->AddOptions(showNames);
    drop->SetValueWithoutNotify(0);
    drop->RefreshShownValue();
    if (host::Text* caption = drop->captionText.Get())
        caption->text = showNames.empty() ? std::string() : showNames.front();
}

void LoginWindow::RegisterEnterHomePageOnClick(host::ViewObject*) {
    host::Dropdown* drop = companyDrop.Get();
    if (!drop) return;
    const host::Text* caption = drop->captionText.Get();
    const std::string chosen = caption ? caption->text : drop->captionString();
    const auto found = compantDir.find(chosen);
    if (found == compantDir.end()) return;
    NetWork* net = NetWork::GetInstance();
    if (!net) return;

    JsonData::VRClientCustomerStoreRequestModel model;
    model.LoginName = TextOf(userName);
    model.Password = TextOf(passWard);
    model.PhoneNumber = TextOf(phoneNumber);
    model.CustomerName = std::string(kRegisterCustomerName);
    model.Sex = 1;
    model.CompanyId = found->second;
    model.Email = TextOf(e_mail);
    net->Create(net->PostRegister(
        [self = host::Ref<LoginWindow>(this)](const JsonData::String& message) {
            if (LoginWindow* w = self.Get()) w->JudgeRegister(message);
        },
        std::move(model)));
}

void LoginWindow::JudgeRegister(const JsonData::String&) {
    ShowRegisterPage(false);
}

void LoginWindow::RegisterHomePageCancelOnClick(host::ViewObject*) {
    ShowRegisterPage(false);
}

void LoginWindow::RegisterHomePageEnterOnClick(host::ViewObject*) {
    ShowRegisterPage(false);
}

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
