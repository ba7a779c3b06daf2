// The first flow a user sees, end to end: the real program under Xvfb with the real start-up
// scene, against catalog-demo running as a separate process on a free loopback port.
#include "E2eFixture.h"

namespace {

using StartupTest = e2e::E2eTest;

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
            // A login name that is taken: the page stays open with the service's message.
            "type RegisterPage/Card/LoginName demo\n"
            "type RegisterPage/Card/PassWord abcdefgh1\n"
            "type RegisterPage/Card/PhoneNumber 13800000000\n"
            "click RegisterPage/Card/Submit\n"
            "wait-text RegisterPage/Card/Hint \"登录名已被使用 / The login name is taken\" 10\n"
            "screenshot " +
            Shot("register-refused") +
            "\n"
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
    // (On the phone the samples section's category cards stand there, three to a row: the
    // point lies between the first two columns, 470 of the 1440 reference pixels in.)
    const int x = GetParam() == "phone" ? home->width * 470 / 1440 : home->width / 2;
    const std::uint8_t* p = home->At(x, home->height * 3 / 10);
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
