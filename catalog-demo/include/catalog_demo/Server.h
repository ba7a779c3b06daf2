// catalog-demo: an HTTP catalog service with an embedded SQLite database and a generated
// demo catalogue. The executable and the in-process users (tests, `vintorelk --demo`) share
// this interface.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#ifndef CATALOG_DEMO_DEFAULT_PORT
#define CATALOG_DEMO_DEFAULT_PORT 47810
#endif

namespace catalog_demo {

struct Options {
    std::string bind = "127.0.0.1";
    int port = CATALOG_DEMO_DEFAULT_PORT;        // 0: an ephemeral port
    std::string dataDir;                         // empty: $XDG_DATA_HOME/catalog-demo
    bool reset = false;                          // wipe the data folder and seed again
    std::vector<std::string> clientIds{"qoru"};  // client ids the token endpoint accepts
    std::string demoPassword;  // empty: $CATALOG_DEMO_PASSWORD or the documented default
    int seedThreads = 0;       // 0: one per hardware thread
    // Folder of the served files (pictures, videos, pages, packages). Empty: dataDir/files.
    // When set, the folder must already hold a complete seeded file tree.
    std::string filesDir;
    int accessTokenSeconds = 3600;    // lifetime of an access token
    int refreshTokenSeconds = 86400;  // lifetime of a refresh token
    bool quiet = false;               // no progress lines on stderr
    // Start returns once the port is bound; seeding (on the first start) and opening the
    // database follow on the server's thread, and connections wait in the listen queue until
    // then. A program that starts the service in-process shows its window meanwhile.
    bool prepareInBackground = false;

    // Limits of the HTTP layer, so that slow or flooding clients cannot starve the others.
    size_t maxBodyBytes = 1024 * 1024;               // a larger request body gets 413 at once
    size_t maxBufferedBodyBytes = 64 * 1024 * 1024;  // bodies being read at once; past it 503
    size_t connectionMemoryBytes = 64 * 1024;        // per connection; request line and headers fit
    int maxConnections = 1024;                       // open connections in all
    int maxConnectionsPerAddress = 64;               // open connections from one client address
    int requestSeconds = 10;       // a request must be in (line, headers, body) within this
    int answerSeconds = 60;        // an answer must have been sent within this
    int idleSeconds = 10;          // a connection without traffic for this long is closed
    int workerThreads = 0;         // handler threads; 0: twice the hardware threads, at least 8
    int sessionsPerClient = 1000;  // sessions one client address holds; the oldest goes first
};

// How a fault mangles the answer body.
enum class BodyFault { None, Malformed, Truncated };

// One fault switch. Zero values mean "no fault of that kind".
struct Fault {
    int latencyMs = 0;  // wait this long before answering
    int status = 0;     // answer this HTTP status (with a JSON body) instead of the real answer
    BodyFault body = BodyFault::None;  // Malformed: broken JSON/bytes; Truncated: half, then close
    bool drop = false;                 // close the connection without answering
    int remaining = -1;                // number of requests the fault applies to; -1: until cleared
};

// Fault switches by request path ("/api/service/stuffs", "/Image/list/S0001.jpg") or "*" for
// every path. Set only through the library; nothing on the network reaches them. Thread-safe.
class Faults {
  public:
    void Set(const std::string& path, Fault fault);
    void Clear(const std::string& path);
    void ClearAll();
    // The fault that applies to one request on `path` (counts it down); none when no switch is set.
    std::optional<Fault> Take(const std::string& path);
    // Whether any switch is set (a hint: answers that need no fault skip the lookup).
    bool Armed() const;

  private:
    std::mutex mutex_;
    std::map<std::string, Fault> faults_;
    std::atomic<bool> armed_{false};
};

class Server {
  public:
    explicit Server(Options options);
    virtual ~Server();  // stops and joins
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Seeds the data folder if needed, then listens in a background thread. Returns once the
    // socket accepts connections (true), or false with a message in *error.
    bool Start(std::string* error = nullptr);
    void Stop();
    int Port() const;
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT", no trailing slash
    Faults& faults();
    const Options& options() const;

    static std::string DemoLogin();       // "demo": full rights, no filters
    static std::string DemoGuestLogin();  // "guest": no price rights, filters set
    static std::string DemoPassword(const Options& options);
    static std::string DefaultDataDir();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace catalog_demo
