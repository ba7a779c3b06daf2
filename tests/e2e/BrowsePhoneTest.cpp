// Catalogue browsing on the phone layout, end to end: the real program under Xvfb against
// catalog-demo as its own process. After signing in the samples section is open; the walk
// descends to a leaf and its sample tiles, goes back with Escape (the phone's back key),
// opens a pattern leaf from the patterns tab and a colour leaf from the colours tab, and
// leaves each with Escape. Screenshots go to docs/screenshots.
#include <string>

#include "E2eFixture.h"

namespace {

using BrowsePhoneTest = e2e::E2eTest;

constexpr const char* kWindow = "Canvas/Windows/MainWindows(Clone)";

// The shown children of a grid in a dumped tree (tile names may hold "/": they are picture
// addresses, so the tiles are taken from their grid's node).
std::vector<const nlohmann::json*> ShownTiles(const app_test::Tree& tree, const std::string& grid) {
    std::vector<const nlohmann::json*> tiles;
    const nlohmann::json* node = tree.Find(std::string(kWindow) + "/" + grid);
    if (!node || !node->contains("children")) return tiles;
    for (const auto& child : (*node)["children"])
        if (child.value("shown", false)) tiles.push_back(&child);
    return tiles;
}

TEST_P(BrowsePhoneTest, SamplesPatternsAndColourCardsFromTheBottomBar) {
    ASSERT_TRUE(demo->Start());
    const std::string leafTree = (dir.path() / "leaf.json").string();
    const std::string coloursTree = (dir.path() / "colours.json").string();
    const std::string backTree = (dir.path() / "back.json").string();
    const auto r =
        Run("wait-hidden Overlay/Connecting 20\n"
            "type Form/UserName demo\n"
            "type Form/PassWord vintorelk-demo\n"
            "wait-shown MainWindows(Clone) 20\n"
            // The samples section opens by itself.
            "wait-shown SimplePanel/Categories/Content/12_17_18 20\n"
            "wait-shown SimplePanel/Categories/Content/12_17_27 20\n"
            "sleep 0.5\n"
            "screenshot " +
                Shot("browse-sections") +
                "\n"
                // Wood has three kinds of its own.
                "click SimplePanel/Categories/Content/12_17_18\n"
                "wait-text Main/Title/Name 木纹 10\n"
                "wait-shown SimplePanel/Categories/Content/12_17_62 20\n"
                "sleep 0.5\n"
                "screenshot " +
                Shot("browse-categories") +
                "\n"
                // Oak is a leaf: its samples.
                "click SimplePanel/Categories/Content/12_17_60\n"
                "wait-text Main/Title/Name 橡木 10\n"
                "wait-shown SimplePanel/Imgs 10\n"
                "sleep 2\n"
                "screenshot " +
                Shot("browse-leaf") +
                "\n"
                "dump-tree " +
                leafTree +
                "\n"
                // Back: the section's first level again.
                "key Escape\n"
                "wait-hidden Main/Title 5\n"
                "wait-hidden SimplePanel/Imgs 5\n"
                "wait-shown SimplePanel/Categories/Content/12_17_18 20\n"
                // Patterns: stripes is a leaf.
                "click BottomBar/Figure\n"
                "wait-shown FigurePanel/Categories/Content/1_2_3 20\n"
                "click FigurePanel/Categories/Content/1_2_3\n"
                "wait-text Main/Title/Name 条纹 10\n"
                "wait-shown FigurePanel/Imgs 10\n"
                "key Escape\n"
                "wait-hidden Main/Title 5\n"
                "wait-hidden FigurePanel/Imgs 5\n"
                // Colour cards: the reds.
                "click BottomBar/Color\n"
                "wait-shown ColorPanel/Categories/Content/46_47_49 20\n"
                "click ColorPanel/Categories/Content/46_47_49\n"
                "wait-text Main/Title/Name 红色系 10\n"
                "sleep 2\n"
                "screenshot " +
                Shot("browse-colours") +
                "\n"
                "dump-tree " +
                coloursTree +
                "\n"
                "key Escape\n"
                "wait-hidden Main/Title 5\n"
                "wait-shown ColorPanel/Categories/Content/46_47_49 20\n"
                "dump-tree " +
                backTree +
                "\n"
                "quit\n",
            150);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    // The leaf's sample tiles are named with their picture addresses on the service.
    const auto leaf = app_test::ReadTree(leafTree);
    ASSERT_TRUE(leaf);
    const auto samples = ShownTiles(*leaf, "Main/Panels/SimplePanel/Imgs/Content");
    ASSERT_FALSE(samples.empty());
    const std::string service = "http://127.0.0.1:" + std::to_string(port) + "/Image/";
    for (const nlohmann::json* tile : samples) {
        const std::string name = tile->value("name", "");
        EXPECT_EQ(name.rfind(service, 0), 0u) << name;
    }

    // The reds' colour cards fill the colour panel under the section's categories.
    const auto colours = app_test::ReadTree(coloursTree);
    ASSERT_TRUE(colours);
    EXPECT_FALSE(ShownTiles(*colours, "Main/Panels/ColorPanel/ColorCard/Content").empty());
    EXPECT_EQ(ShownTiles(*colours, "Main/Panels/ColorPanel/Categories/Content").size(), 3u);

    // After Escape the colour section is open again, with the colour-card panel hidden.
    const auto back = app_test::ReadTree(backTree);
    ASSERT_TRUE(back);
    const nlohmann::json* cards =
        back->Find(std::string(kWindow) + "/Main/Panels/ColorPanel/ColorCard");
    ASSERT_NE(cards, nullptr);
    EXPECT_FALSE(cards->value("shown", true));

    // The leaf's screenshot shows white sample cards on the light background.
    auto shot = app_test::ReadPng(Shot("browse-leaf"));
    ASSERT_TRUE(shot);
    const auto rect = app_test::ToPixels(*samples[0], shot->height);
    // Below the picture, beside the caption: the card's white.
    const std::uint8_t* card = shot->At(rect.x0 + 12, rect.y1 - 12);
    EXPECT_GE(card[0], 0xF8);
    EXPECT_GE(card[2], 0xF8);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BrowsePhoneTest, ::testing::Values("phone"));

}  // namespace
