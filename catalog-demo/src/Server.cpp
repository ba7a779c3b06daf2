#include "catalog_demo/Server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_map>

#include "Database.h"
#include "Form.h"
#include "Internal.h"
#include "Seed.h"

namespace catalog_demo {

namespace fs = std::filesystem;
using nlohmann::json;

// ---------------------------------------------------------------- faults

void Faults::Set(const std::string& path, Fault fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[path] = fault;
}
void Faults::Clear(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.erase(path);
}
void Faults::ClearAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}
std::optional<Fault> Faults::Take(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = faults_.find(path);
    if (it == faults_.end()) it = faults_.find("*");
    if (it == faults_.end()) return std::nullopt;
    Fault f = it->second;
    if (it->second.remaining > 0 && --it->second.remaining == 0) faults_.erase(it);
    return f;
}

// ---------------------------------------------------------------- paths and seeding

static constexpr const char* kDefaultDemoPassword = "vintorelk-demo";

std::string DatabasePath(const std::string& dataDir) {
    return (fs::path(dataDir) / "catalog.sqlite").string();
}
std::string FilesPath(const std::string& dataDir) {
    return (fs::path(dataDir) / "files").string();
}

static std::string HashPassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return hash;
}

static bool VerifyPassword(const std::string& hash, const std::string& password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

static bool IsSeeded(const std::string& dbPath) {
    if (!fs::exists(dbPath)) return false;
    try {
        Connection c(dbPath, true);
        auto& q = c.Prepare("SELECT value FROM meta WHERE key = 'seed_version'");
        return q.Step() && q.Text(0) == std::to_string(kSeedVersion);
    } catch (const std::exception&) {
        return false;
    }
}

namespace {
class FileLock {
  public:
    explicit FileLock(const std::string& path) {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) {
            flock(fd_, LOCK_UN);
            close(fd_);
        }
    }
    bool ok() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};
}  // namespace

bool EnsureSeeded(const Options& options, const std::string& copyTo, std::string* error) {
    auto fail = [error](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    if (sodium_init() < 0) return fail("libsodium cannot start");
    const std::string dataDir =
        options.dataDir.empty() ? Server::DefaultDataDir() : options.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) return fail("cannot create data folder " + dataDir + ": " + ec.message());
    FileLock lock((fs::path(dataDir) / ".lock").string());
    if (!lock.ok()) return fail("cannot lock data folder " + dataDir);
    const std::string dbPath = DatabasePath(dataDir);
    const bool ownFiles = options.filesDir.empty();
    if (options.reset || !IsSeeded(dbPath) || (ownFiles && !fs::exists(FilesPath(dataDir)))) {
        if (!ownFiles && !options.reset) return fail("no seeded database in " + dataDir);
        auto log = [&options](const std::string& line) {
            if (!options.quiet) std::fprintf(stderr, "%s\n", line.c_str());
        };
        log("catalog-demo: seeding the demo catalogue in " + dataDir + " ...");
        const auto started = std::chrono::steady_clock::now();
        const fs::path work = fs::path(dataDir) / (".seeding-" + std::to_string(getpid()));
        fs::remove_all(work, ec);
        const int threads =
            options.seedThreads > 0
                ? options.seedThreads
                : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        SeedResult r;
        try {
            r = SeedCatalogue((work / "catalog.sqlite").string(), (work / "files").string(),
                              HashPassword(Server::DemoPassword(options)), threads, log);
        } catch (const std::exception& e) {
            r.ok = false;
            r.error = e.what();
        }
        if (!r.ok) {
            fs::remove_all(work, ec);
            return fail("seeding failed: " + r.error);
        }
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(dbPath + suffix, ec);
        if (ownFiles) {
            fs::remove_all(FilesPath(dataDir), ec);
            fs::rename(work / "files", FilesPath(dataDir), ec);
            if (ec) return fail("cannot move the seeded files: " + ec.message());
        }
        fs::rename(work / "catalog.sqlite", dbPath, ec);
        if (ec) return fail("cannot move the seeded database: " + ec.message());
        fs::remove_all(work, ec);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        char line[128];
        std::snprintf(line, sizeof line, "catalog-demo: seeded in %.1f s%s", seconds,
                      r.videosSkipped ? " (videos skipped)" : "");
        log(line);
    }
    if (!copyTo.empty()) {
        fs::create_directories(copyTo, ec);
        fs::copy_file(dbPath, DatabasePath(copyTo), fs::copy_options::overwrite_existing, ec);
        if (ec) return fail("cannot copy the database: " + ec.message());
    }
    return true;
}

// ---------------------------------------------------------------- server state

namespace {

struct ApiError {
    int status;
    std::string message;
};

struct Session {
    int customer = 0;  // 0: no customer signed in with this token
    std::chrono::steady_clock::time_point accessExpiry;
    std::chrono::steady_clock::time_point refreshExpiry;
    std::string refresh;
};

const char* ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return status < 400 ? "OK" : "Error";
    }
}

json Envelope(const std::string& service, int status, const std::string& message) {
    return {{"ServiceName", service},
            {"ResponseStatus", status},
            {"ResponseStatusText", ReasonPhrase(status)},
            {"ResponseMessage", message}};
}

json TextOrNull(const Statement& s, int column) {
    return s.IsNull(column) ? json(nullptr) : json(s.Text(column));
}

std::string IdListJson(const std::vector<int>& ids) {
    std::string out = "[";
    for (size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
    return out + "]";
}

const char* ContentTypeOf(const std::string& path) {
    auto ends = [&path](const char* ext) {
        const size_t n = std::strlen(ext);
        if (path.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i])
                return false;
        return true;
    };
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    if (ends(".png")) return "image/png";
    if (ends(".mp4")) return "video/mp4";
    if (ends(".html") || ends(".htm")) return "text/html; charset=utf-8";
    if (ends(".txt")) return "model/gltf+json";  // the asset packages are glTF documents
    if (ends(".json")) return "application/json";
    return "application/octet-stream";
}

}  // namespace

struct Server::Impl {
    Options options;
    std::string dataDir;
    std::string filesRoot;  // canonical
    std::unique_ptr<ConnectionPool> pool;
    httplib::Server http;
    std::thread thread;
    std::atomic<int> port{0};
    Faults faults;
    std::atomic<bool> stopping{false};
    std::atomic<bool> threadDone{true};
    std::mutex waitMutex;
    std::condition_variable waitCv;
    bool started = false;

    std::mutex sessionMutex;
    std::unordered_map<std::string, Session> sessions;       // by access token
    std::unordered_map<std::string, std::string> refreshes;  // refresh token → access token
    std::once_flag dummyHashOnce;
    std::string dummyHash;

    // Small cache of served files (the list pictures are asked for again and again).
    std::mutex fileCacheMutex;
    std::unordered_map<std::string, std::shared_ptr<const std::string>> fileCache;
    size_t fileCacheBytes = 0;
    struct ServedFile {
        std::shared_ptr<const std::string> data;
        const char* type;
    };
    std::unordered_map<std::string, ServedFile> servedPaths;  // request path → checked file

    struct Ctx {
        const httplib::Request& req;
        httplib::Response& res;
        Fields fields;
        std::string token;
        int customer = 0;  // the customer bound to the token
        std::string service;
    };
    using Handler = std::function<json(Ctx&)>;
    struct Route {
        std::string method;
        bool auth;
        Handler handler;
    };
    std::unordered_map<std::string, Route> routes;

