/*
 * Serves scripted answers on a loopback socket, with one thread accepting and one more for each
 * connection. A connection thread reads a single request, chooses its answer, records the request
 * and only then replies, so a client holding an answer can rely on its request being listed. One
 * mutex guards the script, the records, the thread list and the stop flag, and it is not held
 * while waiting on a socket. Stopping writes one byte to a pipe that nobody reads; the pipe
 * therefore stays readable and wakes every thread, since each poll here watches it too.
 */
#include "RecordingHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace test_support {
namespace {

// 50 shifted left by 20 is 52,428,800 bytes, used when a HugeBody answer gives no size.
constexpr std::size_t kDefaultHugeBody = 50u << 20;
// Checked before each further read, so the buffered data can pass this by up to one read.
constexpr std::size_t kMaxHead = 1u << 20;

std::string Lower(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // A blank text has to leave here, as substr would throw for a start of npos.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Sends everything; gives up when the peer went away or `wakeFd` became readable (stop).
bool SendAll(int fd, int wakeFd, const char* data, std::size_t size) {
    while (size > 0) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Stopping is looked at first, so it wins even when the socket could take more data.
        if (fds[1].revents & POLLIN) return false;
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE that would end the
        // process. MSG_DONTWAIT keeps a large send from blocking here, where the wake pipe would
        // go unnoticed.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A send may take only part of the data: if 60 of 100 bytes went out, the next round
        // starts at byte 60 with 40 left.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The length is passed separately because a streamed body is not stored in the response.
std::string HeadOf(const ScriptedResponse& r, std::size_t contentLength) {
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n";
    for (const auto& [name, value] : r.headers) head += name + ": " + value + "\r\n";
    if (r.announceLength) head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

// Expects the head with its closing blank line, so the first line end is found whenever Serve
// calls it.
bool ParseHead(const std::string& head, RecordedRequest& request) {
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const auto sp1 = requestLine.find(' ');
    // Searching from the right keeps a target with spaces in one piece. For "GET /a?b=1 HTTP/1.1"
    // the spaces are at 3 and 10, which gives a target of 6 characters. A line with a single space
    // has both at the same place and is refused.
    const auto sp2 = requestLine.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return false;
    request.method = requestLine.substr(0, sp1);
    request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    request.version = requestLine.substr(sp2 + 1);
    const auto q = request.target.find('?');
    // Without a question mark q is npos, and substr then takes the whole target.
    request.path = request.target.substr(0, q);
    request.query = q == std::string::npos ? "" : request.target.substr(q + 1);
    std::size_t pos = lineEnd + 2;
    while (pos < head.size()) {
        lineEnd = head.find("\r\n", pos);
        if (lineEnd == std::string::npos) lineEnd = head.size();
        const std::string line = head.substr(pos, lineEnd - pos);
        pos = lineEnd + 2;
        if (line.empty()) break;
        const auto colon = line.find(':');
        if (colon == std::string::npos) return false;
        request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    return true;
}

}  // namespace

std::optional<std::string> RecordedRequest::Header(const std::string& name) const {
    const std::string wanted = Lower(name);
    // Case is folded only for the comparison, so the stored names stay as they were sent.
    for (const auto& [n, v] : headers)
        if (Lower(n) == wanted) return v;
    return std::nullopt;
}

std::vector<std::string> RecordedRequest::HeaderNames() const {
    std::vector<std::string> names;
    for (const auto& header : headers) names.push_back(header.first);
    return names;
}

RecordingHttpServer::RecordingHttpServer() {
    // No lock is needed here, since no other thread runs yet.
    default_.status = 404;
    default_.reason = "Not Found";
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below then reads back which one it
    // was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listenFd_, 128) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error(std::string("cannot listen on loopback: ") + std::strerror(errno));
    port_ = ntohs(address.sin_port);
    // Started last, because the loop uses the listening socket and the pipe. Clients can connect
    // already, as listen queues them.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

RecordingHttpServer::~RecordingHttpServer() {
    Stop();
}

std::string RecordingHttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string RecordingHttpServer::Url(const std::string& target) const {
    return BaseUrl() + target;
}

void RecordingHttpServer::SetResponse(const std::string& path, ScriptedResponse response) {
    // Replaces an earlier answer for the path. It serves any number of requests, whereas a queued
    // one is used up.
    std::lock_guard lock(mutex_);
    byPath_[path] = std::move(response);
}

void RecordingHttpServer::QueueResponse(ScriptedResponse response) {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(response));
}

void RecordingHttpServer::SetDefaultResponse(ScriptedResponse response) {
    std::lock_guard lock(mutex_);
    default_ = std::move(response);
}

std::vector<RecordedRequest> RecordingHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t RecordingHttpServer::RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

std::size_t RecordingHttpServer::ConnectionCount() const {
    // Also counts connections that closed before a complete request, so it can exceed the request
    // count.
    std::lock_guard lock(mutex_);
    return accepted_;
}

bool RecordingHttpServer::WaitForRequests(std::size_t count,
                                          std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The condition is tested under the lock before waiting, so requests that came earlier count
    // as well.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void RecordingHttpServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        // Only the first call does the work, so the destructor may follow an explicit Stop.
        if (stopping_) return;
        stopping_ = true;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
    // Once the accepting thread is gone, no connection can be added behind the swap below.
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    // Joined without the lock, because connection threads take the same mutex and would otherwise
    // never finish. The descriptors are closed after this, when no thread polls them any more.
    for (std::thread& t : connections) t.join();
    ::close(listenFd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

// Waits until `fd` can be read; false when the server stops first.
bool RecordingHttpServer::WaitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    while (true) {
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (fds[1].revents & POLLIN)) return false;
        // A hang-up or error counts as readable too, and the accept or recv that follows reports
        // it.
        if (fds[0].revents) return true;
    }
}

bool RecordingHttpServer::SleepUnlessStopped(std::chrono::milliseconds duration) {
    pollfd wake{wakeRead_, POLLIN, 0};
    // poll returns 0 only when the whole time has passed; a readable pipe gives 1 and so false.
    return ::poll(&wake, 1, static_cast<int>(duration.count())) == 0;
}

void RecordingHttpServer::AcceptLoop() {
    while (WaitReadable(listenFd_)) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // A finished thread stays in the list until Stop joins it.
        std::lock_guard lock(mutex_);
        ++accepted_;
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

ScriptedResponse RecordingHttpServer::Choose(const RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    // A queued answer goes to whichever request gets here first, whatever its path.
    if (!queued_.empty()) {
        ScriptedResponse r = std::move(queued_.front());
        queued_.pop_front();
        return r;
    }
    if (const auto found = byPath_.find(request.path); found != byPath_.end()) return found->second;
    return default_;
}

// Owns the descriptor: each way out of this function closes it.
void RecordingHttpServer::Serve(int fd) {
    using Mode = ScriptedResponse::Mode;
    std::string data;
    char buffer[64 * 1024];
    // False means the server is stopping, the peer has closed or the read failed; the callers then
    // give up on the connection.
    const auto readMore = [&] {
        if (!WaitReadable(fd)) return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(n));
        return true;
    };
    std::size_t headEnd;
    // The whole buffer is searched each time, because the blank line may be split between two
    // reads.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (data.size() > kMaxHead || !readMore()) return (void)::close(fd);

    RecordedRequest request;
    request.head = data.substr(0, headEnd + 4);
    if (!ParseHead(request.head, request)) return (void)::close(fd);
    // Without a Content-Length header the body is taken to be empty.
    std::size_t contentLength = 0;
    if (const auto value = request.Header("Content-Length")) {
        const auto [end, status] =
            std::from_chars(value->data(), value->data() + value->size(), contentLength);
        // The entire value has to be a number: "12x" leaves a rest, and the connection is closed
        // with nothing recorded.
        if (status != std::errc() || end != value->data() + value->size()) return (void)::close(fd);
    }
    // With the blank line at 100 and a length of 20, reading goes on until 124 bytes are there.
    while (data.size() < headEnd + 4 + contentLength)
        if (!readMore()) return (void)::close(fd);
    request.body = data.substr(headEnd + 4, contentLength);

    // Has to come before the request is moved into the records, since the choice depends on its
    // path.
    const ScriptedResponse response = Choose(request);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    changed_.notify_all();

    // The request is recorded by now, so a test can see it arrive while the answer is still held
    // back.
    if (response.delayMs > 0 && !SleepUnlessStopped(std::chrono::milliseconds(response.delayMs)))
        return (void)::close(fd);

    switch (response.mode) {
        case Mode::Normal: {
            const std::string all = HeadOf(response, response.body.size()) + response.body;
            SendAll(fd, wakeRead_, all.data(), all.size());
            break;
        }
        case Mode::Hang: {
            pollfd wake{wakeRead_, POLLIN, 0};
            // A signal only restarts the wait; the pipe ends it.
            while (::poll(&wake, 1, -1) < 0 && errno == EINTR) {
            }
            break;
        }
        case Mode::CloseMidBody: {
            // A 10-byte body with bytes at 0 is announced as 10 but cut after 5.
            const std::size_t sent = response.bytes ? std::min(response.bytes, response.body.size())
                                                    : response.body.size() / 2;
            const std::string part =
                HeadOf(response, response.body.size()) + response.body.substr(0, sent);
            SendAll(fd, wakeRead_, part.data(), part.size());
            break;
        }
        case Mode::SendBytesThenClose: {
            const std::string all = HeadOf(response, response.body.size()) + response.body;
            // The count includes the head, so a small value ends inside the status line and 0
            // sends nothing.
            SendAll(fd, wakeRead_, all.data(), std::min(response.bytes, all.size()));
            break;
        }
        case Mode::HugeBody: {
            const std::size_t total = response.bytes ? response.bytes : kDefaultHugeBody;
            const std::string head = HeadOf(response, total);
            if (!SendAll(fd, wakeRead_, head.data(), head.size())) break;
            const std::string chunk(64 * 1024, 'x');
            for (std::size_t left = total; left > 0;) {
                // The last chunk may be shorter, so the body has exactly the announced size.
                const std::size_t n = std::min(left, chunk.size());
                if (!SendAll(fd, wakeRead_, chunk.data(), n)) break;
                left -= n;
                // Taken after the send and released at the end of each round, so other threads are
                // not held up by a slow client.
                std::lock_guard lock(mutex_);
                if (stopping_) break;
            }
            break;
        }
        case Mode::DropImmediately:
            break;
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

}  // namespace test_support
