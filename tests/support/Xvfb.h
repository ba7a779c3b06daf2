#pragma once
// An X server for tests that open windows: starts Xvfb on a free display (the server picks it
// and reports it through -displayfd), points DISPLAY at it and stops it again. Without an Xvfb
// binary, an already set and reachable DISPLAY is used instead.
#include <sys/types.h>
#include <string>

namespace test_support {

class Xvfb {
  public:
    // The server of this test process, started on first use and stopped at exit.
    static Xvfb& Shared();

    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }  // ":94"
    const std::string& error() const { return error_; }

  private:
    bool Start();
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

}  // namespace test_support
