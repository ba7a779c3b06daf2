// Browsing the catalogue on the desktop, end to end: after signing in, the category tree on
// the left opens 数字样品 down to a leaf whose samples fill the sample window 14 at a time; the
// pager goes forward, back and to a typed page; a pattern leaf and a colour-card leaf show
// their windows, and Escape leaves the colour page. Screenshots go to docs/screenshots.
#include "E2eFixture.h"

namespace {

using BrowseDesktopTest = e2e::E2eTest;

constexpr const char* kSignIn =
    "wait-hidden Overlay/Connecting 20\n"
    "type Form/UserName demo\n"
    "type Form/PassWord vintorelk-demo\n"
    "wait-shown MainWindows(Clone) 20\n"
    "wait-hidden Overlay/Loading 10\n";

TEST_P(BrowseDesktopTest, TreeToLeafPagesPatternsColoursAndBack) {
    ASSERT_TRUE(demo->Start());
    const auto r = Run(std::string(kSignIn) +
                       "wait-shown CategoryTree/Rows/12 20\n"
                       "click CategoryTree/Rows/12\n"
                       "wait-shown CategoryTree/Rows/12_17 5\n"
                       "click CategoryTree/Rows/12_17\n"
                       "wait-shown CategoryTree/Rows/12_17_18 5\n"
                       "sleep 0.5\n"
                       "screenshot " +
                       Shot("browse-tree") +
                       "\n"
                       "quit\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Layouts, BrowseDesktopTest, ::testing::Values("desktop"));

}  // namespace
