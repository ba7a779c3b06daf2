/*
 * Runs the demo server: it prepares the data folder, listens, and answers API calls and file
 * requests until stopped. Server is a thin shell over Impl, which owns the HTTP listener, the file
 * service, the routes and the fault switches. A request is first offered to Quick, which takes
 * cached files; the rest go through Handle to HandleApi or HandleFile, and both consult the fault
 * switches before and after building the answer. Prepare must succeed before Serve is called,
 * since handlers use the file service and the connection pool it creates.
 */
#include "catalog_demo/Server.h"

#include <sodium.h>
#include <strings.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "Api.h"
#include "Database.h"
#include "FileService.h"
#include "HttpServer.h"
#include "Internal.h"
#include "Passwords.h"

namespace catalog_demo {

namespace fs = std::filesystem;

static constexpr const char* kDefaultDemoPassword = "vintorelk-demo";
static constexpr const char* kApiPrefix = "/api/service/";
static constexpr const char* kJsonType = "application/json; charset=utf-8";

namespace {

void SendJson(HttpResponse& res, int status, const json& body) {
    res.status = status;
    res.SetBody(JsonText(body), kJsonType);
}

// Searching backwards from position 0 can only match at the very start, so a path that merely
// contains the prefix further on is treated as a file.
bool IsApiPath(const std::string& path) {
    return path.rfind(kApiPrefix, 0) == 0;
}

// Connection counts and times are raised to at least 1, so an option of 0 or -5 becomes 1. The
// worker count may stay 0, but a negative one is stopped there, because the cast to unsigned would
// turn it into a huge number.
HttpLimits LimitsOf(const Options& o) {
    HttpLimits l;
    l.maxBodyBytes = o.maxBodyBytes;
    l.maxBufferedBodyBytes = o.maxBufferedBodyBytes;
    l.connectionMemoryBytes = o.connectionMemoryBytes;
    l.maxConnections = static_cast<unsigned>(std::max(1, o.maxConnections));
    l.maxConnectionsPerAddress = static_cast<unsigned>(std::max(1, o.maxConnectionsPerAddress));
    l.requestSeconds = std::max(1, o.requestSeconds);
    l.answerSeconds = std::max(1, o.answerSeconds);
    l.idleSeconds = std::max(1, o.idleSeconds);
    l.workerThreads = static_cast<unsigned>(std::max(0, o.workerThreads));
    return l;
}

}  // namespace

struct Server::Impl {
    Options options;
    std::string dataDir;
    // Built from `options`, so it has to stay declared after it: members are initialised in
    // declaration order.
    Service service{options};
    Routes routes;
    Faults faults;
    std::unique_ptr<FileService> files;
    std::unique_ptr<HttpServer> http;
    std::thread thread;  // prepares in the background
    std::atomic<int> port{0};
    std::atomic<bool> stopping{false};
    std::mutex waitMutex;
    std::condition_variable waitCv;
    bool started = false;

    explicit Impl(Options o) : options(std::move(o)) {}

