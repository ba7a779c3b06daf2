/*
 * Runs libmicrohttpd on a bound socket and turns its callbacks into one exchange per request,
 * answered on the event thread or by a worker. Listen binds, Serve starts the pool, the watchdog
 * and the daemon in that order, and Stop takes them down. A request begins in the URI callback,
 * passes through Access for its headers, body chunks and end, is suspended while a worker fills
 * the response, then is resumed, queued and freed in Completed. The threads share Impl: an atomic
 * byte count bounds buffered bodies, one mutex guards the stop state and another the connection
 * deadlines.
 */
#include "HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "WorkerPool.h"

namespace catalog_demo {

namespace {

using Clock = std::chrono::steady_clock;
// Stands for no deadline: Watch compares with "deadline <= now", which this value does not meet.
constexpr Clock::time_point kNever = Clock::time_point::max();

// After a refused body the rest is read and dropped for a little while, so that the client
// reads the answer before the connection closes (a close with unread data resets it).
constexpr size_t kLingerBytes = 4 * 1024 * 1024;
constexpr auto kLinger = std::chrono::seconds(2);

// Returns -1 for a character that is not a hex digit, which DecodePath takes as a malformed
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded; a malformed escape stays as sent.
std::string DecodePath(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // Two more characters must follow the percent sign, so "%4" at the end is copied as it
        // stands. "%41" becomes "A" and the index skips both digits; "%zz" is copied one character
        // at a time.
        if (in[i] == '%' && i + 2 < in.size()) {
            const int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(in[i]);
    }
    return out;
}

}  // namespace

// One open connection, for the deadlines.
struct TrackedConnection {
    // The daemon owns and closes this socket; here it is borrowed for shutdown and for the direct
    // answer in Reject.
    int fd = -1;
    Clock::time_point deadline = kNever;
    // Set once the watchdog has shut the socket down, so later rounds leave it alone.
    bool cut = false;
};

// One request from its first line to its end.
struct Exchange {
    HttpRequest request;
    HttpResponse response;
    // Not owned: Notify creates and deletes it, and it outlives the single request. Null when the
    // daemon gives no socket context.
    TrackedConnection* connection = nullptr;
    bool headersSeen = false;
    bool rejected = false;  // answered by the HTTP layer; the rest of the body is dropped
    // Body bytes thrown away since the rejection, compared with kLingerBytes.
    size_t dropped = 0;
    size_t budget = 0;               // bytes of the shared body budget this request holds
    bool suspended = false;          // waits for a worker (counted in Impl::suspended)
    std::atomic<bool> ready{false};  // the worker has filled `response`
};

struct HttpServer::Impl {
    HttpLimits limits;
    Handler handler;
    QuickHandler quick;
    ErrorBody errorBody;
    int listenFd = -1;
    int port = 0;
    MHD_Daemon* daemon = nullptr;
    std::unique_ptr<WorkerPool> pool;
    // Sum of the budgets held by live exchanges. Event threads change it without a lock, so a
    // reservation is added first and tested afterwards.
    std::atomic<size_t> buffered{0};

    // Guards stopping and suspended. Access tests one and raises the other under a single lock, so
    // Stop cannot miss a request that is about to be suspended.
    std::mutex stateMutex;
    std::condition_variable stateCv;
    bool stopping = false;
    int suspended = 0;

    // Guards the set, the deadline and cut fields of its members, and watchdogStop.
    std::mutex connectionsMutex;
    std::unordered_set<TrackedConnection*> connections;
    std::thread watchdog;
    bool watchdogStop = false;
    std::condition_variable watchdogCv;

    void SetDeadline(TrackedConnection* c, Clock::time_point when) {
        if (!c) return;
        std::lock_guard<std::mutex> lock(connectionsMutex);
        c->deadline = when;
    }
    // Counts from the moment of the call, so it is taken when a connection opens and again when a
    // request ends.
    Clock::time_point RequestDeadline() const {
        return Clock::now() + std::chrono::seconds(limits.requestSeconds);
    }

    // Closes connections past their deadline: shutting the socket down makes the event loop see
    // the end of the connection and close it. The closed notification takes the same lock
    // before the socket is closed, so a socket is never shut down after it has been reused.
    void Watch() {
        std::unique_lock<std::mutex> lock(connectionsMutex);
        while (!watchdogStop) {
            // The wait gives up the lock while it sleeps, so deadlines can be changed meanwhile. A
            // spurious wake-up merely scans early, and a connection can outlive its deadline by
            // about 100 ms.
            watchdogCv.wait_for(lock, std::chrono::milliseconds(100));
            const auto now = Clock::now();
            for (TrackedConnection* c : connections) {
                if (!c->cut && c->deadline <= now) {
                    ::shutdown(c->fd, SHUT_RDWR);
                    c->cut = true;
                }
            }
        }
    }

