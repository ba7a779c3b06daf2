// Browsing the catalogue on the desktop, end to end: after signing in, the category tree on
// the left opens 数字样品 down to a leaf whose samples fill the sample window 14 at a time; the
// pager goes forward, back and to a typed page; a pattern leaf and a colour-card leaf show
// their windows, and Escape leaves the colour page. Screenshots go to docs/screenshots.
#include <algorithm>
#include <functional>

#include "E2eFixture.h"

namespace {

using BrowseDesktopTest = e2e::E2eTest;

constexpr const char* kSignIn =
    "wait-hidden Overlay/Connecting 20\n"
    "type Form/UserName demo\n"
    "type Form/PassWord vintorelk-demo\n"
    "wait-shown MainWindows(Clone) 20\n"
    "wait-hidden Overlay/Loading 10\n";

// Down the tree to the wood samples (数字样品 / 外观效果 / 木纹).
constexpr const char* kToLeaf =
    "wait-shown CategoryTree/Rows/12 20\n"
    "click CategoryTree/Rows/12\n"
    "wait-shown CategoryTree/Rows/12_17 5\n"
    "click CategoryTree/Rows/12_17\n"
    "wait-shown CategoryTree/Rows/12_17_18 5\n";

// The first node of the dumped tree whose path ends with `tail`.
const nlohmann::json* FindTail(const nlohmann::json& doc, const std::string& tail) {
    const nlohmann::json* found = nullptr;
    std::function<void(const nlohmann::json&, const std::string&)> walk =
        [&](const nlohmann::json& nodes, const std::string& path) {
            for (const auto& n : nodes) {
                if (found) return;
                const std::string p = path + "/" + n.value("name", "");
                if (p.size() >= tail.size() &&
                    p.compare(p.size() - tail.size(), tail.size(), tail) == 0 &&
                    p[p.size() - tail.size() - 1] == '/') {
                    found = &n;
                    return;
                }
                if (n.contains("children")) walk(n["children"], p);
            }
        };
    walk(doc["roots"], "");
    return found;
}

// The shown children of a node.
int ShownChildren(const nlohmann::json* node) {
    int shown = 0;
    if (node && node->contains("children"))
        for (const auto& c : (*node)["children"]) shown += c.value("shown", false) ? 1 : 0;
    return shown;
}

TEST_P(BrowseDesktopTest, TreeToLeafPagesPatternsColoursAndBack) {
    ASSERT_TRUE(demo->Start());
    // The wood samples of the demo catalogue fill four pages of 14.
    const std::string of = "/4";
    const std::string leafTree = dir / "leaf.json";
    const std::string endTree = dir / "end.json";
    const std::string coloursTree = dir / "colours.json";
    const auto r =
        Run(std::string(kSignIn) + kToLeaf +
                "sleep 0.5\n"
                "screenshot " +
                Shot("browse-tree") +
                "\n"
                "click CategoryTree/Rows/12_17_18\n"
                "wait-text SampleBrowse/SamplePager/Count 1" +
                of +
                " 10\n"
                "wait-hidden Overlay/Loading 10\n"
                "sleep 2\n"
                "screenshot " +
                Shot("browse-leaf") +
                "\n"
                "dump-tree " +
                leafTree +
                "\n"
                // Forward, back, and a typed page number.
                "click SampleBrowse/SamplePager/Down\n"
                "wait-text SampleBrowse/SamplePager/Count 2" +
                of +
                " 10\n"
                "wait-hidden Overlay/Loading 10\n"
                "sleep 1.5\n"
                "screenshot " +
                Shot("browse-page2") +
                "\n"
                "click SampleBrowse/SamplePager/Up\n"
                "wait-text SampleBrowse/SamplePager/Count 1" +
                of +
                " 10\n"
                "type SampleBrowse/SamplePager/Input 3\n"
                "wait-text SampleBrowse/SamplePager/Count 3" +
                of +
                " 10\n"
                // The tree unfolds from its header; a pattern leaf (数字花纹 / 几何纹 / 条纹).
                "click Tree/Title\n"
                "wait-shown CategoryTree/Rows/1 5\n"
                "click CategoryTree/Rows/1\n"
                "wait-shown CategoryTree/Rows/1_2 5\n"
                "click CategoryTree/Rows/1_2\n"
                "wait-shown CategoryTree/Rows/1_2_3 5\n"
                "click CategoryTree/Rows/1_2_3\n"
                "wait-shown Browse/Pager 10\n"
                "wait-text Browse/BG/Name 条纹 5\n"
                "wait-hidden SampleBrowse 5\n"
                // A colour-card leaf (数字色彩 / 标准色卡 / 红色系).
                "click Tree/Title\n"
                "wait-shown CategoryTree/Rows/46 5\n"
                "click CategoryTree/Rows/46\n"
                "wait-shown CategoryTree/Rows/46_47 5\n"
                "click CategoryTree/Rows/46_47\n"
                "wait-text Pages/ColorPage/Title 标准色卡 10\n"
                "click Tree/Title\n"
                "wait-shown CategoryTree/Rows/46_47_49 5\n"
                "click CategoryTree/Rows/46_47_49\n"
                "wait-text Pages/ColorPage/Title 红色系 10\n"
                "wait-hidden Overlay/Loading 10\n"
                "sleep 1\n"
                "screenshot " +
                Shot("browse-colours") +
                "\n"
                "dump-tree " +
                coloursTree +
                "\n"
                "key Escape\n"
                "wait-hidden Pages/ColorPage 5\n"
                "wait-shown Browse/Pager 5\n"
                "dump-tree " +
                endTree + "\nquit\n",
            120);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto leaf = app_test::ReadTree(leafTree);
    ASSERT_TRUE(leaf);
    EXPECT_EQ(ShownChildren(FindTail(leaf->doc, "SampleBrowse/Samples")), 14);
    EXPECT_EQ(FindTail(leaf->doc, "SampleBrowse/BG/Name")->value("text", ""), "木纹");
    EXPECT_FALSE(FindTail(leaf->doc, "Tree/CategoryTree")->value("shown", true))
        << "the tree folds under its header once a leaf is chosen";

    auto end = app_test::ReadTree(endTree);
    ASSERT_TRUE(end);
    EXPECT_GE(ShownChildren(FindTail(end->doc, "Browse/Content")), 1)
        << "after Escape the pattern window shows its page again";

    // The colour page's cards are drawn: each swatch shows a colour, not the page's white or
    // the empty grey.
    auto colours = app_test::ReadPng(Shot("browse-colours"));
    auto coloursDump = app_test::ReadTree(coloursTree);
    ASSERT_TRUE(colours && coloursDump);
    const nlohmann::json* grid = FindTail(coloursDump->doc, "Pages/ColorPage/Cards/Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_GE(ShownChildren(grid), 9);
    int coloured = 0;
    for (const auto& card : (*grid)["children"]) {
        if (!card.value("shown", false) || !card.contains("children")) continue;
        for (const auto& part : card["children"]) {
            if (part.value("name", "") != "1") continue;
            const app_test::PixelRect r = app_test::ToPixels(part, colours->height);
            if (r.cy() <= 0 || r.cy() >= colours->height) continue;
            const std::uint8_t* p = colours->At(r.cx(), r.cy());
            const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            coloured += spread > 24 ? 1 : 0;
        }
    }
    EXPECT_GE(coloured, 6) << "the red cards show their colour";
}

INSTANTIATE_TEST_SUITE_P(Layouts, BrowseDesktopTest, ::testing::Values("desktop"));

}  // namespace
