// The connection layer of the service client: base address, token request and its schedule,
// the common request form, the error panel and the indicators.
#include "service/NetWork.h"

#include <algorithm>
#include <utility>

#include "host/Scene.h"
#include "host/Scheduler.h"
#include "platform/Log.h"
#include "service/HttpAwait.h"
#include "service/NetWorkAnswer.h"
#include "shell/ClickBinding.h"

#ifndef VINTORELK_DEFAULT_SERVICE
#define VINTORELK_DEFAULT_SERVICE "http://127.0.0.1:47810"
#endif

namespace {

constexpr double kTokenInterval = 1200;  // seconds between token requests
constexpr const char* kClientId = "qoru";

std::string& DefaultAddress() {
    static std::string address = VINTORELK_DEFAULT_SERVICE;
    return address;
}

const char* Localised(const char* chinese, const char* english) {
    return JsonData::isChinese ? chinese : english;
}

}  // namespace

namespace network_detail {
const std::string& UnreadableAnswerText() {
    static const std::string chinese = "服务器返回的数据无法读取！";
    static const std::string english = "The server's answer could not be read!";
    return JsonData::isChinese ? chinese : english;
}
}  // namespace network_detail

// ---- settings

bool NetWork::SetDefaultBaseAddress(std::string_view url) {
    std::string address(url);
    while (!address.empty() && address.back() == '/') address.pop_back();
    const bool http = address.rfind("http://", 0) == 0 && address.size() > 7;
    const bool https = address.rfind("https://", 0) == 0 && address.size() > 8;
    if (!http && !https) return false;
    if (address.find_first_of(" \t\r\n?#") != std::string::npos) return false;
    DefaultAddress() = std::move(address);
    return true;
}

const std::string& NetWork::DefaultBaseAddress() {
    return DefaultAddress();
}

// ---- start-up and the token

void NetWork::Start() {
    if (freshBtn) shell::BindClick(freshBtn.Get(), [this] { FreshWinError(freshBtn.Get()); });
    if (cloaseErrorBtn)
        shell::BindClick(cloaseErrorBtn.Get(), [this] { CloseWinError(cloaseErrorBtn.Get()); });
    SetShown(loginUI, true);
    parentID = 1;
    LoadConfig();
    if (host::Scene* scene = viewObject() ? viewObject()->scene() : nullptr)
        scene->scheduler().Every(this, kTokenInterval, kTokenInterval, [this] { GetToke(); });
}

void NetWork::LoadConfig() {
    JsonData::IP = DefaultBaseAddress();
    Create(Post([this](bool b) { ConnectHost(b); }));
}

void NetWork::GetToke() {
    isConnecting = false;
    Create(Post([this](bool b) { ConnectHost(b); }));
}

host::Task NetWork::Post(std::function<void(bool)> callBack) {
    if (isConnecting) SetShown(loading, true);
    platform::HttpRequest request;
    request.method = "POST";
    request.url = JsonData::IP + "/api/service/token";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = platform::FormEncoding()
                       .Add("grant_type", "client_credentials")
                       .Add("client_id", kClientId)
                       .Body();
    request.timeoutSeconds = TimeoutFor(Limit::Timeout);
    const platform::HttpResponse response = co_await HttpAwait(std::move(request));

    JsonData::TokenData answer;
    std::string why;
    std::string failure;  // the error panel's text
    if (!response.Ok()) {
        LogError("/api/service/token: " + response.errorText);
        failure = response.errorText;
    } else if (!JsonModule::Read(response.body, answer, &why)) {
        LogError("/api/service/token: " + why);
        failure = network_detail::UnreadableAnswerText();
    } else if (!answer.access_token || answer.access_token->empty()) {
        // An answer without a token cannot authorise anything: a failed request, so that the
        // previous token stays and the connecting screen says so.
        LogError("/api/service/token: the answer carries no access_token");
        failure = network_detail::UnreadableAnswerText();
    }
    if (!response.Ok() || !answer.access_token || answer.access_token->empty()) {
        if (callBack) callBack(false);
        SetText(errorUI, RedactSecrets(failure));
        SetShown(errorObj, true);
        co_return;
    }
    const std::string renewed = "Bearer " + *answer.access_token;
    if (JsonData::cid != 0 && JsonData::userName && token && *token != renewed) {
        // A service that binds the signed-in customer to the token would refuse the new
        // token for every request that names the customer. Bind it with a quiet login first;
        // the previous token stays in use until that has succeeded.
        Create(BindRenewedToken(renewed, answer.refresh_token));
    } else {
        token = renewed;
        refresh = answer.refresh_token;
    }
    if (callBack) callBack(true);
    SetShown(loading, false);
    Log("服务器连接成功！");
}