    // Answers on the socket directly and drops the rest of the request: the event loop cannot
    // queue an answer while a body is still coming in.
    void Reject(Exchange* ex, int status, const std::string& message) {
        // Set before anything is sent, so that later chunks take the dropping branch in Access and
        // the end of the body closes the connection.
        ex->rejected = true;
        const std::string body = errorBody(status, message);
        std::string text = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) +
                           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        if (ex->connection) {
            // The send neither blocks the event thread nor raises SIGPIPE if the peer has gone.
            // Shutting down just the writing side marks the end of the answer while the rest of
            // the upload can still be read.
            const int fd = ex->connection->fd;
            (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::shutdown(fd, SHUT_WR);
        }
        // Replaces the request deadline, so the watchdog cuts a client that is still uploading
        // when the linger time is over.
        SetDeadline(ex->connection, Clock::now() + kLinger);
    }

    // Zeroing the budget makes a second call harmless: a refused body is released at once, and
    // Completed calls this again.
    void ReleaseBudget(Exchange* ex) {
        if (ex->budget) buffered.fetch_sub(ex->budget);
        ex->budget = 0;
    }

    static MHD_Result Queue(MHD_Connection* c, const HttpResponse& r) {
        // The offset must not exceed the body size, or the unsigned subtraction wraps. With a body
        // of 1000 bytes, offset 900 and length 500, 100 bytes are announced.
        const size_t length = r.body ? std::min(r.length, r.body->size() - r.offset) : 0;
        MHD_Response* response = nullptr;
        // The daemon sends the bytes after this method has returned and perhaps after the exchange
        // is gone. A heap copy of the shared pointer keeps them alive until the daemon calls
        // release.
        auto* holder = new std::shared_ptr<const std::string>(r.body);
        auto release = [](void* cls) {
            delete static_cast<std::shared_ptr<const std::string>*>(cls);
        };
        // The default sendOnly is the largest size_t, so ordinary answers do not come here. The
        // callback state holds its own reference to the body, which is why the holder is dropped.
        if (r.sendOnly < length) {
            struct Cut {
                std::shared_ptr<const std::string> data;
                size_t offset, sendOnly;
            };
            auto* cut = new Cut{r.body, r.offset, r.sendOnly};
            delete holder;
            response = MHD_create_response_from_callback(
                length, 64 * 1024,
                [](void* cls, uint64_t pos, char* buf, size_t max) -> ssize_t {
                    auto* k = static_cast<Cut*>(cls);
                    // With length 1000 and sendOnly 300 the header promises 1000 bytes; the reader
                    // supplies 300, then reports an error at position 300, and the daemon closes
                    // the connection early.
                    if (pos >= k->sendOnly) return MHD_CONTENT_READER_END_WITH_ERROR;
                    const size_t n = std::min<size_t>(max, k->sendOnly - pos);
                    std::memcpy(buf, k->data->data() + k->offset + pos, n);
                    return static_cast<ssize_t>(n);
                },
                cut, [](void* cls) { delete static_cast<Cut*>(cls); });
        } else if (length > 0) {
            response = MHD_create_response_from_buffer_with_free_callback_cls(
                length, const_cast<char*>(r.body->data() + r.offset), release, holder);
        } else {
            delete holder;
            response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        }
        if (!response) return MHD_NO;
        for (const auto& [name, value] : r.headers)
            MHD_add_response_header(response, name.c_str(), value.c_str());
        const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(r.status), response);
        // Gives up this method's reference; a queued response is kept by the daemon until it has
        // been sent.
        MHD_destroy_response(response);
        return queued;
    }

    MHD_Result AnswerStopping(MHD_Connection* c, Exchange* ex) {
        // Starts from an empty response, because the quick handler may have written to it before
        // declining.
        ex->response = HttpResponse{};
        ex->response.status = 503;
        ex->response.SetBody(errorBody(503, "the service is stopping"),
                             "application/json; charset=utf-8");
        ex->response.SetHeader("Connection", "close");
        return Queue(c, ex->response);
    }

