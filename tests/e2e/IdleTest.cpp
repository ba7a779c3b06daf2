// The frame loop at rest, end to end: the real program under Xvfb signs in to catalog-demo,
// and the dumped trees' frame counts show what it drew. A focused field draws for its
// caret's blink; the signed-in home window at rest runs frames and draws none; a screenshot
// and a window that opens on top each draw.
#include "E2eFixture.h"

namespace {

using IdleTest = e2e::E2eTest;

struct Counts {
    long long run = -1, drawn = -1;
};

Counts CountsIn(const std::string& file) {
    auto tree = app_test::ReadTree(file);
    if (!tree || !tree->doc.contains("frames")) {
        ADD_FAILURE() << file << " has no frame counts";
        return {};
    }
    const auto& f = tree->doc["frames"];
    return {f.value("run", -1LL), f.value("drawn", -1LL)};
}

TEST_P(IdleTest, TheHomeWindowAtRestDrawsNothing) {
    ASSERT_TRUE(demo->Start());
    auto tree = [&](const char* name) { return dir / (std::string(name) + ".json"); };
    const auto r =
        Run("wait-hidden Overlay/Connecting 20\n"
            // Enter in the login name moves on to the password: its caret blinks.
            "type Form/UserName demo\n"
            "sleep 0.5\n"
            "dump-tree " +
            tree("caret0") +
            "\n"
            "sleep 2\n"
            "dump-tree " +
            tree("caret1") +
            "\n"
            "type Form/PassWord vintorelk-demo\n"
            "wait-shown MainWindows(Clone) 20\n"
            "wait-hidden Overlay/Loading 10\n"
            "sleep 2\n"
            "dump-tree " +
            tree("rest0") +
            "\n"
            "sleep 2\n"
            "dump-tree " +
            tree("rest1") +
            "\n"
            "screenshot " +
            dir / "home.png" +
            "\n"
            "dump-tree " +
            tree("shot") +
            "\n"
            "key Escape\n"
            "wait-shown Overlay/QuitWin 5\n"
            "dump-tree " +
            tree("asked") +
            "\n"
            "quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Counts c0 = CountsIn(tree("caret0")), c1 = CountsIn(tree("caret1"));
    const Counts r0 = CountsIn(tree("rest0")), r1 = CountsIn(tree("rest1"));
    const Counts shot = CountsIn(tree("shot")), asked = CountsIn(tree("asked"));
    // On for half a second, off for half a second: about four turns in two seconds.
    EXPECT_GE(c1.drawn - c0.drawn, 2) << "the caret blinks on screen";
    EXPECT_LE(c1.drawn - c0.drawn, 8);
    EXPECT_GE(r1.run - r0.run, 20) << "the loop goes on running";
    EXPECT_EQ(r1.drawn, r0.drawn) << "and draws nothing while nothing changes";
    EXPECT_GT(shot.drawn, r1.drawn) << "a screenshot draws its frame";
    EXPECT_GT(asked.drawn, shot.drawn) << "the quit confirmation shows";
    auto home = app_test::ReadPng(dir / "home.png");
    ASSERT_TRUE(home);
    // (On the phone the samples section's category cards stand there, three to a row: the
    // point lies between the first two columns, 470 of the 1440 reference pixels in.)
    const int x = GetParam() == "phone" ? home->width * 470 / 1440 : home->width / 2;
    const std::uint8_t* p = home->At(x, home->height * 3 / 10);
    EXPECT_NEAR(p[0], 0xF5, 4);
    EXPECT_NEAR(p[1], 0xF6, 4);
    EXPECT_NEAR(p[2], 0xF8, 4);
}

INSTANTIATE_TEST_SUITE_P(Layouts, IdleTest, ::testing::Values("desktop", "phone"));

}  // namespace
