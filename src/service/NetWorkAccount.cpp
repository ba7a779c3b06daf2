// Account and collection requests of the service client: login, registration, the
// customer's details, and the collections of materials and colour cards.
#include <algorithm>
#include <string>
#include <utility>

#include "service/HttpAwait.h"
#include "service/NetWork.h"
#include "service/NetWorkAnswer.h"
#include "shell/WindowManager.h"

// Keeps a password of a request in flight known to RedactSecrets for as long as the task runs.
class NetWork::PendingSecret {
  public:
    PendingSecret(std::shared_ptr<std::vector<std::string>> list, const String& secret)
        : list_(std::move(list)) {
        if (secret && !secret->empty()) {
            value_ = *secret;
            list_->push_back(*value_);
        }
    }
    ~PendingSecret() {
        if (!value_) return;
        const auto found = std::find(list_->begin(), list_->end(), *value_);
        if (found != list_->end()) list_->erase(found);
    }
    PendingSecret(const PendingSecret&) = delete;
    PendingSecret& operator=(const PendingSecret&) = delete;

  private:
    std::shared_ptr<std::vector<std::string>> list_;
    std::optional<std::string> value_;
};

host::Task NetWork::PostLogin(std::function<void(bool)> callBack, String userName,
                              String password) {
    const std::string path = "/api/service/login";
    const PendingSecret secret(pendingSecrets_, password);
    SetShown(loading, true);
    const LoadingWaitScope wait(loadingWaits_);
    const auto fields =
        platform::FormEncoding().Add("LoginName", userName).Add("LoginPwd", password);
    auto response =
        co_await HttpAwait(BuildRequest(Method::Post, path, fields, Limit::Timeout), wait.flag());
    // Every outcome hides `loading`; only a signed-in customer starts the category request.
    bool signedIn = false;
    if (wait.abandoned()) {
        Log(path + ": abandoned by the user");
        if (callBack) callBack(false);
    } else if (!response.Ok()) {
        LogError(path + ": " + response.errorText);
        if (callBack) callBack(false);
        SetText(errorUI, RedactSecrets(response.errorText));
        SetShown(errorObj, true);
    } else if (auto answer = TakeAnswer<JsonData::UserData>(
                   path,
                   co_await ReadAnswerOffThread<JsonData::UserData>(std::move(response.body)));
               !answer || !answer->data) {
        if (callBack) callBack(false);  // unreadable answer, or wrong name or password
    } else if (!JsonData::ApplyLogin(*answer->data, userName, password)) {
        // The session keeps its customer: an id that is not a decimal integer cannot be sent
        // back with the collection requests.
        LogError(path + ": the answer's CustomerID is not a decimal integer; login refused");
        if (callBack) callBack(false);
    } else {
        signedIn = true;
        bindPassword_ = password;
        if (callBack) callBack(true);
    }
    if (signedIn) Create(GetStuffs());
    SetShown(loading, false);
}

host::Task NetWork::BindRenewedToken(std::string renewedToken, String renewedRefresh) {
    const std::string path = "/api/service/login";
    // After a successful password change the account's password is the new one.
    const String password = bindPassword_ ? bindPassword_ : JsonData::password;
    const PendingSecret secret(pendingSecrets_, password);
    // The new token carries this request, so that the service binds the customer to it.
    platform::HttpRequest request = BuildRequest(
        Method::Post, path,
        platform::FormEncoding().Add("LoginName", JsonData::userName).Add("LoginPwd", password),
        Limit::Timeout);
    for (auto& header : request.headers) {
        if (header.name == "Authorization") header.value = renewedToken;
        if (header.name == "Postman-Token") header.value = renewedRefresh.value_or("");
    }
    const std::string previous = token.value_or("");
    auto response = co_await HttpAwait(std::move(request));
    std::string refused;  // why the customer is not bound to the new token
    if (!response.Ok()) {
        refused = response.errorText;
    } else {
        auto read = co_await ReadAnswerOffThread<JsonData::UserData>(std::move(response.body));
        if (!read.record)
            refused = read.error;
        else if (!read.record->data)
            refused = "the service refused the login";
    }
    // A token that arrived meanwhile (a retry) wins over this one.
    if (token.value_or("") != previous) co_return;
    // The previous token expires soon; the new one is the one the service gave.
    token = std::move(renewedToken);
    refresh = std::move(renewedRefresh);
    if (refused.empty()) co_return;
    LogError(path + ": the renewed token was not bound: " + RedactSecrets(refused));
    ReturnToSignIn();
}