    void ReadHeaders(MHD_Connection* c, Exchange* ex, const char* method) {
        HttpRequest& q = ex->request;
        q.method = method;
        // Without a question mark the result is npos, and the substring below takes the whole
        // target. "/a%20b?x=%31" gives the path "/a b" and the query "x=%31", since the query is
        // not decoded.
        const size_t mark = q.target.find('?');
        q.path = DecodePath(std::string_view(q.target).substr(0, mark));
        if (mark != std::string::npos) q.query = q.target.substr(mark + 1);
        MHD_get_connection_values(
            c, MHD_HEADER_KIND,
            [](void* cls, MHD_ValueKind, const char* key, const char* value) {
                // Repeated headers are kept as separate entries in the order the daemon reports
                // them; returning MHD_YES continues the iteration.
                static_cast<HttpRequest*>(cls)->headers.emplace_back(key ? key : "",
                                                                     value ? value : "");
                return MHD_YES;
            },
            &q);
        if (const MHD_ConnectionInfo* info =
                MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
            // Large enough for either address family. The text stays empty for another family or a
            // missing address.
            char text[INET6_ADDRSTRLEN] = {0};
            const sockaddr* a = info->client_addr;
            if (a && a->sa_family == AF_INET)
                inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text,
                          sizeof text);
            else if (a && a->sa_family == AF_INET6)
                inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text,
                          sizeof text);
            q.clientAddress = text;
        }
    }

    MHD_Result Access(MHD_Connection* c, const char* method, const char* data, size_t* size,
                      void** cls) {
        auto* ex = static_cast<Exchange*>(*cls);
        if (!ex) return MHD_NO;  // no request line was seen
        // The first call brings the headers without body data. Returning MHD_YES with no answer
        // queued asks the daemon to go on to the body.
        if (!ex->headersSeen) {
            ex->headersSeen = true;
            ReadHeaders(c, ex, method);
            const std::string declared = ex->request.Header("Content-Length");
            unsigned long long n = 0;
            auto [end, ec] = std::from_chars(declared.data(), declared.data() + declared.size(), n);
            // An early refusal for an honest length. A missing, unparsable or overflowing value
            // passes here and is caught by the running size check on the chunks.
            if (!declared.empty() && ec == std::errc() && n > limits.maxBodyBytes)
                Reject(ex, 413, "the request body is over the limit");
            return MHD_YES;
        }
        if (*size != 0) {
            // The count is saved before it is zeroed, because zero tells the daemon that the whole
            // chunk was consumed.
            const size_t n = *size;
            *size = 0;
            if (ex->rejected) {
                ex->dropped += n;
                return ex->dropped > kLingerBytes ? MHD_NO : MHD_YES;
            }
            (void)data;
            if (ex->request.body.size() + n > limits.maxBodyBytes) {
                ReleaseBudget(ex);
                // Swapping with a temporary frees the memory at once, whereas clear could keep the
                // capacity until the request ends.
                std::string().swap(ex->request.body);
                Reject(ex, 413, "the request body is over the limit");
                return MHD_YES;
            }
            // Adding before testing keeps two threads from both taking the last room. With a limit
            // of 100 and 90 in use, two chunks of 8 give 98 and 106, and the second is taken back.
            if (buffered.fetch_add(n) + n > limits.maxBufferedBodyBytes) {
                buffered.fetch_sub(n);
                ReleaseBudget(ex);
                std::string().swap(ex->request.body);
                Reject(ex, 503, "too many request bodies at once");
                return MHD_YES;
            }
            ex->budget += n;
            ex->request.body.append(data, n);
            return MHD_YES;
        }
        // The answer already went out on the socket in Reject, so MHD_NO just closes the
        // connection.
        if (ex->rejected) return MHD_NO;
        if (ex->suspended) {
            // Resumed: the worker has answered.
            if (!ex->ready.load(std::memory_order_acquire)) return MHD_YES;
            Resumed(ex);
            SetDeadline(ex->connection, Clock::now() + std::chrono::seconds(limits.answerSeconds));
            if (ex->response.drop) return MHD_NO;
            return Queue(c, ex->response);
        }
        // The whole request is in; its body counts against the budget until the request ends.
        SetDeadline(ex->connection, Clock::now() + std::chrono::seconds(limits.answerSeconds));
        if (quick && quick(ex->request, ex->response)) {
            if (ex->response.drop) return MHD_NO;
            return Queue(c, ex->response);
        }
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            if (stopping) return AnswerStopping(c, ex);
            ++suspended;
            ex->suspended = true;
        }
        SetDeadline(ex->connection, kNever);  // the handler's time is not the client's
        // Suspension comes before the post: a fast worker could otherwise resume a connection that
        // is not suspended yet.
        MHD_suspend_connection(c);
        pool->Post([this, ex, c] {
            try {
                handler(ex->request, ex->response);
            } catch (...) {
                // Throws away whatever the handler had filled in before it failed, so no
                // half-built headers or body reach the client.
                ex->response = HttpResponse{};
                ex->response.status = 500;
                ex->response.SetBody(errorBody(500, "internal error"),
                                     "application/json; charset=utf-8");
            }
            // Must come before the resume, and nothing may touch the exchange after the resume:
            // the event thread can then answer the request and delete it.
            ex->ready.store(true, std::memory_order_release);
            MHD_resume_connection(c);
        });
        return MHD_YES;
    }

    // The request no longer counts as waiting for a worker.
    void Resumed(Exchange* ex) {
        // The flag makes the count go down once per suspension, whether Access or Completed gets
        // here first.
        if (!ex->suspended) return;
        ex->suspended = false;
        std::lock_guard<std::mutex> lock(stateMutex);
        --suspended;
        stateCv.notify_all();
    }

    void Completed(Exchange* ex) {
        // Covers a request that ends after its worker finished but before Access could queue the
        // answer; without it Stop would wait for a count that never falls.
        if (ex->suspended && ex->ready.load(std::memory_order_acquire)) Resumed(ex);
        ReleaseBudget(ex);
        // Starts the time limit for the next request on a connection that is kept open.
        SetDeadline(ex->connection, RequestDeadline());
        delete ex;
    }

    void Notify(MHD_Connection* c, void** socketContext, MHD_ConnectionNotificationCode code) {
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* t = new TrackedConnection;
            if (const MHD_ConnectionInfo* info =
                    MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD))
                t->fd = info->connect_fd;
            // Set without SetDeadline, since no other thread can see the object until it is
            // inserted under the lock.
            t->deadline = RequestDeadline();
            std::lock_guard<std::mutex> lock(connectionsMutex);
            connections.insert(t);
            *socketContext = t;
        } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            auto* t = static_cast<TrackedConnection*>(*socketContext);
            if (!t) return;
            std::lock_guard<std::mutex> lock(connectionsMutex);
            connections.erase(t);
            delete t;
            *socketContext = nullptr;
        }
    }
};