    // Sleeps for an injected delay but returns early once Stop sets `stopping`, so a long latency
    // fault doesn't hold up shutdown.
    void Wait(int ms) {
        std::unique_lock<std::mutex> lock(waitMutex);
        waitCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping.load(); });
    }

    // -------------------------------------------------------------- faults

    static void ApplyBodyFault(HttpResponse& res, BodyFault fault) {
        if (fault == BodyFault::None) return;
        // Copied before SetBody replaces the body and its type, so the damaged answer still claims
        // the original content type.
        const std::string type = res.Header("Content-Type").empty() ? "application/octet-stream"
                                                                    : res.Header("Content-Type");
        if (fault == BodyFault::Malformed) {
            const std::string body = res.body ? res.body->substr(res.offset, res.length) : "";
            // A body of 100 bytes keeps its first 50 and then gets the marker. The raw control
            // character in the marker is illegal in JSON both inside and outside a string, so a
            // strict parser rejects the result wherever the cut falls.
            std::string broken = body.substr(0, body.size() / 2);
            broken += "\x01<<malformed>>{[\"";
            if (type.rfind("application/json", 0) != 0) {
                for (char& c : broken) c = static_cast<char>(c ^ 0x5A);
            }
            res.SetBody(std::move(broken), type);
            return;
        }
        // Truncated: announce the whole length, send half, then close.
        res.sendOnly = res.length / 2;
    }

    // Applies the fault switches that act before the answer; true when the request is done.
    bool FaultBefore(const HttpRequest& req, HttpResponse& res, std::optional<Fault>& fault) {
        // Latency comes first and combines with the other effects; a drop wins over a status. A
        // fault with only a body effect returns false and stays in `fault`, for the caller to
        // apply once the real answer exists.
        fault = faults.Take(req.path);
        if (!fault) return false;
        if (fault->latencyMs > 0) Wait(fault->latencyMs);
        if (fault->drop) {
            res.drop = true;
            return true;
        }
        if (fault->status > 0) {
            SendJson(res, fault->status, Envelope("fault", fault->status, "injected fault"));
            return true;
        }
        return false;
    }

    // -------------------------------------------------------------- dispatch

    // The one authorisation step: a route that needs a token gets the customer bound to it.
    void Authorise(const Route& route, ApiContext& ctx, HttpResponse& res) {
        if (!route.auth) return;
        const std::string header = ctx.request.Header("Authorization");
        // The scheme is matched without regard to case, and the length test demands at least one
        // character after the seven of "Bearer ".
        const bool bearer = header.size() > 7 && strncasecmp(header.c_str(), "Bearer ", 7) == 0;
        if (bearer) {
            ctx.token = header.substr(7);
            // This tests whether the token is live, not whether someone is signed in: a live
            // session bound to customer 0 passes, and the handler sees 0 in `ctx.customer`.
            if (auto customer = service.sessions.Customer(ctx.token)) {
                ctx.customer = *customer;
                return;
            }
        }
        // Set before the throw, because the catch in HandleApi works only from the error's status
        // and message.
        res.SetHeader("WWW-Authenticate", "Bearer");
        throw ApiError{401, bearer ? "invalid or expired token" : "missing bearer token"};
    }

    // A POST takes its fields from the body alone and its query string is not read; other methods
    // use the query. An empty POST body is accepted whatever its content type, and the prefix test
    // lets parameters such as a charset follow the type.
    void ReadFields(ApiContext& ctx) {
        const HttpRequest& req = ctx.request;
        std::string parseError;
        if (req.method == "POST") {
            const std::string type = req.Header("Content-Type");
            if (!req.body.empty() && type.rfind("application/x-www-form-urlencoded", 0) != 0)
                throw ApiError{415, "the body must be application/x-www-form-urlencoded"};
            if (!ParseForm(req.body, ctx.fields, parseError)) throw ApiError{400, parseError};
        } else if (!ParseForm(req.query, ctx.fields, parseError)) {
            throw ApiError{400, parseError};
        }
    }

    // Checks run in a fixed order: route, method, token, then fields. A call with both a missing
    // token and a malformed form therefore gets 401, not 400.
    void HandleApi(const HttpRequest& req, HttpResponse& res) {
        std::optional<Fault> fault;
        if (FaultBefore(req, res, fault)) return;
        // The path "/api/service/token" gives "token", which labels the envelope. This local hides
        // the member `service` for the rest of the method.
        const std::string service = req.path.substr(std::strlen(kApiPrefix));
        try {
            auto it = routes.find(req.path);
            if (it == routes.end()) throw ApiError{404, "no such service"};
            const Route& route = it->second;
            if (req.method != route.method) {
                res.SetHeader("Allow", route.method);
                throw ApiError{405, "use " + route.method};
            }
            ApiContext ctx{req, {}, {}, 0, service};
            Authorise(route, ctx, res);
            ReadFields(ctx);
            SendJson(res, 200, route.handler(ctx));
        } catch (const ApiError& e) {
            json body = Envelope(service, e.status, e.message);
            // OAuth error members for the token endpoint, plus the service's status members.
            if (service == "token" && e.status != 404 && e.status != 405) body["error"] = e.message;
            SendJson(res, e.status, body);
        } catch (const std::exception& e) {
            // The exception text goes only to stderr; the client gets a general message.
            if (!options.quiet)
                std::fprintf(stderr, "catalog-demo: %s failed: %s\n", req.path.c_str(), e.what());
            SendJson(res, 500, Envelope(service, 500, "internal error"));
        }
        // Reached after success and after a caught error alike, so a body fault can also damage an
        // error answer.
        if (fault) ApplyBodyFault(res, fault->body);
    }

    void HandleFile(const HttpRequest& req, HttpResponse& res) {
        std::optional<Fault> fault;
        if (FaultBefore(req, res, fault)) return;
        files->Handle(req, res);
        if (fault) ApplyBodyFault(res, fault->body);
    }

    void Handle(const HttpRequest& req, HttpResponse& res) {
        if (IsApiPath(req.path))
            HandleApi(req, res);
        else
            HandleFile(req, res);
    }

    // Files already in memory, without a fault switch, are answered on the event thread.
    bool Quick(const HttpRequest& req, HttpResponse& res) {
        // Returning false leaves the request to Handle. Armed faults rule out the shortcut because
        // this path never calls Take, and a latency fault would make the event thread wait.
        if (IsApiPath(req.path) || faults.Armed() || !files->Cached(req.path)) return false;
        files->Handle(req, res);
        return true;
    }

    // -------------------------------------------------------------- start and stop

    bool Start(std::string* error) {
        // In the foreground, preparing comes first and its failure is returned. In the background,
        // the port is bound first and Start returns true while seeding may still run, so a later
        // failure shows only on stderr.
        dataDir = options.dataDir.empty() ? Server::DefaultDataDir() : options.dataDir;
        if (!options.prepareInBackground && !Prepare(error)) return false;
        AddAccountEndpoints(routes, service);
        AddCatalogueEndpoints(routes, service);
        AddCollectionEndpoints(routes, service);
        http = std::make_unique<HttpServer>(
            LimitsOf(options), [this](const HttpRequest& q, HttpResponse& r) { Handle(q, r); },
            [this](const HttpRequest& q, HttpResponse& r) { return Quick(q, r); },
            [](int status, const std::string& message) {
                return JsonText(Envelope("", status, message));
            });
        if (!http->Listen(options.bind, options.port, error)) return false;
        port = http->Port();
        if (options.prepareInBackground) {
            thread = std::thread([this] {
                std::string why;
                // If Stop arrives while preparing, Serve is skipped and nothing is reported.
                if (!Prepare(&why) || (!stopping && !http->Serve(&why)))
                    std::fprintf(stderr, "catalog-demo: %s\n", why.c_str());
            });
        } else if (!http->Serve(error)) {
            return false;
        }
        started = true;
        return true;
    }

    // Seeds on the first start, then opens the file root and the database.
    bool Prepare(std::string* error) {
        auto fail = [error](const std::string& m) {
            if (error) *error = m;
            return false;
        };
        // A copy carries the resolved folder, since `options.dataDir` may be empty when the
        // default is in use.
        Options seedOptions = options;
        seedOptions.dataDir = dataDir;
        if (!EnsureSeeded(seedOptions, "", error)) return false;
        std::error_code ec;
        const std::string folder = options.filesDir.empty() ? FilesPath(dataDir) : options.filesDir;
        // Canonicalising fails for a folder that doesn't exist; the error code form reports that
        // without throwing.
        const std::string root = fs::canonical(folder, ec).string();
        if (ec) return fail("no file folder " + folder);
        files = std::make_unique<FileService>(root);
        service.pool = std::make_unique<ConnectionPool>(DatabasePath(dataDir));
        try {
            // The demo accounts take the configured password.
            auto db = service.pool->Acquire();
            auto& q =
                db->Prepare("SELECT pwd_hash FROM customer WHERE demo = 1 ORDER BY id LIMIT 1");
            const std::string password = Server::DemoPassword(options);
            // The first demo account stands for all of them: if its hash already fits the
            // password, nothing is written, otherwise every demo row gets a new hash. With no demo
            // rows the block is skipped.
            if (q.Step() && !VerifyPassword(q.Text(0), password)) {
                q.Reset();
                auto& u = db->Prepare("UPDATE customer SET pwd_hash = ? WHERE demo = 1");
                u.Bind(1, HashPassword(password));
                u.Run();
            }
        } catch (const std::exception& e) {
            return fail(std::string("database: ") + e.what());
        }
        return true;
    }

    void Stop() {
        // Makes repeated calls harmless, as when a derived destructor and ~Server both stop the
        // server.
        if (!started) return;
        {
            std::lock_guard<std::mutex> lock(waitMutex);
            // Changed under the mutex so that a waiter can't test the old value and then miss the
            // notification before it sleeps.
            stopping = true;
        }
        waitCv.notify_all();
        if (thread.joinable()) thread.join();  // preparing ends before the daemon stops
        http->Stop();
        started = false;
    }
};