void NetWork::ReturnToSignIn() {
    const std::string message = JsonData::isChinese
                                    ? "登录已失效，请重新登录。"
                                    : "Your sign-in has expired. Please sign in again.";
    if (signInPrompt) {
        signInPrompt->SignInAgain(message);
        return;
    }
    WindowManager::CloseAllWindowReturnToFirst();
    SetText(errorUI, message);
    SetShown(errorObj, true);
}

host::Task NetWork::PostRegister(std::function<void(const String&)> callBack,
                                 JsonData::VRClientCustomerStoreRequestModel registerData) {
    return PostRegisterAnswer(
        [callBack = std::move(callBack)](const Answer<JsonData::Register>& answer) {
            if (callBack) callBack(answer->ResponseMessage);
        },
        std::move(registerData));
}

host::Task NetWork::PostRegisterAnswer(std::function<void(Answer<JsonData::Register>)> callBack,
                                       JsonData::VRClientCustomerStoreRequestModel registerData) {
    const std::string path = "/api/service/UserRegistration";
    const PendingSecret secret(pendingSecrets_, registerData.Password);
    SetShown(loading, true);
    const LoadingWaitScope wait(loadingWaits_);
    const auto fields = platform::FormEncoding()
                            .Add("LoginName", registerData.LoginName)
                            .Add("Password", registerData.Password)
                            .Add("CustomerName", registerData.CustomerName)
                            .Add("Sex", registerData.Sex)
                            .Add("CompanyId", registerData.CompanyId)
                            .Add("Email", registerData.Email)
                            .Add("PhoneNumber", registerData.PhoneNumber);
    auto response =
        co_await HttpAwait(BuildRequest(Method::Post, path, fields, Limit::Timeout), wait.flag());
    if (wait.abandoned()) co_return;
    if (!response.Ok()) {
        ShowRequestError(path, response.errorText);
        co_return;
    }
    auto answer = TakeAnswer<JsonData::Register>(
        path, co_await ReadAnswerOffThread<JsonData::Register>(std::move(response.body)));
    if (!answer) co_return;
    if (callBack) callBack(answer);
    SetShown(loading, false);
}

host::Task NetWork::PostUserUpdate(String password, std::int32_t sex, String email,
                                   String phoneNumber) {
    const std::string path = "/api/service/UserUpdate";
    const PendingSecret secret(pendingSecrets_, password);
    SetShown(loading, true);
    const LoadingWaitScope wait(loadingWaits_);
    const auto fields = platform::FormEncoding()
                            .Add("LoginName", JsonData::userName)
                            .Add("Password", password)
                            .Add("Sex", sex)
                            .Add("Email", email)
                            .Add("PhoneNumber", phoneNumber)
                            .Add("CustomerID", JsonData::cid);
    const auto response =
        co_await HttpAwait(BuildRequest(Method::Post, path, fields, Limit::Timeout), wait.flag());
    if (wait.abandoned()) co_return;
    if (!response.Ok()) {
        ShowRequestError(path, response.errorText);
        co_return;
    }
    // The account's password is now this one: the next re-bind sends it.
    if (password && !password->empty()) bindPassword_ = password;
    Log("修改成功");
    SetShown(loading, false);
}

// ---- collections