void NetWork::ConnectHost(bool b) {
    if (b) {
        SetShown(loginUI, false);
    } else {
        SetText(loginLog, Localised("服务器连接错误！", "Server connection error!"));
    }
}

void NetWork::FreshWinError(host::ViewObject*) {
    Create(Post([this](bool b) { ConnectHost(b); }));
    SetShown(errorObj, false);
    isConnecting = true;
    if (stopDownloads) stopDownloads();
    SetShown(inLoading, false);
}

void NetWork::CloseWinError(host::ViewObject*) {
    SetShown(errorObj, false);
    SetShown(loading, false);
    SetShown(inLoading, false);
}

// ---- the common request form

double NetWork::TimeoutFor(Limit limit) {
    if (limit == Limit::None) return 0;
    return timeoutOverrideSeconds > 0 ? timeoutOverrideSeconds : kTimeoutSeconds;
}

platform::HttpRequest NetWork::BuildRequest(Method method, std::string_view path,
                                            const platform::FormEncoding& fields,
                                            Limit limit) const {
    platform::HttpRequest request;
    if (method == Method::Get) {
        request.method = "GET";
        request.url = JsonData::IP + fields.AppendTo(path);
    } else {
        request.method = "POST";
        request.url = JsonData::IP + std::string(path);
        request.body = fields.Body();
    }
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                       {"Postman-Token", refresh.value_or("")},
                       {"Cache-Control", "no-cache"},
                       {"Authorization", token.value_or("")}};
    request.timeoutSeconds = TimeoutFor(limit);
    return request;
}

void NetWork::ShowRequestError(std::string_view operation, const std::string& errorText) {
    const std::string text = RedactSecrets(errorText);
    LogError(std::string(operation) + ": " + text);
    SetText(errorUI, text);
    SetShown(errorObj, true);
}

// ---- secrets and logging

std::string NetWork::RedactSecrets(std::string text) const {
    std::vector<std::string> secrets;
    if (token) {
        secrets.push_back(*token);
        if (token->size() > 7) secrets.push_back(token->substr(7));  // without "Bearer "
    }
    if (refresh) secrets.push_back(*refresh);
    if (JsonData::password) secrets.push_back(*JsonData::password);
    secrets.insert(secrets.end(), pendingSecrets_->begin(), pendingSecrets_->end());
    // Longest first, so that a secret containing another is replaced whole.
    std::sort(secrets.begin(), secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& secret : secrets) {
        // Very short values (a one-letter password) would blank out ordinary text; the log
        // never carries request bodies, so those are not at risk of being written.
        if (secret.size() < 3) continue;
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return text;
}

void NetWork::Log(std::string_view line) const {
    platform::Log::Info(RedactSecrets(std::string(line)));
}

void NetWork::LogError(std::string_view line) const {
    platform::Log::Error(RedactSecrets(std::string(line)));
}

void NetWork::SetShown(const host::Ref<host::ViewObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void NetWork::SetText(const host::Ref<host::Text>& text, const std::string& value) {
    if (text) text->text = value;
}
