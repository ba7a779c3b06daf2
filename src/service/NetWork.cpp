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
#include "shell/BackStack.h"
#include "shell/ClickBinding.h"
#include "shell/WindowManager.h"

#ifndef VINTORELK_DEFAULT_SERVICE
#define VINTORELK_DEFAULT_SERVICE "http://127.0.0.1:47810"
#endif

namespace {

constexpr const char* kClientId = "qoru";

double Setting(double value, double overrideValue) {
    return overrideValue > 0 ? overrideValue : value;
}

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
    if (cancelLoadingBtn) {
        shell::BindClick(cancelLoadingBtn.Get(), [this] { AbandonLoading(); });
        SetShown(cancelLoadingBtn, false);
    }
    SetShown(loginUI, true);
    parentID = 1;
    LoadConfig();
    const double interval = Setting(kTokenIntervalSeconds, tokenIntervalOverrideSeconds);
    if (host::Scene* scene = viewObject() ? viewObject()->scene() : nullptr)
        scene->scheduler().Every(this, interval, interval, [this] { GetToke(); });
}

void NetWork::Update() {
    host::ViewObject* indicator = loading.Get();
    if (!IsLoadingWaitPending()) {
        SetShown(cancelLoadingBtn, false);
        if (indicator && shell::BackStack::Contains(indicator)) shell::BackStack::Forget(indicator);
        return;
    }
    // While a request that can be abandoned waits, the indicator is the level that Escape
    // and the back key leave: they abandon the request the way the control does (and never
    // go back a screen underneath or ask to quit).
    if (indicator && indicator->activeSelf() && !shell::BackStack::Contains(indicator))
        shell::BackStack::Push(indicator, [this] { AbandonLoading(); });
    // The control shows while some pending wait is older than the delay, and only then: a
    // wait that ended takes its control with it even when the next one starts in the same
    // frame.
    if (!cancelLoadingBtn) return;
    const double delay = Setting(kCancelDelaySeconds, cancelDelayOverrideSeconds);
    const double now = host::Time::time();
    const bool due = std::any_of(loadingWaits_->begin(), loadingWaits_->end(), [&](const auto& w) {
        return !*w->abandoned && now - w->since >= delay;
    });
    if (due && !cancelLoadingBtn->activeSelf()) {
        if (host::ViewObject* label = cancelLoadingBtn->Find("Text"))
            if (auto* text = label->GetComponent<host::Text>())
                text->text = Localised("取消", "Cancel");
    }
    SetShown(cancelLoadingBtn, due);
}

bool NetWork::IsLoadingWaitPending() const {
    return std::any_of(loadingWaits_->begin(), loadingWaits_->end(),
                       [](const auto& wait) { return !*wait->abandoned; });
}

void NetWork::AbandonLoading() {
    for (const auto& wait : *loadingWaits_) *wait->abandoned = true;
    SetShown(cancelLoadingBtn, false);
    SetShown(loading, false);
}

void NetWork::ShowAbandoned(std::string_view operation) {
    Log(std::string(operation) + ": abandoned by the user");
    SetText(errorUI, Localised("请求已取消。", "The request was cancelled."));
    SetShown(errorObj, true);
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
    const std::string path = "/api/service/token";
    // Only a request that shows `loading` can be abandoned by the cancel control.
    std::unique_ptr<LoadingWaitScope> wait;
    std::shared_ptr<const bool> abandonFlag;
    if (isConnecting) {
        SetShown(loading, true);
        wait = std::make_unique<LoadingWaitScope>(loadingWaits_);
        abandonFlag = wait->flag();
    }
    platform::HttpRequest request;
    request.method = "POST";
    request.url = JsonData::IP + "/api/service/token";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = platform::FormEncoding()
                       .Add("grant_type", "client_credentials")
                       .Add("client_id", kClientId)
                       .Body();
    request.timeoutSeconds = TimeoutFor(Limit::Timeout);
    request.connectTimeoutSeconds = ConnectTimeout();
    request.redirects = platform::Redirects::None;
    auto response = co_await HttpAwait(std::move(request), abandonFlag);
    if (wait && wait->abandoned()) {
        // Back to the connecting screen, with the error panel's retry.
        if (callBack) callBack(false);
        ShowAbandoned(path);
        co_return;
    }

    std::shared_ptr<JsonData::TokenData> answer;
    std::string failure;  // the error panel's text
    if (!response.Ok()) {
        LogError(path + ": " + response.errorText);
        failure = response.errorText;
    } else {
        auto read = co_await ReadAnswerOffThread<JsonData::TokenData>(std::move(response.body));
        failure = network_detail::UnreadableAnswerText();
        if (!read.record) {
            LogError(path + ": " + read.error);
        } else if (!read.record->access_token || read.record->access_token->empty()) {
            // An answer without a token cannot authorise anything: a failed request, so that
            // the previous token stays and the connecting screen says so.
            LogError(path + ": the answer carries no access_token");
        } else if (read.record->access_token->size() > kMaxTokenBytes ||
                   read.record->refresh_token.value_or("").size() > kMaxTokenBytes) {
            // Headers that large would make every later request fail.
            LogError(path + ": the answer's tokens are longer than " +
                     std::to_string(kMaxTokenBytes) + " bytes");
        } else {
            answer = std::move(read.record);
        }
    }
    if (!answer) {
        if (callBack) callBack(false);
        SetText(errorUI, RedactSecrets(failure));
        SetShown(errorObj, true);
        co_return;
    }
    const std::string renewed = "Bearer " + *answer->access_token;
    if (JsonData::cid != 0 && JsonData::userName && token && *token != renewed) {
        // A service that binds the signed-in customer to the token would refuse the new
        // token for every request that names the customer. Bind it with a quiet login first;
        // the previous token stays in use until that has succeeded.
        Create(BindRenewedToken(renewed, answer->refresh_token));
    } else {
        token = renewed;
        refresh = answer->refresh_token;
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
    return Setting(kTimeoutSeconds, timeoutOverrideSeconds);
}

double NetWork::ConnectTimeout() {
    return Setting(kConnectTimeoutSeconds, connectTimeoutOverrideSeconds);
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
    request.connectTimeoutSeconds = ConnectTimeout();
    // The headers carry the tokens and the bodies passwords: they go to the service only.
    request.redirects = platform::Redirects::None;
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
    if (bindPassword_) secrets.push_back(*bindPassword_);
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
