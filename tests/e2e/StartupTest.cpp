// The first flow a user sees, end to end: the real program under Xvfb with the real start-up
// scene, against catalog-demo running as a separate process on a free loopback port.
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
#include <string>
#include <thread>
#include <vector>

#include "ProgramRunner.h"
#include "support/Xvfb.h"

namespace {

using app_test::RunProgram;
using app_test::TempDir;
using app_test::WriteScript;

int FreePort() {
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

bool Accepts(int port) {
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
    bool Start() {
        pid_ = fork();
        if (pid_ == 0) {
            const std::string port = std::to_string(port_);
            execl(CATALOG_DEMO_EXE, CATALOG_DEMO_EXE, "--data", dataDir_.c_str(), "--port",
                  port.c_str(), static_cast<char*>(nullptr));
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
};

class StartupTest : public ::testing::TestWithParam<std::string> {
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

// The connecting screen hides when the token arrives; a wrong password shows the message; the
// demo account signs in and the home window shows. `type` ends with Enter, which in the
// password field signs in. Screenshots go to docs/screenshots.
TEST_P(StartupTest, SignInWithTheDemoAccount) {
    ASSERT_TRUE(demo->Start());
    const auto r =
        Run("wait-hidden Overlay/Connecting 20\n"
            "sleep 0.3\n"
            "screenshot " +
            Shot("login") +
            "\n"
            "click Form/Register\n"
            "wait-text RegisterPage/Card/Company/Caption 维多瑞克材料科技有限公司 10\n"
            "click RegisterPage/Card/Company\n"
            "sleep 0.3\n"
            "screenshot " +
            Shot("register") +
            "\n"
            "click RegisterPage/Card/Company\n"
            "click RegisterPage/Card/Cancel\n"
            "wait-hidden RegisterPage\n"
            "type Form/UserName demo\n"
            "type Form/PassWord wrong\n"
            "wait-text Form/Tips 用户名或密码错误 10\n"
            "screenshot " +
            Shot("login-error") +
            "\n"
            "click Form/PassWord\n"
            "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
            "type Form/PassWord vintorelk-demo\n"
            "wait-shown MainWindows(Clone) 20\n"
            "wait-hidden Overlay/Loading 10\n"
            "sleep 0.5\n"
            "screenshot " +
            Shot("home") +
            "\n"
            "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    auto home = app_test::ReadPng(Shot("home"));
    ASSERT_TRUE(home);
    // Above the middle lies the home window's empty browse area: the background colour
    // #F5F6F8 (the login window has a white card or the brand tint there).
    const std::uint8_t* p = home->At(home->width / 2, home->height * 3 / 10);
    EXPECT_NEAR(p[0], 0xF5, 4);
    EXPECT_NEAR(p[1], 0xF6, 4);
    EXPECT_NEAR(p[2], 0xF8, 4);
}

// The service is down at start: the connecting screen says so and the error panel shows;
// retry after the service is up connects.
TEST_P(StartupTest, ServiceDownAtStartThenRetryConnects) {
    // Seed the service's data folder first, so that starting it later takes a moment only.
    ASSERT_TRUE(demo->Start());
    demo->Kill();
    const auto script =
        "wait-shown Overlay/Error 20\n"
        "wait-text Overlay/Connecting/Log 服务器连接错误！ 5\n"
        "sleep 0.3\n"
        "screenshot " +
        Shot("error") +
        "\n"
        "wait-shown Overlay/Error/Card/Retry 5\n";
    // The program waits on the error panel while the test starts the service; the script
    // then presses retry.
    std::thread starter([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        EXPECT_TRUE(demo->Start());
    });
    const auto r = Run(std::string(script) +
                       "sleep 8\n"
                       "click Overlay/Error/Card/Retry\n"
                       "wait-hidden Overlay/Connecting 20\n"
                       "wait-hidden Overlay/Error 5\n"
                       "quit\n");
    starter.join();
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Layouts, StartupTest, ::testing::Values("desktop", "phone"));

}  // namespace