HttpServer::HttpServer(HttpLimits limits, Handler handler, QuickHandler quick, ErrorBody errorBody)
    : impl_(std::make_unique<Impl>()) {
    impl_->limits = limits;
    impl_->handler = std::move(handler);
    impl_->quick = std::move(quick);
    impl_->errorBody = std::move(errorBody);
}

HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Listen(const std::string& address, int port, std::string* error) {
    // Closes the socket if one was opened and clears the descriptor, so Serve sees that nothing is
    // listening.
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        if (impl_->listenFd >= 0) ::close(impl_->listenFd);
        impl_->listenFd = -1;
        return false;
    };
    sockaddr_storage storage{};
    socklen_t length = 0;
    const std::string host = address.empty() ? "0.0.0.0" : address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // The first address found is used. Its size is checked before it is copied into the fixed
    // storage.
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found ||
        found->ai_addrlen > sizeof storage) {
        if (found) freeaddrinfo(found);
        return fail("cannot listen on " + host + ": unknown address");
    }
    std::memcpy(&storage, found->ai_addr, found->ai_addrlen);
    length = found->ai_addrlen;
    freeaddrinfo(found);
    impl_->listenFd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (impl_->listenFd < 0) return fail("cannot create a socket");
    const int on = 1;
    // Allows a restart to bind the port while old connections are still in TIME_WAIT.
    setsockopt(impl_->listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const std::string where = host + ":" + std::to_string(port);
    if (::bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&storage), length) != 0)
        return fail("cannot listen on " + where + ": " + std::strerror(errno));
    if (::listen(impl_->listenFd, 511) != 0)
        return fail("cannot listen on " + where + ": " + std::strerror(errno));
    // Reads the address back because port 0 lets the system choose. The v4 and v6 views point into
    // the same storage, so they now show the real port.
    socklen_t bound = sizeof storage;
    getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&storage), &bound);
    impl_->port = ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return true;
}

int HttpServer::Port() const {
    return impl_->port;
}

