#pragma once
// The service client: the singleton component that talks to the catalog service.
//
// Every operation returns a request task; start it on the instance:
//
//   NetWork* net = NetWork::GetInstance();
//   net->Create(net->GetStuffsChild(onChildren, 12, {}, JsonData::Filtercategory));
//
// Starting a task runs it at once up to the point where it waits for the answer (so an
// indicator it shows is visible before the caller's next statement); the frame loop resumes
// it when the answer is there (see service/HttpAwait.h). A task then either hands the parsed
// answer to its callback or shows the shared error panel. Tasks end with the instance.
//
// Every request goes to JsonData::IP + "/api/service/...". All requests but the token request
// carry, in this order: Content-Type: application/x-www-form-urlencoded, Postman-Token (the
// refresh token), Cache-Control: no-cache, Authorization ("Bearer " + access token).
//
// Secrets (tokens, the Authorization and Postman-Token values, passwords) never reach a log
// line or an error text: the HTTP layer keeps them out of its error texts, and every line this
// client writes passes through RedactSecrets.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Graphics.h"
#include "host/Object.h"
#include "host/Task.h"
#include "host/ViewObject.h"
#include "platform/FormEncoding.h"
#include "platform/HttpClient.h"
#include "service/AnswerReader.h"
#include "service/JsonData.h"
#include "service/SignInPrompt.h"
#include "shell/MonoSingleton.h"

class NetWork : public MonoSingleton<NetWork> {
  public:
    using String = JsonData::String;
    template <class R>
    using Answer = std::shared_ptr<R>;
    // The caller's own value handed back unchanged (a tree item, or nothing).
    using Item = std::any;

    // --- instance fields, in declaration order
    String token;    // the Authorization value: "Bearer " + the last access token
    String refresh;  // the last refresh token, sent as Postman-Token
    host::Ref<host::ViewObject> loginUI;   // connecting screen, until a token is held
    host::Ref<host::Text> loginLog;        // its message line
    host::Ref<host::Text> errorUI;         // message line of the error panel
    host::Ref<host::ViewObject> loading;   // indicator: token, login, registration, user update
    host::Ref<host::ViewObject> errorObj;  // the error panel
    host::Ref<host::ViewObject> freshBtn;  // its retry button
    host::Ref<host::ViewObject> cloaseErrorBtn;  // its close button
    host::Ref<host::ViewObject> inLoading;       // indicator: catalogue and collection queries
    bool isConnecting = true;                    // the next token request shows `loading`
    // Optional, on `loading`: shown once a request has held `loading` for the cancel delay;
    // a click abandons the requests that hold it (its child "Text" reads "取消" / "Cancel").
    host::Ref<host::ViewObject> cancelLoadingBtn;

    static inline std::int32_t parentID = 1;
    static inline std::int32_t flowers = 1;  // category id of "数字花纹" (set by GetStuffs)
    static inline std::int32_t math = 1;     // category id of "数字样品" (set by GetStuffs)

    // --- settings
    // The base address LoadConfig installs: the build setting VINTORELK_DEFAULT_SERVICE until
    // the program's main() installs another one (--service URL). Accepts "http://..." or
    // "https://..." addresses (trailing slashes are dropped); false leaves it unchanged.
    static bool SetDefaultBaseAddress(std::string_view url);
    static const std::string& DefaultBaseAddress();
    // The time-out of every request that has one (5000 s).
    static constexpr double kTimeoutSeconds = 5000;
    // Tests: when above 0, replaces the 5000 s time-out (requests without one keep none).
    static inline double timeoutOverrideSeconds = 0;
    // Every request, also those without a time-out, gives up connecting after 15 s.
    static constexpr double kConnectTimeoutSeconds = 15;
    static inline double connectTimeoutOverrideSeconds = 0;  // tests, when above 0
    // Seconds of waiting (scene time) before `cancelLoadingBtn` shows.
    static constexpr double kCancelDelaySeconds = 15;
    static inline double cancelDelayOverrideSeconds = 0;  // tests, when above 0
    // Seconds between token requests (1200).
    static constexpr double kTokenIntervalSeconds = 1200;
    static inline double tokenIntervalOverrideSeconds = 0;  // tests, when above 0
    // A token answer whose access or refresh token is longer than this is a failed request.
    static constexpr std::size_t kMaxTokenBytes = 4096;