// ---------------------------------------------------------------- Server

Server::Server(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// A std::thread destroyed while still joinable terminates the process, so the join in Stop has to
// come before `impl_` goes.
Server::~Server() {
    Stop();
}
bool Server::Start(std::string* error) {
    if (impl_->started) return true;
    return impl_->Start(error);
}
void Server::Stop() {
    impl_->Stop();
}
int Server::Port() const {
    return impl_->port;
}
// A wildcard or empty bind address is replaced by loopback, which a local client can connect to.
// The port is 0 until Start has bound one.
std::string Server::BaseUrl() const {
    const std::string host = impl_->options.bind == "0.0.0.0" || impl_->options.bind.empty()
                                 ? "127.0.0.1"
                                 : impl_->options.bind;
    const bool v6 = host.find(':') != std::string::npos;  // an IPv6 address goes in brackets
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(impl_->port);
}
Faults& Server::faults() {
    return impl_->faults;
}
const Options& Server::options() const {
    return impl_->options;
}
std::string Server::DemoLogin() {
    return "demo";
}
std::string Server::DemoGuestLogin() {
    return "guest";
}
// The option wins, then the environment variable, then the built-in default; an empty value counts
// as not set at either step.
std::string Server::DemoPassword(const Options& options) {
    if (!options.demoPassword.empty()) return options.demoPassword;
    const char* env = std::getenv("CATALOG_DEMO_PASSWORD");
    if (env && *env) return env;
    return kDefaultDemoPassword;
}
// A relative XDG_DATA_HOME is ignored. With HOME set to /home/demo the result is
// /home/demo/.local/share/catalog-demo; without HOME, /tmp takes its place.
std::string Server::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return (fs::path(xdg) / "catalog-demo").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : "/tmp") / ".local/share/catalog-demo").string();
}

}  // namespace catalog_demo
