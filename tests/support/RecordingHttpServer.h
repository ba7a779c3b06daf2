#pragma once
// RecordingHttpServer: a small HTTP/1.1 server for tests, on real sockets on an ephemeral
// loopback port (127.0.0.1, port chosen by the system). It keeps every request as it came on
// the wire and answers from a script.
//
//   #include "support/RecordingHttpServer.h"                 // (target vintorelk_test_support)
//   test_support::RecordingHttpServer server;             // listening once constructed
//   server.SetResponse("/api/service/token", ScriptedResponse::Body(R"({"access_token":"a"})"));
//   server.QueueResponse(ScriptedResponse::Status(500, "Internal Server Error"));
//   ... client sends to server.Url("/api/service/token") ...
//   server.WaitForRequests(1);
//   RecordedRequest r = server.Requests()[0];        // method, path, query, headers, body
//
// Choosing the answer for a request: the first queued response (QueueResponse, FIFO) if any;
// otherwise the response set for the request's path (SetResponse, path without query);
// otherwise the default response (SetDefaultResponse; initially 404 Not Found).
//
// Every answer carries "Connection: close" and the connection is closed after it, so each
// request arrives on its own connection. Failure modes (ScriptedResponse::mode):
//   Normal            status line, headers, Content-Length, body.
//   Hang              read the request, then never answer (until the server stops).
//   CloseMidBody      announce Content-Length of the whole body, send `bytes` of it (half when
//                     0), close.
//   SendBytesThenClose send the first `bytes` bytes of the full answer (headers included), close.
//   HugeBody          announce and stream `bytes` bytes of body (50 MB when 0), in 64 KiB
//                     chunks; stops quietly when the client goes away.
//   DropImmediately   read the request, then close without a byte.
// `delayMs` waits before answering (cut short when the server stops).
//
// Thread-safe: an accepting thread plus one thread per connection. Stop() (also run by the
// destructor) wakes every waiting connection, closes all sockets and joins all threads.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

struct RecordedRequest {
    std::string method;
    std::string target;  // as on the request line: path and query
    std::string path;    // target before '?'
    std::string query;   // target after '?' (empty when none)
    std::string version;
    // Header lines in order, name and value as sent (value without surrounding blanks).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string head;  // the raw request line and header lines, CRLFs included

    // The first header of that name (ignoring letter case), if any.
    std::optional<std::string> Header(const std::string& name) const;
    // Names of the headers in the order sent.
    std::vector<std::string> HeaderNames() const;
};

struct ScriptedResponse {
    enum class Mode { Normal, Hang, CloseMidBody, SendBytesThenClose, HugeBody, DropImmediately };
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Mode mode = Mode::Normal;
    std::size_t bytes = 0;  // see the modes above
    int delayMs = 0;
    // Normal and HugeBody: false leaves out Content-Length (the body ends when the
    // connection closes), so a client learns the size only while reading.
    bool announceLength = true;

    // Builders, so that a script reads as one expression:
    //   ScriptedResponse::Body("{}").Header("X-A", "1").Delay(200)
    //   ScriptedResponse::Status(404, "Not Found")
    //   ScriptedResponse::Failing(ScriptedResponse::Mode::HugeBody)
    static ScriptedResponse Body(std::string body) {
        ScriptedResponse r;
        r.body = std::move(body);
        return r;
    }
    static ScriptedResponse Status(int status, std::string reason, std::string body = {}) {
        ScriptedResponse r = Body(std::move(body));
        r.status = status;
        r.reason = std::move(reason);
        return r;
    }
    static ScriptedResponse Failing(Mode mode, std::size_t bytes = 0, std::string body = {}) {
        ScriptedResponse r = Body(std::move(body));
        r.mode = mode;
        r.bytes = bytes;
        return r;
    }
    ScriptedResponse& Header(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    ScriptedResponse& Delay(int milliseconds) {
        delayMs = milliseconds;
        return *this;
    }
    ScriptedResponse& WithoutLength() {
        announceLength = false;
        return *this;
    }
};

class RecordingHttpServer {
  public:
    RecordingHttpServer();  // binds 127.0.0.1:0 and starts listening
    ~RecordingHttpServer();
    RecordingHttpServer(const RecordingHttpServer&) = delete;
    RecordingHttpServer& operator=(const RecordingHttpServer&) = delete;

    int Port() const { return port_; }
    std::string BaseUrl() const;                       // "http://127.0.0.1:PORT"
    std::string Url(const std::string& target) const;  // BaseUrl() + target

    void SetResponse(const std::string& path, ScriptedResponse response);
    void QueueResponse(ScriptedResponse response);
    void SetDefaultResponse(ScriptedResponse response);

    // Every complete request received so far, in arrival order.
    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;
    // Waits until at least `count` requests have arrived; false on time-out.
    bool WaitForRequests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Number of connections accepted so far.
    std::size_t ConnectionCount() const;

    void Stop();

  private:
    void AcceptLoop();
    void Serve(int fd);
    ScriptedResponse Choose(const RecordedRequest& request);
    bool SleepUnlessStopped(std::chrono::milliseconds duration);
    bool WaitReadable(int fd);

    int listenFd_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;  // a pipe that becomes readable on Stop
    int port_ = 0;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<std::thread> connections_;
    std::vector<int> openFds_;
    std::vector<RecordedRequest> requests_;
    std::deque<ScriptedResponse> queued_;
    std::map<std::string, ScriptedResponse> byPath_;
    ScriptedResponse default_;
    std::size_t accepted_ = 0;
};

}  // namespace test_support