    // --- hooks installed by later subsystems (nothing happens while they are unset)
    // The retry button's "stop all downloads" (the image downloader's TerminationDown).
    static inline std::function<void()> stopDownloads;
    // GetStuffs hands each top-level category to the desktop category tree: the category id
    // and its name in the current language (empty when the answer has none).
    static inline std::function<void(std::int32_t CategoryId, const std::string& name)>
        handOffTopCategory;
    // Brings the user back to the login window when the signed-in customer must sign in again
    // (a renewed token that the service would not bind). Installed by the program's wiring;
    // while unset, the window stack returns to its first window and the error panel says why.
    static inline std::shared_ptr<SignInPrompt> signInPrompt;

    // --- connection
    void Start() override;
    // Shows the cancel control when due; Escape abandons like the control.
    void Update() override;
    void LoadConfig();
    void GetToke();
    host::Task Post(std::function<void(bool)> callBack);
    void ConnectHost(bool b);
    void FreshWinError(host::ViewObject* go);
    void CloseWinError(host::ViewObject* go);

    // --- catalogue queries
    host::Task GetStuffs();
    host::Task GetStuffsChild(std::function<void(Answer<JsonData::Stuffs>, const Item&)> callBack,
                              std::int32_t id, Item item, const String& Filtercategory);
    host::Task PostMaterialModel(std::function<void(Answer<JsonData::ThreeData>)> callBack,
                                 std::int32_t one, std::int32_t two, std::int32_t three,
                                 std::int32_t isres, const String& word,
                                 std::int32_t ApplicationId);
    host::Task PostProductModel(
        std::function<void(Answer<JsonData::MaterialcategoryBookModelData>)> callBack,
        std::int32_t ParentID);
    host::Task PostColorCard(std::function<void(Answer<JsonData::ColorList>)> callBack,
                             std::int32_t one, std::int32_t two, std::int32_t three);
    host::Task GetTrends(std::function<void(Answer<JsonData::GetTrendsData>)> callBack);
    host::Task GetCompany(std::function<void(Answer<JsonData::GetCompang>)> callBack);
    host::Task GetCpmpanyInformation(
        std::function<void(Answer<JsonData::GetCompanyInformationData>, const Item&)> callBack,
        Item item);
    host::Task GetThreeSample(std::function<void(Answer<JsonData::GetTreeSample>)> callBack,
                              bool isShow);

    // --- account
    host::Task PostLogin(std::function<void(bool)> callBack, String userName, String password);
    host::Task PostRegister(std::function<void(const String&)> callBack,
                            JsonData::VRClientCustomerStoreRequestModel registerData);
    // The same request, handing the callback the whole answer: its ResponseStatus (200 when the
    // service took the registration) and ResponseMessage.
    host::Task PostRegisterAnswer(std::function<void(Answer<JsonData::Register>)> callBack,
                                  JsonData::VRClientCustomerStoreRequestModel registerData);
    host::Task PostUserUpdate(String password, std::int32_t sex, String email, String phoneNumber);

    // --- collections
    // The outcome of a store or unstore request. `taken`: the service answered with a 2xx
    // status and its ResponseStatus, when the answer carries one, is 200. Otherwise `message`
    // says why in words: the error text of a failed request, or the service's
    // ResponseMessage (its status when the message is empty) for a refused change.
    struct CollectionChange {
        bool taken = false;
        std::string message;
    };
    using CollectionDone = std::function<void(const CollectionChange&)>;

    host::Task PostMaterial(std::int32_t cid, std::int32_t mid);
    host::Task CancelMaterial(std::int32_t cid, std::int32_t mid);
    // The same requests, telling `done` how they ended (also after the error panel showed).
    host::Task PostMaterial(std::int32_t cid, std::int32_t mid, CollectionDone done);
    host::Task CancelMaterial(std::int32_t cid, std::int32_t mid, CollectionDone done);
    host::Task ShowMaterials(std::function<void(Answer<JsonData::ThreeData>)> callBack,
                             std::int32_t cid, std::int32_t OneclassId);
    host::Task ColorCardCollectionMaterial(std::int32_t cid, std::int32_t mid);
    host::Task CancelColorCard(std::int32_t cid, std::int32_t mid);
    host::Task ColorCardCollectionMaterial(std::int32_t cid, std::int32_t mid, CollectionDone done);
    host::Task CancelColorCard(std::int32_t cid, std::int32_t mid, CollectionDone done);
    host::Task ShowColorCard(std::function<void(Answer<JsonData::ColorList>)> callBack,
                             std::int32_t cid);

    // `text` with every secret the client knows (access and refresh token, the session's
    // password, a password of a request in flight) replaced by "***".
    std::string RedactSecrets(std::string text) const;