    explicit Impl(Options o) : options(std::move(o)) {}

    // -------------------------------------------------------------- helpers

    void Wait(int ms) {
        std::unique_lock<std::mutex> lock(waitMutex);
        waitCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping.load(); });
    }

    // Shuts the socket of this request down, so the client sees the connection drop.
    void DropConnection(const httplib::Request& req) {
        DIR* dir = opendir("/proc/self/fd");
        if (!dir) return;
        while (dirent* e = readdir(dir)) {
            const int fd = std::atoi(e->d_name);
            if (fd <= 2) continue;
            // getsockname fails on what is not a socket; both ports must match this request.
            sockaddr_storage local{}, peer{};
            socklen_t ll = sizeof local, pl = sizeof peer;
            if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0) continue;
            if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
            auto portOf = [](const sockaddr_storage& a) {
                if (a.ss_family == AF_INET)
                    return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
                if (a.ss_family == AF_INET6)
                    return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
                return static_cast<uint16_t>(0);
            };
            if (portOf(local) == port.load() && portOf(peer) == req.remote_port) {
                ::shutdown(fd, SHUT_RDWR);
                break;
            }
        }
        closedir(dir);
    }

    static void SendJson(httplib::Response& res, int status, const json& body) {
        res.status = status;
        res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                        "application/json; charset=utf-8");
    }

    void ApplyBodyFault(httplib::Response& res, BodyFault fault) {
        if (fault == BodyFault::None) return;
        const std::string type = res.get_header_value("Content-Type").empty()
                                     ? "application/octet-stream"
                                     : res.get_header_value("Content-Type");
        std::string body = res.body;
        if (fault == BodyFault::Malformed) {
            std::string broken = body.substr(0, body.size() / 2);
            broken += "\x01<<malformed>>{[\"";
            if (type.rfind("application/json", 0) != 0) {
                for (size_t i = 0; i < broken.size(); ++i)
                    broken[i] = static_cast<char>(broken[i] ^ 0x5A);
            }
            res.set_content(broken, type);
            return;
        }
        // Truncated: announce the whole length, send half, then close.
        auto shared = std::make_shared<std::string>(std::move(body));
        const size_t length = shared->size();
        res.body.clear();
        res.set_content_provider(length, type,
                                 [shared](size_t offset, size_t, httplib::DataSink& sink) {
                                     const size_t half = shared->size() / 2;
                                     if (offset < half)
                                         sink.write(shared->data() + offset, half - offset);
                                     return false;
                                 });
    }

    // Applies the fault switches that act before the answer; true when the request is done.
    bool FaultBefore(const httplib::Request& req, httplib::Response& res,
                     std::optional<Fault>& fault) {
        fault = faults.Take(req.path);
        if (!fault) return false;
        if (fault->latencyMs > 0) Wait(fault->latencyMs);
        if (fault->drop) {
            DropConnection(req);
            res.status = 503;
            return true;
        }
        if (fault->status > 0) {
            SendJson(res, fault->status, Envelope("fault", fault->status, "injected fault"));
            return true;
        }
        return false;
    }

    static const std::string& Need(Ctx& ctx, const char* name) {
        auto it = ctx.fields.find(name);
        if (it == ctx.fields.end()) throw ApiError{400, std::string("missing field ") + name};
        return it->second;
    }
    static int NeedInt(Ctx& ctx, const char* name, bool emptyIsZero = false) {
        const std::string& v = Need(ctx, name);
        if (v.empty() && emptyIsZero) return 0;
        auto n = ParseInt(v);
        if (!n) throw ApiError{400, std::string("field ") + name + " is not an integer"};
        return *n;
    }
    static int NeedId(Ctx& ctx, const char* name, bool emptyIsZero = false) {
        const int v = NeedInt(ctx, name, emptyIsZero);
        if (v < 0) throw ApiError{400, std::string("field ") + name + " is negative"};
        return v;
    }
    static std::vector<int> NeedIdList(Ctx& ctx, const char* name) {
        auto ids = ParseIdList(Need(ctx, name));
        if (!ids) throw ApiError{400, std::string("field ") + name + " is not a list of ids"};
        return *ids;
    }
    // A customer named by a query: empty or 0 names nobody; any other must be the signed-in one.
    static void CheckNamedCustomer(Ctx& ctx, const char* name) {
        const int id = NeedId(ctx, name, true);
        if (id != 0 && id != ctx.customer)
            throw ApiError{403, std::string(name) + " names another customer"};
    }
    // A customer an update acts for: must be the signed-in one.
    static int RequireCustomer(Ctx& ctx, const char* name) {
        const int id = NeedId(ctx, name, true);
        if (ctx.customer == 0 || id != ctx.customer)
            throw ApiError{403, std::string(name) + " is not the signed-in customer"};
        return id;
    }

    struct Filters {
        std::vector<int> products, category, colour, trend;
    };
    Filters CustomerFilters(Connection& db, int customer) {
        Filters f;
        if (customer == 0) return f;
        auto& q = db.Prepare(
            "SELECT f_products, f_category, f_colour, f_trend FROM customer WHERE id = ?");
        q.Bind(1, customer);
        if (q.Step()) {
            f.products = ParseIdList(q.Text(0)).value_or(std::vector<int>{});
            f.category = ParseIdList(q.Text(1)).value_or(std::vector<int>{});
            f.colour = ParseIdList(q.Text(2)).value_or(std::vector<int>{});
            f.trend = ParseIdList(q.Text(3)).value_or(std::vector<int>{});
        }
        return f;
    }

    // -------------------------------------------------------------- records

    static constexpr const char* kMaterialColumns =
        "m.id,m.one,m.two,m.three,m.pattern_number,m.sample_name,m.sample_name_en,m.sample_number,"
        "m.specifications,m.guideprice,"
        "m.pricerange,m.function_desc,m.function_desc_en,m.effect_desc,m.effect_desc_en,m.book_"
        "name,m.book_name_en,"
        "m.book_number,m.application_area,m.matter,m.one_name,m.two_name,m.three_name,m.one_name_"
        "en,m.two_name_en,"
        "m.three_name_en,m.imglist,m.abbrev_list,m.img_url,m.original_img_url,m.material_resource,"
        "m.model_url,"
        "m.application_id,m.category_list,m.category_list_en,m.category_list_by_id,"
        "EXISTS(SELECT 1 FROM material_store s WHERE s.customer_id = ?1 AND s.material_id = m.id)";

    static json MaterialJson(const Statement& s) {
        static const char* names[] = {"id",
                                      "OneclassId",
                                      "TwoclassId",
                                      "ThreeclassId",
                                      "PatternNumber",
                                      "SampleName",
                                      "SampleName_English",
                                      "SampleNumber",
                                      "ProductSpecifications",
                                      "Guideprice",
                                      "Pricerange",
                                      "FunctionDescription",
                                      "FunctionDescription_English",
                                      "EffectDescription",
                                      "EffectDescription_English",
                                      "SamplebookName",
                                      "SamplebookName_English",
                                      "SamplebookNumber",
                                      "Applicationarea",
                                      "Matter",
                                      "OneclassName",
                                      "TwoclassName",
                                      "ThreeclassName",
                                      "OneclassName_English",
                                      "TwoclassName_English",
                                      "ThreeclassName_English",
                                      "Imglist",
                                      "AbbreviationimgList",
                                      "ImgUrl",
                                      "OriginalImgUrl",
                                      "MaterialResource",
                                      "ModelUrl",
                                      "ApplicationId",
                                      "CategoryList",
                                      "CategoryList_English",
                                      "CategoryListById"};
        json m = json::object();
        for (int i = 0; i < 36; ++i) {
            if (i <= 3 || i == 32)
                m[names[i]] = s.Int(i);
            else
                m[names[i]] = TextOrNull(s, i);
        }
        m["isCollect"] = s.Int(36) != 0;
        return m;
    }

    // Condition on material m for a product filter bound as JSON text at `param`.
    static std::string ProductFilterSql(int param) {
        return "EXISTS(SELECT 1 FROM category_path p WHERE p.descendant = m.three AND p.ancestor "
               "IN "
               "(SELECT value FROM json_each(?" +
               std::to_string(param) + ")))";
    }

    json CategoryRows(Connection& db, int parent, const std::vector<int>& stored,
                      const std::vector<int>& sent) {
        std::string sql =
            "SELECT c.id, c.parent_id, c.name, c.name_en, c.sort, c.img_url FROM category c WHERE "
            "c.parent_id = ?1";
        auto visible = [](int param) {
            const std::string p = "?" + std::to_string(param);
            return " AND (json_array_length(" + p +
                   ") = 0 OR EXISTS(SELECT 1 FROM category_path q WHERE "
                   "(q.ancestor = c.id AND q.descendant IN (SELECT value FROM json_each(" +
                   p +
                   "))) OR "
                   "(q.descendant = c.id AND q.ancestor IN (SELECT value FROM json_each(" +
                   p + ")))))";
        };
        if (parent != 0) sql += visible(2) + visible(3);
        sql += " ORDER BY c.sort, c.id";
        auto& q = db.Prepare(sql);
        q.Bind(1, parent);
        if (parent != 0) q.Bind(2, IdListJson(stored)).Bind(3, IdListJson(sent));
        json list = json::array();
        while (q.Step()) {
            list.push_back({{"CategoryId", q.Int(0)},
                            {"ParentId", std::to_string(q.Int(1))},
                            {"CategoryName", q.Text(2)},
                            {"CategoryName_English", TextOrNull(q, 3)},
                            {"Sort", q.Int(4)},
                            {"ImgUrl", TextOrNull(q, 5)}});
        }
        return list;
    }

    json ColourCards(Connection& db, Ctx& ctx, std::optional<int> type, std::optional<int> twoType,
                     const std::vector<int>& sentFilter, bool collectedOnly) {
        const Filters stored = CustomerFilters(db, ctx.customer);
        std::string sql =
            "SELECT k.id, k.type, t1.name, t1.name_en, k.two_type, t2.name, t2.name_en, k.name, "
            "k.name_en, k.number, "
            "k.value, k.img, k.title, k.text_html, EXISTS(SELECT 1 FROM colour_store s WHERE "
            "s.customer_id = ?1 AND "
            "s.card_id = k.id) FROM colour_card k LEFT JOIN category t1 ON t1.id = k.type LEFT "
            "JOIN category t2 ON "
            "t2.id = k.two_type";
        if (collectedOnly)
            sql += " JOIN colour_store cs ON cs.card_id = k.id AND cs.customer_id = ?1";
        sql += " WHERE (?2 = 0 OR k.type = ?2) AND (?3 = 0 OR k.two_type = ?3)";
        for (int p : {4, 5}) {
            const std::string s = "?" + std::to_string(p);
            sql += " AND (json_array_length(" + s +
                   ") = 0 OR k.type IN (SELECT value FROM json_each(" + s +
                   ")) OR k.two_type IN (SELECT value FROM json_each(" + s + ")))";
        }
        sql += collectedOnly ? " ORDER BY cs.seq" : " ORDER BY k.id";
        auto& q = db.Prepare(sql);
        q.Bind(1, ctx.customer).Bind(2, type.value_or(0)).Bind(3, twoType.value_or(0));
        q.Bind(4, IdListJson(stored.colour)).Bind(5, IdListJson(sentFilter));
        json list = json::array();
        while (q.Step()) {
            list.push_back({{"ColourAtlaId", std::to_string(q.Int(0))},
                            {"ColourAtlaType", q.Int(1)},
                            {"ColourAtlaTypeNmae", TextOrNull(q, 2)},
                            {"ColourAtlaTypeNmae_English", TextOrNull(q, 3)},
                            {"ColourAtlaTwoType", q.Int(4)},
                            {"ColourAtlaTwoTypeNmae", TextOrNull(q, 5)},
                            {"ColourAtlaTwoTypeNmae_English", TextOrNull(q, 6)},
                            {"ColourAtlaName", TextOrNull(q, 7)},
                            {"ColourAtlaName_English", TextOrNull(q, 8)},
                            {"ColourAtlaNumber", TextOrNull(q, 9)},
                            {"ColourValue", TextOrNull(q, 10)},
                            {"ColourImg", TextOrNull(q, 11)},
                            {"isCollect", q.Int(14) != 0},
                            {"Title", TextOrNull(q, 12)},
                            {"TextHtml", TextOrNull(q, 13)}});
        }
        return list;
    }

    // -------------------------------------------------------------- endpoints

    json Token(Ctx& ctx) {
        const std::string& grant = Need(ctx, "grant_type");
        int customer = 0;
        if (grant == "client_credentials") {
            const std::string& client = Need(ctx, "client_id");
            if (std::find(options.clientIds.begin(), options.clientIds.end(), client) ==
                options.clientIds.end()) {
                throw ApiError{401, "invalid_client"};
            }
        } else if (grant == "refresh_token") {
            const std::string& refresh = Need(ctx, "refresh_token");
            std::lock_guard<std::mutex> lock(sessionMutex);
            auto it = refreshes.find(refresh);
            if (it == refreshes.end()) throw ApiError{400, "invalid_grant"};
            auto s = sessions.find(it->second);
            const bool valid =
                s != sessions.end() && s->second.refreshExpiry > std::chrono::steady_clock::now();
            if (valid) customer = s->second.customer;
            if (s != sessions.end()) sessions.erase(s);
            refreshes.erase(it);
            if (!valid) throw ApiError{400, "invalid_grant"};
        } else {
            throw ApiError{400, "unsupported_grant_type"};
        }
        auto random = [] {
            unsigned char bytes[32];
            randombytes_buf(bytes, sizeof bytes);
            char hex[65];
            sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
            return std::string(hex);
        };
        const std::string access = random();
        const std::string refresh = random();
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> lock(sessionMutex);
            if (sessions.size() > 20000) {
                for (auto it = sessions.begin(); it != sessions.end();) {
                    if (it->second.refreshExpiry <= now) {
                        refreshes.erase(it->second.refresh);
                        it = sessions.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            Session s;
            s.customer = customer;
            s.accessExpiry = now + std::chrono::seconds(options.accessTokenSeconds);
            s.refreshExpiry = now + std::chrono::seconds(options.refreshTokenSeconds);
            s.refresh = refresh;
            sessions[access] = s;
            refreshes[refresh] = access;
        }
        return {{"access_token", access},
                {"token_type", "bearer"},
                {"expires_in", options.accessTokenSeconds},
                {"refresh_token", refresh}};
    }

    json Login(Ctx& ctx) {
        const std::string& name = Need(ctx, "LoginName");
        const std::string& password = Need(ctx, "LoginPwd");
        auto db = pool->Acquire();
        auto& q = db->Prepare(
            "SELECT id, pwd_hash, name, email, view_guide, view_range, login_name, phone, "
            "f_products, f_category, "
            "f_colour, f_trend, sex FROM customer WHERE login_name = ?");
        q.Bind(1, name);
        json failed = {{"ServiceName", "login"},
                       {"ResponseStatus", "401"},
                       {"ResponseStatusText", "Unauthorized"},
                       {"ResponseMessage", "用户名或密码错误 / Wrong user name or password"}};
        if (!q.Step()) {
            // Same work as for a known name, so the answer time does not tell which names exist.
            std::call_once(dummyHashOnce, [this] { dummyHash = HashPassword("not a password"); });
            VerifyPassword(dummyHash, password);
            return failed;
        }
        if (!VerifyPassword(q.Text(1), password)) return failed;
        const int id = q.Int(0);
        json data = {{"CustomerID", std::to_string(id)}, {"CustomerName", TextOrNull(q, 2)},
                     {"Email", TextOrNull(q, 3)},        {"Viewguideprice", q.Int(4) != 0},
                     {"Viewpricerange", q.Int(5) != 0},  {"Account", q.Text(6)},
                     {"PhoneNumber", TextOrNull(q, 7)},  {"Filterproducts", q.Text(8)},
                     {"Filtercategory", q.Text(9)},      {"Filtercolouratla", q.Text(10)},
                     {"Filtertrend", q.Text(11)},        {"Sex", q.Int(12)}};
        {
            std::lock_guard<std::mutex> lock(sessionMutex);
            auto it = sessions.find(ctx.token);
            if (it != sessions.end()) it->second.customer = id;
        }
        return {{"ServiceName", "login"},
                {"ResponseStatus", "200"},
                {"ResponseStatusText", "OK"},
                {"ResponseMessage", "登录成功"},
                {"data", data}};
    }

    // Checks of the customer details; an empty text is a valid answer for e-mail and phone.
    static std::string CheckDetails(const std::string& password, int sex, const std::string& email,
                                    const std::string& phone) {
        if (password.size() < 6 || password.size() > 64)
            return "密码长度须为 6 至 64 个字符 / The password needs 6 to 64 characters";
        if (sex != 0 && sex != 1) return "性别无效 / Invalid sex code";
        if (!email.empty()) {
            const size_t at = email.find('@');
            const bool ok = email.size() <= 100 && at != std::string::npos && at > 0 &&
                            email.find('@', at + 1) == std::string::npos &&
                            email.find('.', at) != std::string::npos && email.back() != '.' &&
                            email.find_first_of(" \t\r\n<>\"") == std::string::npos;
            if (!ok) return "邮箱格式无效 / Invalid e-mail address";
        }
        if (!phone.empty()) {
            const bool ok = phone.size() >= 5 && phone.size() <= 20 &&
                            phone.find_first_not_of("0123456789+- ") == std::string::npos;
            if (!ok) return "电话号码无效 / Invalid phone number";
        }
        return {};
    }

    json Register(Ctx& ctx) {
        const std::string& login = Need(ctx, "LoginName");
        const std::string& password = Need(ctx, "Password");
        const std::string& name = Need(ctx, "CustomerName");
        const int sex = NeedInt(ctx, "Sex");
        const int company = NeedInt(ctx, "CompanyId");
        const std::string& email = Need(ctx, "Email");
        const std::string& phone = Need(ctx, "PhoneNumber");
        auto refuse = [](int status, const std::string& message) {
            return Envelope("UserRegistration", status, message);
        };
        const bool loginOk =
            login.size() >= 3 && login.size() <= 32 &&
            login.find_first_not_of(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-@") ==
                std::string::npos;
        if (!loginOk)
            return refuse(400,
                          "登录名须为 3 至 32 个字母、数字或 _.-@ / The login name needs 3 to 32 "
                          "letters, digits or _.-@");
        if (name.empty() || name.size() > 64 || name.find_first_of("\r\n\t<>") != std::string::npos)
            return refuse(400, "姓名无效 / Invalid customer name");
        const std::string problem = CheckDetails(password, sex, email, phone);
        if (!problem.empty()) return refuse(400, problem);
        auto db = pool->Acquire();
        auto& c = db->Prepare("SELECT view_guide, view_range FROM company WHERE id = ?");
        c.Bind(1, company);
        if (!c.Step()) return refuse(400, "公司不存在 / Unknown company");
        const int guide = c.Int(0), range = c.Int(1);
        c.Reset();
        const std::string hash = HashPassword(password);
        auto& ins = db->Prepare(
            "INSERT INTO "
            "customer(login_name,pwd_hash,name,email,phone,sex,company_id,view_guide,view_range) "
            "VALUES(?,?,?,?,?,?,?,?,?) ON CONFLICT(login_name) DO NOTHING");
        ins.Bind(1, login)
            .Bind(2, hash)
            .Bind(3, name)
            .Bind(4, email)
            .Bind(5, phone)
            .Bind(6, sex)
            .Bind(7, company);
        ins.Bind(8, guide).Bind(9, range);
        ins.Run();
        if (db->Changes() == 0) return refuse(409, "登录名已被使用 / The login name is taken");
        return refuse(200, "注册成功 / Registered");
    }

    json UserUpdate(Ctx& ctx) {
        const std::string& login = Need(ctx, "LoginName");
        const std::string& password = Need(ctx, "Password");
        const int sex = NeedInt(ctx, "Sex");
        const std::string& email = Need(ctx, "Email");
        const std::string& phone = Need(ctx, "PhoneNumber");
        const int id = RequireCustomer(ctx, "CustomerID");
        auto db = pool->Acquire();
        auto& q = db->Prepare("SELECT login_name FROM customer WHERE id = ?");
        q.Bind(1, id);
        if (!q.Step() || q.Text(0) != login)
            throw ApiError{403, "LoginName is not the signed-in customer"};
        q.Reset();
        const std::string problem = CheckDetails(password, sex, email, phone);
        if (!problem.empty()) return Envelope("UserUpdate", 400, problem);
        auto& u = db->Prepare(
            "UPDATE customer SET pwd_hash = ?, sex = ?, email = ?, phone = ? WHERE id = ?");
        u.Bind(1, HashPassword(password)).Bind(2, sex).Bind(3, email).Bind(4, phone).Bind(5, id);
        u.Run();
        return Envelope("UserUpdate", 200, "修改成功 / Updated");
    }

    json Stuffs(Ctx&) {
        auto db = pool->Acquire();
        json out = Envelope("stuffs", 200, "");
        out["data"] = CategoryRows(*db, 0, {}, {});
        return out;
    }

    json StuffsChild(Ctx& ctx) {
        const int id = NeedId(ctx, "id");
        const std::vector<int> sent = NeedIdList(ctx, "Filtercategory");
        auto db = pool->Acquire();
        const Filters stored = CustomerFilters(*db, ctx.customer);
        json out = Envelope("stuffs-child", 200, "");
        out["data"] = id == 0 ? json::array() : CategoryRows(*db, id, stored.category, sent);
        return out;
    }

    json StuffsMaterials(Ctx& ctx) {
        const int one = NeedId(ctx, "OneclassId", true);
        const int two = NeedId(ctx, "TwoclassId", true);
        const int three = NeedId(ctx, "ThreeclassId", true);
        CheckNamedCustomer(ctx, "cid");
        const std::string& word = Need(ctx, "word");
        const int isres = NeedInt(ctx, "isres", true);
        if (isres != 0 && isres != 1) throw ApiError{400, "field isres must be 0 or 1"};
        const std::vector<int> sent = NeedIdList(ctx, "Filterproducts");
        const int minprice = NeedId(ctx, "minprice", true);
        const int maxprice = NeedId(ctx, "maxprice", true);
        int application = 0;
        if (ctx.fields.count("ApplicationId")) application = NeedId(ctx, "ApplicationId", true);
        if (word.size() > 200) throw ApiError{400, "field word is too long"};

        auto db = pool->Acquire();
        const Filters stored = CustomerFilters(*db, ctx.customer);
        std::string sql = std::string("SELECT ") + kMaterialColumns + " FROM material m WHERE 1";
        // Parameters: ?1 customer, then one per condition in a fixed order.
        sql += " AND (?2 = 0 OR m.one = ?2)";
        sql +=
            " AND (?3 = 0 OR m.three IN (SELECT descendant FROM category_path WHERE ancestor = "
            "?3))";
        sql +=
            " AND (?4 = 0 OR m.three IN (SELECT descendant FROM category_path WHERE ancestor = "
            "?4))";
        sql +=
            " AND (?5 = '' OR instr(lower(coalesce(m.sample_name,'')), lower(?5)) > 0 OR "
            "instr(lower(coalesce(m.sample_name_en,'')), lower(?5)) > 0 OR "
            "instr(lower(coalesce(m.sample_number,'')), lower(?5)) > 0 OR "
            "instr(lower(coalesce(m.pattern_number,'')), lower(?5)) > 0)";
        sql += " AND (?6 = 0 OR m.material_resource IS NOT NULL)";
        sql += " AND (?7 = 0 OR m.guide_price >= ?7) AND (?8 = 0 OR m.guide_price <= ?8)";
        sql +=
            " AND (?9 = 0 OR m.application_id IN (SELECT descendant FROM category_path WHERE "
            "ancestor = ?9))";
        sql += " AND (json_array_length(?10) = 0 OR " + ProductFilterSql(10) + ")";
        sql += " AND (json_array_length(?11) = 0 OR " + ProductFilterSql(11) + ")";
        sql += " ORDER BY m.id";
        auto& q = db->Prepare(sql);
        q.Bind(1, ctx.customer)
            .Bind(2, one)
            .Bind(3, two)
            .Bind(4, three)
            .Bind(5, word)
            .Bind(6, isres);
        q.Bind(7, minprice).Bind(8, maxprice).Bind(9, application);
        q.Bind(10, IdListJson(stored.products)).Bind(11, IdListJson(sent));
        json list = json::array();
        while (q.Step()) list.push_back(MaterialJson(q));
        json out = Envelope("stuffs-materials", 200, "");
        out["data"] = std::move(list);
        return out;
    }

    json BookList(Ctx& ctx) {
        const int parent = NeedId(ctx, "ParentID");
        auto db = pool->Acquire();
        const Filters stored = CustomerFilters(*db, ctx.customer);
        auto& q = db->Prepare(
            "SELECT id, parent_id, name, name_en, number, explain, explain_en, type, sort, "
            "is_display, cover_img, "
            "matter_img FROM book WHERE parent_id IN (SELECT descendant FROM category_path WHERE "
            "ancestor = ?) "
            "ORDER BY sort, id");
        q.Bind(1, parent);
        json books = json::array();
        std::vector<int> ids;
        while (q.Step()) {
            ids.push_back(q.Int(0));
            books.push_back({{"CategoryId", q.Int(0)},
                             {"ParentId", std::to_string(q.Int(1))},
                             {"CategoryName", TextOrNull(q, 2)},
                             {"CategoryName_English", TextOrNull(q, 3)},
                             {"CategoryNumber", TextOrNull(q, 4)},
                             {"CategoryExplain", TextOrNull(q, 5)},
                             {"CategoryExplain_English", TextOrNull(q, 6)},
                             {"CategoryType", q.Int(7)},
                             {"Sort", q.Int(8)},
                             {"IsDisplay", q.Int(9)},
                             {"CoverImg", TextOrNull(q, 10)},
                             {"MatterImg", TextOrNull(q, 11)}});
        }
        q.Reset();
        auto& p = db->Prepare(
            std::string("SELECT ") + kMaterialColumns +
            " FROM book_product b JOIN material m ON m.id = b.material_id WHERE b.book_id = ?2 AND "
            "(json_array_length(?3) = 0 OR " +
            ProductFilterSql(3) + ") ORDER BY b.sort");
        for (size_t i = 0; i < ids.size(); ++i) {
            p.Reset();
            p.Bind(1, ctx.customer).Bind(2, ids[i]).Bind(3, IdListJson(stored.products));
            json products = json::array();
            while (p.Step()) products.push_back(MaterialJson(p));
            books[i]["Product"] = std::move(products);
        }
        json out = Envelope("book-list", 200, "");
        out["data"] = std::move(books);
        return out;
    }

    json ColorcardList(Ctx& ctx) {
        const int type = NeedId(ctx, "ColourAtlaTypeID", true);
        const int two = NeedId(ctx, "ColourAtlaTwoType", true);
        CheckNamedCustomer(ctx, "UserID");
        const std::vector<int> sent = NeedIdList(ctx, "Filtercolouratla");
        auto db = pool->Acquire();
        return {{"data", ColourCards(*db, ctx, type, two, sent, false)}};
    }

    json ColorcardCollectionList(Ctx& ctx) {
        RequireCustomer(ctx, "UserID");
        auto nullOrId = [&ctx](const char* name) -> std::optional<int> {
            if (Need(ctx, name) == "null") return std::nullopt;
            return NeedId(ctx, name, true);
        };
        const auto type = nullOrId("ColourAtlaTypeID");
        const auto two = nullOrId("ColourAtlaTwoType");
        const std::vector<int> sent = NeedIdList(ctx, "Filtercolouratla");
        auto db = pool->Acquire();
        return {{"data", ColourCards(*db, ctx, type, two, sent, true)}};
    }

    json TrendsList(Ctx& ctx) {
        const std::vector<int> sent = NeedIdList(ctx, "Filtertrend");
        auto db = pool->Acquire();
        const Filters stored = CustomerFilters(*db, ctx.customer);
        auto& q = db->Prepare(
            "SELECT colour_atla_id, info_id, title, title_en, link, link_en, text_html, user_name, "
            "create_time FROM trend "
            "WHERE (json_array_length(?1) = 0 OR id IN (SELECT value FROM json_each(?1))) AND "
            "(json_array_length(?2) = 0 OR id IN (SELECT value FROM json_each(?2))) ORDER BY "
            "create_time DESC, id");
        q.Bind(1, IdListJson(stored.trend)).Bind(2, IdListJson(sent));
        json list = json::array();
        while (q.Step()) {
            list.push_back({{"ColourAtlaId", q.Int(0)},
                            {"CompanyInformationId", q.Int(1)},
                            {"Title", TextOrNull(q, 2)},
                            {"Title_English", TextOrNull(q, 3)},
                            {"LinkAddress", TextOrNull(q, 4)},
                            {"LinkAddress_English", TextOrNull(q, 5)},
                            {"TextHtml", TextOrNull(q, 6)},
                            {"UserName", TextOrNull(q, 7)},
                            {"CreateTime", TextOrNull(q, 8)}});
        }
        json out = Envelope("Trends-List", 200, "");
        out["data"] = std::move(list);
        return out;
    }

    json GetCompany(Ctx&) {
        auto db = pool->Acquire();
        auto& q = db->Prepare("SELECT id, name, view_guide, view_range FROM company ORDER BY id");
        json list = json::array();
        while (q.Step())
            list.push_back({{"CompanyId", q.Int(0)},
                            {"Companyname", q.Text(1)},
                            {"Viewguideprice", q.Int(2) != 0},
                            {"Viewpricerange", q.Int(3) != 0}});
        json out = Envelope("GetCompany", 200, "");
        out["data"] = std::move(list);
        return out;
    }

    json GetCompanyInformation(Ctx&) {
        auto db = pool->Acquire();
        auto& q = db->Prepare(
            "SELECT id, title, title_en, information_type, content_type, language_type, node_type, "
            "link, link_en, sort "
            "FROM info_node ORDER BY sort, id");
        json nodes = json::array();
        while (q.Step()) {
            nodes.push_back({{"CompanyInformationId", q.Int(0)},
                             {"Title", TextOrNull(q, 1)},
                             {"Title_English", TextOrNull(q, 2)},
                             {"InformationType", q.Int(3)},
                             {"ContentTtype", q.Int(4)},
                             {"LanguageType", q.Int(5)},
                             {"NodeType", q.Int(6)},
                             {"LinkAddress", TextOrNull(q, 7)},
                             {"LinkAddress_English", TextOrNull(q, 8)},
                             {"Sort", q.Int(9)},
                             {"VideoModel", json::array()},
                             {"TextModel", json::array()}});
        }
        q.Reset();
        auto& v = db->Prepare(
            "SELECT id, node_id, name, name_en, link, link_en, img, sort FROM info_video WHERE "
            "node_id = ? ORDER BY sort");
        auto& t = db->Prepare(
            "SELECT id, node_id, language_type, name, name_en, link, link_en, sort, img FROM "
            "info_text WHERE node_id = ? ORDER BY sort");
        for (auto& node : nodes) {
            const int id = node["CompanyInformationId"];
            v.Reset();
            v.Bind(1, id);
            while (v.Step())
                node["VideoModel"].push_back({{"VideoId", v.Int(0)},
                                              {"CompanyInformationId", v.Int(1)},
                                              {"VideoName", TextOrNull(v, 2)},
                                              {"VideoName_English", TextOrNull(v, 3)},
                                              {"VideoLinkaddress", TextOrNull(v, 4)},
                                              {"VideoLinkaddress_English", TextOrNull(v, 5)},
                                              {"ImgLinkaddress", TextOrNull(v, 6)},
                                              {"Sort", v.Int(7)}});
            t.Reset();
            t.Bind(1, id);
            while (t.Step())
                node["TextModel"].push_back({{"TextId", t.Int(0)},
                                             {"CompanyInformationId", t.Int(1)},
                                             {"LanguageType", t.Int(2)},
                                             {"TextName", TextOrNull(t, 3)},
                                             {"TextName_English", TextOrNull(t, 4)},
                                             {"TextLinkaddress", TextOrNull(t, 5)},
                                             {"TextLinkaddress_English", TextOrNull(t, 6)},
                                             {"Sort", t.Int(7)},
                                             {"ImgLinkaddress", TextOrNull(t, 8)}});
        }
        return {{"data", nodes}};
    }

    json Templates(Ctx&) {
        auto db = pool->Acquire();
        auto& q = db->Prepare(
            "SELECT id, name, name_en, type, type_name, type_name_en, model_name, model_url, "
            "android_url, ios_url, img_url, "
            "img_list, accessory_list, android_img_list, android_accessory_list, ios_img_list, "
            "ios_accessory_list "
            "FROM template ORDER BY type, id");
        static const char* names[] = {"WhiteTemplateID",
                                      "WhiteTemplateName",
                                      "WhiteTemplateName_English",
                                      "WhiteTemplateType",
                                      "WhiteTemplateTypeName",
                                      "WhiteTemplateTypeName_English",
                                      "WhiteTemplateModelName",
                                      "WhiteTemplateModelUrl",
                                      "WhiteTemplateModelAndroidUrl",
                                      "WhiteTemplateModeliosUrl",
                                      "WhiteTemplateModelImgUrl",
                                      "ImgList",
                                      "AccessoryList",
                                      "AndroidImgList",
                                      "AndroidAccessoryList",
                                      "iOSImgList",
                                      "iOSAccessoryList"};
        json list = json::array();
        while (q.Step()) {
            json t = json::object();
            for (int i = 0; i < 17; ++i)
                t[names[i]] = (i == 0 || i == 3) ? json(q.Int(i)) : TextOrNull(q, i);
            list.push_back(std::move(t));
        }
        json out = Envelope("templates", 200, "");
        out["data"] = std::move(list);
        return out;
    }

    json MaterialsStore(Ctx& ctx, bool store) {
        const int customer = RequireCustomer(ctx, "cid");
        const int mid = NeedId(ctx, "mid");
        auto db = pool->Acquire();
        auto& e = db->Prepare("SELECT 1 FROM material WHERE id = ?");
        e.Bind(1, mid);
        if (!e.Step()) throw ApiError{404, "no material " + std::to_string(mid)};
        e.Reset();
        if (store) {
            auto& ins = db->Prepare(
                "INSERT OR IGNORE INTO material_store(customer_id, material_id, seq) VALUES(?1, "
                "?2, "
                "(SELECT coalesce(max(seq), 0) + 1 FROM material_store WHERE customer_id = ?1))");
            ins.Bind(1, customer).Bind(2, mid);
            ins.Run();
        } else {
            auto& del =
                db->Prepare("DELETE FROM material_store WHERE customer_id = ? AND material_id = ?");
            del.Bind(1, customer).Bind(2, mid);
            del.Run();
        }
        return Envelope(store ? "materials-store" : "materials-unstore", 200,
                        store ? "收藏成功" : "取消收藏成功");
    }

    json MaterialsStores(Ctx& ctx) {
        const int customer = RequireCustomer(ctx, "cid");
        const int one = NeedId(ctx, "OneclassId", true);
        const std::vector<int> sent = NeedIdList(ctx, "Filterproducts");
        auto db = pool->Acquire();
        const Filters stored = CustomerFilters(*db, customer);
        auto& q = db->Prepare(std::string("SELECT ") + kMaterialColumns +
                              " FROM material_store s0 JOIN material m ON m.id = s0.material_id "
                              "WHERE s0.customer_id = ?1"
                              " AND (?2 = 0 OR m.one = ?2) AND (json_array_length(?3) = 0 OR " +
                              ProductFilterSql(3) + ") AND (json_array_length(?4) = 0 OR " +
                              ProductFilterSql(4) + ") ORDER BY s0.seq");
        q.Bind(1, customer)
            .Bind(2, one)
            .Bind(3, IdListJson(stored.products))
            .Bind(4, IdListJson(sent));
        json list = json::array();
        while (q.Step()) list.push_back(MaterialJson(q));
        json out = Envelope("materials-stores", 200, "");
        out["data"] = std::move(list);
        return out;
    }

    json ColourStore(Ctx& ctx, bool store) {
        const int customer = RequireCustomer(ctx, "CustomerID");
        const int card = NeedId(ctx, store ? "AtlaId" : "ColourAtlaId");
        auto db = pool->Acquire();
        auto& e = db->Prepare("SELECT 1 FROM colour_card WHERE id = ?");
        e.Bind(1, card);
        if (!e.Step()) throw ApiError{404, "no colour card " + std::to_string(card)};
        e.Reset();
        if (store) {
            auto& ins = db->Prepare(
                "INSERT OR IGNORE INTO colour_store(customer_id, card_id, seq) VALUES(?1, ?2, "
                "(SELECT coalesce(max(seq), 0) + 1 FROM colour_store WHERE customer_id = ?1))");
            ins.Bind(1, customer).Bind(2, card);
            ins.Run();
        } else {
            auto& del =
                db->Prepare("DELETE FROM colour_store WHERE customer_id = ? AND card_id = ?");
            del.Bind(1, customer).Bind(2, card);
            del.Run();
        }
        return Envelope(store ? "ColourAtla-store" : "ColourAtla-unstore", 200,
                        store ? "收藏成功" : "取消收藏成功");
    }

    // -------------------------------------------------------------- dispatch

    void AddRoutes() {
        auto add = [this](const std::string& method, const std::string& name, bool auth,
                          Handler h) {
            routes["/api/service/" + name] = Route{method, auth, std::move(h)};
        };
        add("POST", "token", false, [this](Ctx& c) { return Token(c); });
        add("POST", "login", true, [this](Ctx& c) { return Login(c); });
        add("POST", "UserRegistration", true, [this](Ctx& c) { return Register(c); });
        add("POST", "UserUpdate", true, [this](Ctx& c) { return UserUpdate(c); });
        add("POST", "materials-store", true, [this](Ctx& c) { return MaterialsStore(c, true); });
        add("POST", "materials-unstore", true, [this](Ctx& c) { return MaterialsStore(c, false); });
        add("POST", "materials-stores", true, [this](Ctx& c) { return MaterialsStores(c); });
        add("POST", "ColourAtla-store", true, [this](Ctx& c) { return ColourStore(c, true); });
        add("POST", "ColourAtla-unstore", true, [this](Ctx& c) { return ColourStore(c, false); });
        add("GET", "ColorcardCollection-List", true,
            [this](Ctx& c) { return ColorcardCollectionList(c); });
        add("GET", "stuffs", true, [this](Ctx& c) { return Stuffs(c); });
        add("GET", "stuffs-child", true, [this](Ctx& c) { return StuffsChild(c); });
        add("GET", "Colorcard-List", true, [this](Ctx& c) { return ColorcardList(c); });
        add("GET", "Trends-List", true, [this](Ctx& c) { return TrendsList(c); });
        add("GET", "GetCompany", true, [this](Ctx& c) { return GetCompany(c); });
        add("GET", "GetCompanyInformation", true,
            [this](Ctx& c) { return GetCompanyInformation(c); });
        add("GET", "templates", true, [this](Ctx& c) { return Templates(c); });
        add("POST", "stuffs-materials", true, [this](Ctx& c) { return StuffsMaterials(c); });
        add("POST", "book-list", true, [this](Ctx& c) { return BookList(c); });
    }

    void HandleApi(const httplib::Request& req, httplib::Response& res) {
        std::optional<Fault> fault;
        if (FaultBefore(req, res, fault)) return;
        const std::string service = req.path.substr(std::strlen("/api/service/"));
        try {
            auto it = routes.find(req.path);
            if (it == routes.end()) throw ApiError{404, "no such service"};
            const Route& route = it->second;
            if (req.method != route.method) {
                res.set_header("Allow", route.method);
                throw ApiError{405, "use " + route.method};
            }
            Ctx ctx{req, res, {}, {}, 0, service};
            if (route.auth) {
                const std::string header = req.get_header_value("Authorization");
                const bool bearer =
                    header.size() > 7 && strncasecmp(header.c_str(), "Bearer ", 7) == 0;
                if (bearer) ctx.token = header.substr(7);
                bool valid = false;
                if (bearer) {
                    std::lock_guard<std::mutex> lock(sessionMutex);
                    auto s = sessions.find(ctx.token);
                    if (s != sessions.end() &&
                        s->second.accessExpiry > std::chrono::steady_clock::now()) {
                        valid = true;
                        ctx.customer = s->second.customer;
                    }
                }
                if (!valid) {
                    res.set_header("WWW-Authenticate", "Bearer");
                    throw ApiError{401,
                                   bearer ? "invalid or expired token" : "missing bearer token"};
                }
            }
            std::string parseError;
            if (req.method == "POST") {
                const std::string type = req.get_header_value("Content-Type");
                if (!req.body.empty() && type.rfind("application/x-www-form-urlencoded", 0) != 0)
                    throw ApiError{415, "the body must be application/x-www-form-urlencoded"};
                if (!ParseForm(req.body, ctx.fields, parseError)) throw ApiError{400, parseError};
            } else {
                const size_t q = req.target.find('?');
                const std::string query =
                    q == std::string::npos ? std::string() : req.target.substr(q + 1);
                if (!ParseForm(query, ctx.fields, parseError)) throw ApiError{400, parseError};
            }
            json body = route.handler(ctx);
            SendJson(res, 200, body);
        } catch (const ApiError& e) {
            if (service == "token" && e.status != 404 && e.status != 405) {
                // OAuth error members for the token endpoint, plus the service's status members.
                json body = Envelope(service, e.status, e.message);
                body["error"] = e.message;
                SendJson(res, e.status, body);
            } else {
                SendJson(res, e.status, Envelope(service, e.status, e.message));
            }
        } catch (const std::exception& e) {
            if (!options.quiet)
                std::fprintf(stderr, "catalog-demo: %s failed: %s\n", req.path.c_str(), e.what());
            SendJson(res, 500, Envelope(service, 500, "internal error"));
        }
        if (fault) ApplyBodyFault(res, fault->body);
    }

    std::shared_ptr<const std::string> ReadFileCached(const std::string& path, size_t size) {
        {
            std::lock_guard<std::mutex> lock(fileCacheMutex);
            auto it = fileCache.find(path);
            if (it != fileCache.end() && it->second->size() == size) return it->second;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) return nullptr;
        auto data = std::make_shared<std::string>(size, '\0');
        in.read(data->data(), static_cast<std::streamsize>(size));
        if (static_cast<size_t>(in.gcount()) != size) return nullptr;
        if (size <= 4 * 1024 * 1024) {
            std::lock_guard<std::mutex> lock(fileCacheMutex);
            if (fileCacheBytes + size > 512u * 1024 * 1024) {
                fileCache.clear();
                fileCacheBytes = 0;
            }
            if (fileCache.emplace(path, data).second) fileCacheBytes += size;
        }
        return data;
    }

    void HandleFile(const httplib::Request& req, httplib::Response& res) {
        std::optional<Fault> fault;
        if (FaultBefore(req, res, fault)) return;
        auto error = [&res](int status, const std::string& message) {
            SendJson(res, status, Envelope("file", status, message));
        };
        if (req.method != "GET" && req.method != "HEAD") {
            res.set_header("Allow", "GET, HEAD");
            return error(405, "files are read with GET or HEAD");
        }
        // req.path is already percent-decoded. The seeded files do not change while the server
        // runs, so a path that passed the checks below is answered from memory afterwards.
        const std::string& path = req.path;
        {
            std::lock_guard<std::mutex> lock(fileCacheMutex);
            auto hit = servedPaths.find(path);
            if (hit != servedPaths.end()) {
                res.set_header("Cache-Control", "public, max-age=3600");
                res.set_content(*hit->second.data, hit->second.type);
                if (fault) ApplyBodyFault(res, fault->body);
                return;
            }
        }
        if (path.empty() || path[0] != '/' || !IsValidUtf8(path) ||
            path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) {
            return error(400, "malformed path");
        }
        size_t start = 1;
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            const std::string seg = path.substr(start, end - start);
            if (seg == ".." || seg == ".") return error(400, "the path leaves the file root");
            if (seg.empty() && end != path.size()) return error(400, "malformed path");
            start = end + 1;
        }
        std::error_code ec;
        const fs::path full = fs::weakly_canonical(fs::path(filesRoot) / path.substr(1), ec);
        if (ec) return error(404, "not found");
        const std::string fullText = full.string();
        if (fullText.compare(0, filesRoot.size(), filesRoot) != 0 ||
            (fullText.size() > filesRoot.size() && fullText[filesRoot.size()] != '/')) {
            return error(400, "the path leaves the file root");
        }
        struct stat st {};
        if (stat(fullText.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return error(404, "not found");
        auto data = ReadFileCached(fullText, static_cast<size_t>(st.st_size));
        if (!data) return error(404, "not found");
        // The status stays unset: the HTTP layer answers 200, or 206 for a byte range.
        res.set_header("Cache-Control", "public, max-age=3600");
        res.set_content(*data, ContentTypeOf(fullText));
        if (data->size() <= 4 * 1024 * 1024) {
            std::lock_guard<std::mutex> lock(fileCacheMutex);
            if (servedPaths.size() < 20000)
                servedPaths[path] = ServedFile{data, ContentTypeOf(fullText)};
        }
        if (fault) ApplyBodyFault(res, fault->body);
    }

    bool Start(std::string* error) {
        auto fail = [error](const std::string& m) {
            if (error) *error = m;
            return false;
        };
        dataDir = options.dataDir.empty() ? Server::DefaultDataDir() : options.dataDir;
        if (!options.prepareInBackground && !Prepare(error)) return false;
        Configure();
        int bound = 0;
        if (options.port == 0) {
            bound = http.bind_to_any_port(options.bind);
            if (bound <= 0) return fail("cannot listen on " + options.bind);
        } else {
            if (!http.bind_to_port(options.bind, options.port))
                return fail("cannot listen on " + options.bind + ":" +
                            std::to_string(options.port));
            bound = options.port;
        }
        port = bound;
        threadDone = false;
        thread = std::thread([this] {
            std::string why;
            if (options.prepareInBackground && !Prepare(&why)) {
                std::fprintf(stderr, "catalog-demo: %s\n", why.c_str());
            } else if (!stopping) {
                http.listen_after_bind();
            }
            threadDone = true;
        });
        started = true;
        return true;
    }

    // Seeds on the first start, then opens the file root and the database.
    bool Prepare(std::string* error) {
        auto fail = [error](const std::string& m) {
            if (error) *error = m;
            return false;
        };
        Options seedOptions = options;
        seedOptions.dataDir = dataDir;
        if (!EnsureSeeded(seedOptions, "", error)) return false;
        std::error_code ec;
        const std::string files = options.filesDir.empty() ? FilesPath(dataDir) : options.filesDir;
        filesRoot = fs::canonical(files, ec).string();
        if (ec) return fail("no file folder " + files);
        pool = std::make_unique<ConnectionPool>(DatabasePath(dataDir));
        try {
            // The demo accounts take the configured password.
            auto db = pool->Acquire();
            auto& q =
                db->Prepare("SELECT pwd_hash FROM customer WHERE demo = 1 ORDER BY id LIMIT 1");
            const std::string password = Server::DemoPassword(options);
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

    // Routes and limits; handlers reach the database only when requests arrive.
    void Configure() {
        AddRoutes();
        http.set_payload_max_length(1024 * 1024);
        http.set_keep_alive_max_count(1000);
        http.set_keep_alive_timeout(5);
        http.set_read_timeout(10);
        http.set_write_timeout(10);
        http.set_tcp_nodelay(true);
        const unsigned threads = std::max(8u, std::thread::hardware_concurrency() * 2);
        http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty() && res.status >= 400)
                SendJson(res, res.status, Envelope("", res.status, ReasonPhrase(res.status)));
        });
        http.set_exception_handler(
            [](const httplib::Request&, httplib::Response& res, const std::exception_ptr&) {
                SendJson(res, 500, Envelope("", 500, "internal error"));
            });
        // Files go straight to their handler, before the pattern routes are tried.
        http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            if ((req.method == "GET" || req.method == "HEAD") && req.path.rfind("/api/", 0) != 0) {
                HandleFile(req, res);
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        auto api = [this](const httplib::Request& req, httplib::Response& res) {
            HandleApi(req, res);
        };
        auto file = [this](const httplib::Request& req, httplib::Response& res) {
            HandleFile(req, res);
        };
        const std::string apiPattern = R"(/api/service/.*)";
        http.Get(apiPattern, api)
            .Post(apiPattern, api)
            .Put(apiPattern, api)
            .Delete(apiPattern, api)
            .Patch(apiPattern, api);
        http.Options(apiPattern, api);
        const std::string filePattern = R"(/.*)";
        http.Get(filePattern, file)
            .Post(filePattern, file)
            .Put(filePattern, file)
            .Delete(filePattern, file);
    }

    void Stop() {
        if (!started) return;
        {
            std::lock_guard<std::mutex> lock(waitMutex);
            stopping = true;
        }
        waitCv.notify_all();
        // The thread may still be preparing, or just about to listen: stop until it has ended.
        while (!threadDone) {
            http.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        http.stop();
        if (thread.joinable()) thread.join();
        started = false;
    }
};

// ---------------------------------------------------------------- Server

Server::Server(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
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
std::string Server::BaseUrl() const {
    const std::string host = impl_->options.bind == "0.0.0.0" || impl_->options.bind.empty()
                                 ? "127.0.0.1"
                                 : impl_->options.bind;
    return "http://" + host + ":" + std::to_string(impl_->port);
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
std::string Server::DemoPassword(const Options& options) {
    if (!options.demoPassword.empty()) return options.demoPassword;
    const char* env = std::getenv("CATALOG_DEMO_PASSWORD");
    if (env && *env) return env;
    return kDefaultDemoPassword;
}
std::string Server::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return (fs::path(xdg) / "catalog-demo").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : "/tmp") / ".local/share/catalog-demo").string();
}

}  // namespace catalog_demo
