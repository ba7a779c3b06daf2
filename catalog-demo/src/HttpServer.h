// The HTTP layer: libmicrohttpd's event loop reads requests within fixed bounds and hands each
// complete request to a worker pool; slow or flooding clients cost a bounded amount of memory
// and time and never hold a thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "HttpMessage.h"

namespace catalog_demo {

struct HttpLimits {
    size_t maxBodyBytes = 1024 * 1024;               // a larger request body gets 413
    size_t maxBufferedBodyBytes = 64 * 1024 * 1024;  // all bodies being read at once; past it 503
    size_t connectionMemoryBytes = 64 * 1024;  // request line and headers must fit (else 431/414)
    unsigned maxConnections = 1024;
    unsigned maxConnectionsPerAddress = 64;
    int requestSeconds = 10;     // a request must be in (line, headers, body) within this
    int answerSeconds = 60;      // an answer must be sent within this
    int idleSeconds = 10;        // a connection with no traffic for this long is closed
    unsigned eventThreads = 0;   // 0: one per hardware thread, at most 8
    unsigned workerThreads = 0;  // 0: twice the hardware threads, at least 8
};

class HttpServer {
  public:
    // Runs on a worker thread for each complete request.
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Runs on the event thread first; answers (true) only what takes no waiting.
    using QuickHandler = std::function<bool(const HttpRequest&, HttpResponse&)>;
    // The body of an answer the HTTP layer gives itself (413, 503) and its content type.
    using ErrorBody = std::function<std::string(int status, const std::string& message)>;

    HttpServer(HttpLimits limits, Handler handler, QuickHandler quick, ErrorBody errorBody);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; connections wait in the listen queue until Serve. Port 0: any free port.
    bool Listen(const std::string& address, int port, std::string* error);
    int Port() const;
    // Starts answering on the bound socket.
    bool Serve(std::string* error);
    // Lets the running handlers finish, then closes every connection and the socket.
    void Stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace catalog_demo