    // Whether a request holds `loading` and may still be abandoned (the shell's Escape
    // handling asks this before it quits).
    bool IsLoadingWaitPending() const;
    // The cancel control's action: every request that holds `loading` ends at the next frame
    // without its answer (token: the error panel with its retry; login: false; registration
    // and user update: nothing), and `loading` is hidden.
    void AbandonLoading();

  private:
    // After a scheduled renewal while a customer is signed in: sends the login again with the
    // new token (and the password of the last login or successful user update), and only then
    // makes the new token the one in use. When the service refuses, the new token is taken
    // all the same and the user is brought back to the login window.
    host::Task BindRenewedToken(std::string renewedToken, String renewedRefresh);
    void ReturnToSignIn();
    enum class Method { Get, Post };
    enum class Limit { Timeout, None };

    // A request of the catalogue, account and collection operations: the four common headers,
    // the fields as query (GET) or form body (POST), and the time-out.
    platform::HttpRequest BuildRequest(Method method, std::string_view path,
                                       const platform::FormEncoding& fields, Limit limit) const;
    static double TimeoutFor(Limit limit);
    static double ConnectTimeout();
    // The failure path shared by every request: log the error text, put it into the error
    // panel and show the panel.
    void ShowRequestError(std::string_view operation, const std::string& errorText);
    // Reads a successful answer into R; when it does not read, logs why, shows the error
    // panel with a short message and returns null.
    template <class R>
    Answer<R> TakeAnswer(std::string_view operation, AnswerRead<R>&& read);
    // A request that holds `loading` while it waits; the cancel control abandons it.
    struct LoadingWait {
        std::shared_ptr<bool> abandoned = std::make_shared<bool>(false);
        double since = 0;  // scene time the wait began
    };
    class LoadingWaitScope;
    // The error panel's text for an abandoned token request.
    void ShowAbandoned(std::string_view operation);
    // One catalogue or collection query: what goes out and what its first step does.
    //   Query::Get(path, fields).InLoading().NoTimeout().LogFirst("12 0 0")
    struct Query {
        Method method = Method::Get;
        std::string path;
        platform::FormEncoding fields;
        Limit limit = Limit::Timeout;
        bool inLoadingIndicator = false;  // shown first, hidden after the answer was handed on
        std::string logFirst;             // logged before sending when not empty

        static Query Get(std::string path, platform::FormEncoding fields = {}) {
            Query q;
            q.path = std::move(path);
            q.fields = std::move(fields);
            return q;
        }
        static Query Post(std::string path, platform::FormEncoding fields) {
            Query q = Get(std::move(path), std::move(fields));
            q.method = Method::Post;
            return q;
        }
        Query&& InLoading() && {
            inLoadingIndicator = true;
            return std::move(*this);
        }
        Query&& NoTimeout() && {
            limit = Limit::None;
            return std::move(*this);
        }
        Query&& LogFirst(std::string line) && {
            logFirst = std::move(line);
            return std::move(*this);
        }
    };
    // The request task of a query: sends it, then either hands the answer read as R to
    // `onAnswer` or takes the failure path (error panel; the indicator stays).
    template <class R>
    host::Task RunQuery(Query query, std::function<void(Answer<R>)> onAnswer);
    // A store or unstore request: sends, logs the answer body on success, and tells `done`
    // (when set) whether the service took the change.
    host::Task SendCollectionChange(std::string_view operation, std::string path,
                                    platform::FormEncoding fields, CollectionDone done);
    void Log(std::string_view line) const;
    void LogError(std::string_view line) const;

    static void SetShown(const host::Ref<host::ViewObject>& object, bool shown);
    static void SetText(const host::Ref<host::Text>& text, const std::string& value);

    // Passwords of requests in flight (login, registration, update), for RedactSecrets;
    // shared with the tasks, which remove theirs when they end.
    class PendingSecret;
    std::shared_ptr<std::vector<std::string>> pendingSecrets_ =
        std::make_shared<std::vector<std::string>>();
    // Requests holding `loading`, shared with their tasks, which remove theirs when they end.
    std::shared_ptr<std::vector<std::shared_ptr<LoadingWait>>> loadingWaits_ =
        std::make_shared<std::vector<std::shared_ptr<LoadingWait>>>();
    // The password the re-bind sends: the last login's, or the last successful user update's.
    String bindPassword_;
};

// Registers "NetWork" (fields DontDes, loginUI, loginLog, errorUI, loading, errorObj,
// freshBtn, cloaseErrorBtn, inLoading, cancelLoadingBtn) with the template loader. Idempotent.
void RegisterServiceComponents();
