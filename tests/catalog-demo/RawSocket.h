// A plain TCP connection to a test server, for requests no HTTP client would send: bodies and
// headers that never end, requests that trickle in a byte at a time.
#pragma once

#include <string>
#include <string_view>

namespace demo_test {

class RawSocket {
  public:
    // Connects to 127.0.0.1:port from `source`, a loopback address (127.0.0.2 ... are all this
    // host), so that tests can act as several client addresses.
    explicit RawSocket(int port, const std::string& source = "127.0.0.1");
    ~RawSocket();
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool connected() const { return fd_ >= 0; }
    // Sends all of `data` within `timeoutMs`; false when the connection is gone or stalls.
    bool Send(std::string_view data, int timeoutMs = 5000);
    enum class Read { Data, Nothing, Closed };
    // Appends what arrives within `waitMs` (0: only what is there now).
    Read Receive(std::string& into, int waitMs);
    // Reads until the peer closes the connection or `waitMs` pass; true when it closed.
    bool WaitClosed(std::string& into, int waitMs);

  private:
    int fd_ = -1;
};

// This process's resident memory (VmRSS) in bytes.
long long ResidentBytes();

}  // namespace demo_test