host::Task NetWork::SendCollectionChange(std::string_view operation, std::string path,
                                         platform::FormEncoding fields, CollectionDone done) {
    const std::string name(operation);
    const auto response =
        co_await HttpAwait(BuildRequest(Method::Post, path, fields, Limit::Timeout));
    if (!response.Ok()) {
        ShowRequestError(path, response.errorText);
        if (done) done({false, RedactSecrets(response.errorText)});
        co_return;
    }
    // The answer is logged as a line of its own, bounded: a service that answers with a
    // page instead of a short status must not flood the log.
    constexpr size_t kMaxLogged = 2000;
    std::string body = response.body.substr(0, kMaxLogged);
    for (char& c : body)
        if (c == '\r' || c == '\n') c = ' ';
    if (response.body.size() > kMaxLogged) body += " …";
    Log(name + ": " + body);
    if (!done) co_return;
    // A 2xx answer may still refuse the change in its status members. An answer that does
    // not read as status members (no JSON, other members) is taken as the HTTP status says.
    const auto read = co_await ReadAnswerOffThread<JsonData::Register>(response.body);
    CollectionChange change{true, {}};
    if (read.record && read.record->ResponseStatus != 0 && read.record->ResponseStatus != 200) {
        change.taken = false;
        // The service's own words reach the user: cut to a sentence's length, on a
        // character boundary.
        constexpr size_t kMaxMessage = 300;
        std::string message = read.record->ResponseMessage.value_or("");
        if (message.size() > kMaxMessage) {
            size_t cut = kMaxMessage;
            while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
            message = message.substr(0, cut) + "…";
        }
        change.message = message.empty()
                             ? "ResponseStatus " + std::to_string(read.record->ResponseStatus)
                             : message;
        LogError(name + ": refused: " + change.message);
    }
    done(change);
}

host::Task NetWork::PostMaterial(std::int32_t cid, std::int32_t mid) {
    return PostMaterial(cid, mid, nullptr);
}

host::Task NetWork::CancelMaterial(std::int32_t cid, std::int32_t mid) {
    return CancelMaterial(cid, mid, nullptr);
}

host::Task NetWork::ColorCardCollectionMaterial(std::int32_t cid, std::int32_t mid) {
    return ColorCardCollectionMaterial(cid, mid, nullptr);
}

host::Task NetWork::CancelColorCard(std::int32_t cid, std::int32_t mid) {
    return CancelColorCard(cid, mid, nullptr);
}

host::Task NetWork::PostMaterial(std::int32_t cid, std::int32_t mid, CollectionDone done) {
    return SendCollectionChange("PostMaterial", "/api/service/materials-store",
                                platform::FormEncoding().Add("cid", cid).Add("mid", mid),
                                std::move(done));
}

host::Task NetWork::CancelMaterial(std::int32_t cid, std::int32_t mid, CollectionDone done) {
    return SendCollectionChange("CancelMaterial", "/api/service/materials-unstore",
                                platform::FormEncoding().Add("cid", cid).Add("mid", mid),
                                std::move(done));
}

host::Task NetWork::ColorCardCollectionMaterial(std::int32_t cid, std::int32_t mid,
                                                CollectionDone done) {
    return SendCollectionChange("ColorCardCollectionMaterial", "/api/service/ColourAtla-store",
                                platform::FormEncoding().Add("AtlaId", mid).Add("CustomerID", cid),
                                std::move(done));
}

host::Task NetWork::CancelColorCard(std::int32_t cid, std::int32_t mid, CollectionDone done) {
    return SendCollectionChange(
        "CancelColorCard", "/api/service/ColourAtla-unstore",
        platform::FormEncoding().Add("CustomerID", cid).Add("ColourAtlaId", mid), std::move(done));
}

host::Task NetWork::ShowMaterials(std::function<void(Answer<JsonData::ThreeData>)> callBack,
                                  std::int32_t cid, std::int32_t OneclassId) {
    auto fields = platform::FormEncoding()
                      .Add("cid", cid)
                      .Add("OneclassId", OneclassId)
                      .Add("Filterproducts", JsonData::Filterproducts);
    return RunQuery<JsonData::ThreeData>(
        Query::Post("/api/service/materials-stores", std::move(fields)).InLoading(),
        std::move(callBack));
}

host::Task NetWork::ShowColorCard(std::function<void(Answer<JsonData::ColorList>)> callBack,
                                  std::int32_t cid) {
    // The two type parameters carry the text "null", not an empty value.
    auto fields = platform::FormEncoding()
                      .Add("UserID", cid)
                      .Add("ColourAtlaTypeID", "null")
                      .Add("ColourAtlaTwoType", "null")
                      .Add("Filtercolouratla", JsonData::Filtercolouratla);
    return RunQuery<JsonData::ColorList>(
        Query::Get("/api/service/ColorcardCollection-List", std::move(fields)).InLoading(),
        std::move(callBack));
}
