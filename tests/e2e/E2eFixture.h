#pragma once
// What the end-to-end tests share: catalog-demo as a process of its own on a free loopback
// port, and a fixture that runs the real program under Xvfb against it in one layout.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRunner.h"
#include "catalog_demo/Testing.h"
#include "support/Xvfb.h"

namespace e2e {

using app_test::RunProgram;
using app_test::TempDir;
using app_test::WriteScript;

inline int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    close(s);
    return port;
}

inline bool Accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// catalog-demo as its own process.
class DemoProcess {
  public:
    DemoProcess(std::string dataDir, int port) : dataDir_(std::move(dataDir)), port_(port) {}
    ~DemoProcess() { Kill(); }
    // Starts the service on a copy of the seed that every test of the build shares (made once,
    // under a lock, by the first test that needs it), serving the shared seed's files.
    bool Start() {
        if (!prepared_) {
            std::string error;
            prepared_ = catalog_demo::PrepareTestDataDir(dataDir_, &error);
            if (!prepared_) {
                ADD_FAILURE() << "catalog-demo's data: " << error;
                return false;
            }
        }
        const std::string files = catalog_demo::TestFilesDir();
        pid_ = fork();
        if (pid_ == 0) {
            const std::string port = std::to_string(port_);
            execl(CATALOG_DEMO_EXE, CATALOG_DEMO_EXE, "--data", dataDir_.c_str(), "--files",
                  files.c_str(), "--port", port.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (Accepts(port_)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    std::string dataDir_;
    int port_;
    pid_t pid_ = -1;
    bool prepared_ = false;
};

class E2eTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        auto& x = test_support::Xvfb::Shared();
        if (!x.ok()) GTEST_SKIP() << "no X server: " << x.error();
        port = FreePort();
        demo = std::make_unique<DemoProcess>(dir / "catalog", port);
    }
    app_test::RunResult Run(const std::string& script, int timeoutSeconds = 90) {
        const std::string file = WriteScript(dir, "walk.txt", script);
        return RunProgram(dir,
                          {"--resources", VINTORELK_RESOURCES, "--layout", GetParam(), "--service",
                           "http://127.0.0.1:" + std::to_string(port), "--script", file},
                          {}, timeoutSeconds);
    }
    // Screenshots go to the test's folder, or to docs/screenshots when
    // VINTORELK_WRITE_SCREENSHOTS=1 (how the pictures of the docs are made).
    std::string Shot(const std::string& name) {
        const char* write = std::getenv("VINTORELK_WRITE_SCREENSHOTS");
        const std::filesystem::path folder = write && std::string(write) == "1"
                                                 ? std::filesystem::path(VINTORELK_SCREENSHOTS)
                                                 : dir.path();
        std::filesystem::create_directories(folder);
        return (folder / (name + "-" + GetParam() + ".png")).string();
    }

    TempDir dir;
    int port = 0;
    std::unique_ptr<DemoProcess> demo;
};

}  // namespace e2e
