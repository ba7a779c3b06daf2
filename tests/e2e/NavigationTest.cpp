// A way back from every page, end to end on the desktop layout: after signing in, "设置"
// opens the settings page; its back control and Escape each lead back to the browse area;
// Escape in a text field only leaves the field; Escape at the top opens the quit
// confirmation and the program goes on running. Screenshots go to docs/screenshots.
#include "E2eFixture.h"

namespace {

using NavigationTest = e2e::E2eTest;

// Signs in with the demo account and waits for the main window.
constexpr const char* kSignIn =
    "type Form/UserName demo\n"
    "type Form/PassWord vintorelk-demo\n"
    "wait-shown MainWindows(Clone) 20\n"
    "wait-hidden Overlay/Loading 10\n";

// Escape at the top: the confirmation shows (screenshot `shot`), and the program is still
// there to answer: a second Escape takes the question back.
std::string AskBeforeQuittingThenStay(const std::string& shot) {
    return "key Escape\n"
           "wait-shown Overlay/QuitWin 5\n"
           "sleep 0.5\n"
           "screenshot " +
           shot +
           "\n"
           "wait-shown Overlay/QuitWin 1\n"
           "key Escape\n"
           "wait-hidden Overlay/QuitWin 5\n";
}

TEST_P(NavigationTest, EveryPageLeadsBackAndEscapeAtTheTopAsksBeforeQuitting) {
    ASSERT_TRUE(demo->Start());
    const auto r =
        Run("wait-hidden Overlay/Connecting 20\n"
            // Escape in a focused field leaves the field and asks nothing.
            "click Form/UserName\n"
            "key Escape\n"
            "sleep 0.3\n"
            "wait-hidden Overlay/QuitWin 1\n" +
            std::string(kSignIn) +
            "click TopBar/Set\n"
            "wait-shown Pages/SetPage 5\n"
            "sleep 0.3\n"
            "screenshot " +
            Shot("settings") +
            "\n"
            "click Pages/SetPage/Back\n"
            "wait-hidden Pages/SetPage 5\n"
            "wait-shown Browse/Content 5\n"
            "click TopBar/Set\n"
            "wait-shown Pages/SetPage 5\n"
            "key Escape\n"
            "wait-hidden Pages/SetPage 5\n"
            "wait-hidden Overlay/QuitWin 1\n"
            "sleep 0.3\n"
            "screenshot " +
            Shot("back") + "\n" + AskBeforeQuittingThenStay(Shot("quit")) +
            "wait-shown MainWindows(Clone) 1\n"
            "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The settings page is a white card over the browse area; after going back the browse
    // area's background shows there again.
    auto settings = app_test::ReadPng(Shot("settings"));
    auto back = app_test::ReadPng(Shot("back"));
    ASSERT_TRUE(settings && back);
    const std::uint8_t* s = settings->At(settings->width / 2, settings->height * 3 / 10);
    const std::uint8_t* b = back->At(back->width / 2, back->height * 3 / 10);
    EXPECT_GE(s[0], 0xFD);
    EXPECT_NEAR(b[0], 0xF5, 4);
    EXPECT_NEAR(b[2], 0xF8, 4);
}

INSTANTIATE_TEST_SUITE_P(Layouts, NavigationTest, ::testing::Values("desktop"));

// The phone's back key arrives as Escape: at the top of the signed-in main window it asks
// before quitting, and a second press takes the question back.
using PhoneNavigationTest = e2e::E2eTest;

TEST_P(PhoneNavigationTest, BackKeyAtTheTopAsksBeforeQuitting) {
    ASSERT_TRUE(demo->Start());
    const auto r = Run("wait-hidden Overlay/Connecting 20\n" + std::string(kSignIn) +
                       AskBeforeQuittingThenStay(Shot("quit")) +
                       "wait-shown BottomBar 1\n"
                       "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Layouts, PhoneNavigationTest, ::testing::Values("phone"));

}  // namespace
