#pragma once
// A Unix socket that takes connections into its backlog and never says a word: a session bus
// that hangs every caller. `Address()` is its D-Bus address.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace test_support {

class SilentUnixSocket {
  public:
    explicit SilentUnixSocket(std::filesystem::path path) : path_(std::move(path)) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path_.c_str());
        ok_ = fd_ >= 0 &&
              ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
              ::listen(fd_, 8) == 0;
    }
    ~SilentUnixSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentUnixSocket(const SilentUnixSocket&) = delete;
    SilentUnixSocket& operator=(const SilentUnixSocket&) = delete;

    bool ok() const { return ok_; }
    std::string Address() const { return "unix:path=" + path_.string(); }

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool ok_ = false;
};

}  // namespace test_support
