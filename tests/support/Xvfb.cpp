/*
 * Starts an X server as a child process, learns its display number through a pipe and ends the
 * child on destruction. The constructor tries Start first and falls back to the display already in
 * the environment only if that fails. A positive pid_ marks a child that is still to be stopped
 * and reaped, so a borrowed display is left running.
 */
#include "support/Xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace test_support {

namespace {

// The loop runs while start <= size so that the last entry, which has no colon after it, is tried
// too: for "/usr/bin:/bin" start goes 0, 9, 14 and stops beyond length 13.
bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string file = p.substr(start, end - start) + "/" + program;
        if (access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Whether the local socket of display ":N" accepts a connection.
bool Reachable(const std::string& display) {
    if (display.size() < 2 || display[0] != ':') return false;
    // Drops a screen suffix: ":94.0" gives "94". Without a dot, the length wraps to a huge value
    // and substr stops at the end of the string.
    std::string number = display.substr(1, display.find('.') - 1);
    std::string path = "/tmp/.X11-unix/X" + number;
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

}  // namespace

Xvfb& Xvfb::Shared() {
    static Xvfb server;
    return server;
}

Xvfb::Xvfb() {
    if (OnPath("Xvfb") && Start()) return;
    const char* existing = std::getenv("DISPLAY");
    if (existing && Reachable(existing)) {
        display_ = existing;
        // A failed Start may have left its message here.
        error_.clear();
        return;
    }
    if (error_.empty()) error_ = "no Xvfb and no reachable DISPLAY";
}

bool Xvfb::Start() {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "pipe failed";
        return false;
    }
    pid_t parent = getpid();
    // Prepared before forking: the child only calls async-signal-safe functions.
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ < 0) {
        error_ = "fork failed";
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid_ == 0) {
        // The server must not outlive the test process.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Catches a parent that died before prctl took effect, for which no signal would come.
        // Linux ties that signal to the forking thread, so the thread that creates the server must
        // live as long as it.
        if (getppid() != parent) _exit(1);
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent held its own write end, a dead child would never show up as end of file in
    // read.
    close(fds[1]);
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // Waits in slices of 100 ms so that the child's exit and the 20-second limit are checked
        // between them.
        if (poll(&p, 1, 100) > 0) {
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;  // the server closed the pipe without a number: it failed
            number.append(buf, static_cast<size_t>(n));
            if (number.find('\n') != std::string::npos) break;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is reaped, so its pid may be reused and must not be signalled later.
            pid_ = -1;
            break;
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty() || pid_ < 0) {
        error_ = "Xvfb did not start";
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        return false;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
}

Xvfb::~Xvfb() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Allows about one second (50 × 20 ms) for a normal exit before SIGKILL; the last waitpid
        // then blocks until the child is reaped.
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
}

}  // namespace test_support