bool HttpServer::Serve(std::string* error) {
    Impl& m = *impl_;
    if (m.listenFd < 0) {
        if (error) *error = "not listening";
        return false;
    }
    // The count may be reported as 0, hence the floor of 1. By default 4 hardware threads give 4
    // event threads and 8 workers; 16 give 8 and 32.
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const unsigned events = m.limits.eventThreads ? m.limits.eventThreads : std::min(hw, 8u);
    const unsigned workers = m.limits.workerThreads ? m.limits.workerThreads : std::max(8u, 2 * hw);
    m.pool = std::make_unique<WorkerPool>(workers);
    {
        std::lock_guard<std::mutex> lock(m.connectionsMutex);
        m.watchdogStop = false;
    }
    // The pool and the watchdog exist before the daemon, whose callbacks may run as soon as it
    // starts.
    m.watchdog = std::thread([&m] { m.Watch(); });
    auto access = [](void* cls, MHD_Connection* c, const char*, const char* method, const char*,
                     const char* data, size_t* size, void** con) {
        return static_cast<Impl*>(cls)->Access(c, method, data, size, con);
    };
    // Runs when the request line is read. The returned exchange becomes the per-request pointer
    // that Access and the completed callback receive.
    auto uri = [](void* cls, const char* target, MHD_Connection* c) -> void* {
        auto* ex = new Exchange;
        ex->request.target = target ? target : "";
        if (const MHD_ConnectionInfo* info =
                MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT))
            ex->connection = static_cast<TrackedConnection*>(info->socket_context);
        (void)cls;
        return ex;
    };
    auto completed = [](void* cls, MHD_Connection*, void** con, MHD_RequestTerminationCode) {
        if (auto* ex = static_cast<Exchange*>(*con)) static_cast<Impl*>(cls)->Completed(ex);
        *con = nullptr;
    };
    auto notify = [](void* cls, MHD_Connection* c, void** socketContext,
                     MHD_ConnectionNotificationCode code) {
        static_cast<Impl*>(cls)->Notify(c, socketContext, code);
    };
    using AccessFn = MHD_Result (*)(void*, MHD_Connection*, const char*, const char*, const char*,
                                    const char*, size_t*, void**);
    using UriFn = void* (*)(void*, const char*, MHD_Connection*);
    using CompletedFn = void (*)(void*, MHD_Connection*, void**, MHD_RequestTerminationCode);
    using NotifyFn = void (*)(void*, MHD_Connection*, void**, MHD_ConnectionNotificationCode);
    // These options travel through variable arguments, where a lambda object would not turn into a
    // function pointer by itself; the casts do that.
    m.daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr,
        nullptr, static_cast<AccessFn>(access), &m, MHD_OPTION_LISTEN_SOCKET, m.listenFd,
        MHD_OPTION_THREAD_POOL_SIZE, events, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        m.limits.connectionMemoryBytes, MHD_OPTION_CONNECTION_LIMIT, m.limits.maxConnections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, m.limits.maxConnectionsPerAddress,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(m.limits.idleSeconds),
        MHD_OPTION_URI_LOG_CALLBACK, static_cast<UriFn>(uri), &m, MHD_OPTION_NOTIFY_COMPLETED,
        static_cast<CompletedFn>(completed), &m, MHD_OPTION_NOTIFY_CONNECTION,
        static_cast<NotifyFn>(notify), &m, MHD_OPTION_END);
    // The pool, the watchdog and the socket stay as they are here; Stop releases them.
    if (!m.daemon) {
        if (error) *error = "the HTTP daemon cannot start";
        return false;
    }
    return true;
}

// Can run again after an explicit stop, as the destructor does: each part is skipped once it is
// gone.
void HttpServer::Stop() {
    Impl& m = *impl_;
    {
        std::unique_lock<std::mutex> lock(m.stateMutex);
        m.stopping = true;
        // Every suspended connection must be resumed before the daemon stops.
        m.stateCv.wait_for(lock, std::chrono::seconds(30), [&m] { return m.suspended == 0; });
    }
    if (m.daemon) {
        MHD_stop_daemon(m.daemon);  // closes the listening socket too
        m.daemon = nullptr;
        m.listenFd = -1;
    } else if (m.listenFd >= 0) {
        ::close(m.listenFd);
        m.listenFd = -1;
    }
    if (m.watchdog.joinable()) {
        {
            // Set under the lock, so the watchdog cannot test the flag and then fall asleep past
            // the notification.
            std::lock_guard<std::mutex> lock(m.connectionsMutex);
            m.watchdogStop = true;
        }
        m.watchdogCv.notify_all();
        m.watchdog.join();
    }
    // Released after the daemon has stopped, because the event threads post work to it.
    m.pool.reset();
}

}  // namespace catalog_demo
