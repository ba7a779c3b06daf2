// The desktop category tree against catalog-demo: the roots and their icons, levels 2 to 4,
// the company-information items, opening and closing, and the colour-card grid.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "TreeFixture.h"
#include "browse/DisplayNames.h"
#include "browse/PhoneGrid.h"
#include "host/Graphics.h"

namespace menu_test {
namespace {

class CategoryTreeTest : public TreeTest {
  protected:
    void SetUp() override {
        TreeTest::SetUp();
        BootDemoDesktop();
    }
    // This overload takes a row's key and hides the inherited Label, so calls for a given object
    // have to be spelled MenuTest::Label.
    std::string Label(const std::string& data) { return MenuTest::Label(Row(data), "Label"); }
    // The row's icon text child (named with the item's own id).
    host::Text* IconText(const std::string& data, const std::string& id) {
        // The child's name is the last part of the key: row 12_17_18 has Icon/18. A missing row or
        // child gives null, which callers can assert on before they read the text.
        host::ViewObject* o = Row(data) ? Row(data)->Find("Icon/" + id) : nullptr;
        return o ? o->GetComponent<host::Text>() : nullptr;
    }
};

TEST_F(CategoryTreeTest, RootsCarryTheirIdsIconsAndNamesInAnswerOrder) {
    // The collections' three items hang under 57; the settings item follows search.
    EXPECT_EQ(Roots(), (std::vector<std::string>{"1", "12", "46", "56", "57", "58", "1003", "59"}));
    // Eight is the number of roots; the three items under the collections are not counted.
    EXPECT_EQ(manager->flowers.size(), 8u);
    EXPECT_FALSE(Shown("Tree/CategoryTree/Hint")) << "the hint goes with the first root";
    struct Root {
        const char* data;
        const char* label;
        const char* icon;
        const char* glyph;
    };
    // iconName is a short key apart from both label and glyph: 12 is labelled 数字样品, its iconName
    // is 样品 and its glyph is layers.
    for (const Root& r :
         {Root{"1", "数字花纹", "花纹", "format_paint"}, Root{"12", "数字样品", "样品", "layers"},
          Root{"46", "数字色彩", "色卡", "palette"}, Root{"56", "企业信息", "信息", "business"},
          Root{"57", "收藏", "收藏", "favorite_border"}, Root{"58", "搜索", "搜索", "search"},
          Root{"1003", "设置", "设置", "settings"},
          Root{"59", "3D数字样品", "3D数字样品", "3d_rotation"}}) {
        SCOPED_TRACE(r.data);
        ASSERT_NE(Row(r.data), nullptr);
        EXPECT_EQ(Row(r.data)->name(), r.data);
        EXPECT_EQ(Label(r.data), r.label);
        EXPECT_EQ(Script(r.data)->mData, r.data);
        EXPECT_EQ(Script(r.data)->iconName, r.icon);
        EXPECT_EQ(MenuTest::Label(Row(r.data), "Icon/Glyph"), r.glyph);
        host::Text* iconText = IconText(r.data, r.data);
        ASSERT_NE(iconText, nullptr) << "Icon/Text is named with the id";
        EXPECT_EQ(iconText->text, r.label);
        EXPECT_EQ(iconText->fontStyle, host::FontStyle::Bold);
        EXPECT_EQ(Script(r.data)->IconText(), r.label);
    }
    // The [] operator adds an empty entry for an absent id, so a missing name shows as a failed
    // comparison and not as an exception.
    EXPECT_EQ(JsonData::chineseDic["1003"], "设置");
    EXPECT_EQ(JsonData::englishDic["1003"], "Settings");
}

TEST_F(CategoryTreeTest, CollectionsHaveTheirThreeFixedItems) {
    EXPECT_EQ(Children("57"), (std::vector<std::string>{"57_1001", "57_1000", "57_1002"}));
    // This map iterates in key order, 1000 first, so the order on screen, 1001, 1000, 1002, is
    // checked by the line above alone.
    const std::map<std::string, std::pair<std::string, std::string>> names = {
        {"1001", {"数字产品", "Digital products"}},
        {"1000", {"数字花纹", "Digital pattern"}},
        {"1002", {"数字色彩", "Digital color"}}};
    for (const auto& [id, name] : names) {
        SCOPED_TRACE(id);
        // A row has two identities: the object is named with its own number, while mData also
        // carries the parent, as in 57_1001, the form that Row is asked for.
        EXPECT_EQ(Row("57_" + id)->name(), id) << "named with its own number";
        EXPECT_EQ(Script("57_" + id)->mData, "57_" + id);
        EXPECT_EQ(Label("57_" + id), name.first);
        EXPECT_EQ(JsonData::chineseDic[id], name.first);
        EXPECT_EQ(JsonData::englishDic[id], name.second);
    }
}

TEST_F(CategoryTreeTest, LevelsTwoToFourWithTheirPrefixesAndPaths) {
    // Each level adds its own id to the parent's key, up to the four parts of 12_17_18_60. The
    // phone menu names its oak tile 12_17_60, so keys of the two views cannot be exchanged.
    EXPECT_EQ(Children("12"), (std::vector<std::string>{"12_17", "12_28"}));
    EXPECT_EQ(Children("12_17_18"),
              (std::vector<std::string>{"12_17_18_60", "12_17_18_61", "12_17_18_62"}));
    EXPECT_EQ(Children("12_28_29").size(), 4u);
    EXPECT_TRUE(Children("12_17_18_60").empty()) << "level 4 asks for nothing";
    EXPECT_EQ(Children("46"), (std::vector<std::string>{"46_47", "46_48", "46_55"}));
    struct Level {
        const char* data;
        const char* id;
        const char* label;
        const char* iconText;
    };
    // The label carries the indent and the icon text does not: nothing on level 2, two spaces on
    // level 3, two spaces and two ideographic spaces (U+3000) on level 4.
    for (const Level& l :
         {Level{"12_17", "17", "外观效果", "外观效果"}, Level{"12_17_18", "18", "  木纹", "木纹"},
          Level{"12_17_18_60", "60", "  \u3000\u3000橡木", "橡木"},
          Level{"1_11_16", "16", "  迷彩", "迷彩"}}) {
        SCOPED_TRACE(l.data);
        EXPECT_EQ(Label(l.data), l.label);
        EXPECT_EQ(Script(l.data)->mData, l.data);
        // Below the roots iconName no longer follows the root: the rows under 12 have 花纹 just like
        // the row under 1.
        EXPECT_EQ(Script(l.data)->iconName, "花纹");
        host::Text* iconText = IconText(l.data, l.id);
        ASSERT_NE(iconText, nullptr);
        EXPECT_EQ(iconText->text, l.iconText);
        EXPECT_EQ(iconText->fontStyle, host::FontStyle::Normal);
    }
    EXPECT_EQ(JsonData::chineseDic["60"], "橡木");
    EXPECT_EQ(JsonData::englishDic["60"], "Oak");
    EXPECT_EQ(JsonData::chineseDropdownItem["Oak"], "橡木");
    EXPECT_EQ(JsonData::englishDropdownItem["橡木"], "Oak");
    // Only the roots are on show until one opens.
    EXPECT_FALSE(Row("12_17")->activeInHierarchy());
}

TEST_F(CategoryTreeTest, CompanyInformationItemsAndTheirMaps) {
    // The request calls back with an extra Item, which this wrapper drops to fit the one-argument
    // callback of Ask. It holds its own copy of cb, so it does not depend on the outer lambda's
    // parameter when the answer comes.
    auto answer = Ask<JsonData::GetCompanyInformationData>([&](auto cb) {
        return net->GetCpmpanyInformation([cb](auto a, const NetWork::Item&) { cb(a); }, {});
    });
    ASSERT_TRUE(answer && answer->data && !answer->data->empty());
    std::vector<std::string> expected;
    for (const auto& info : *answer->data) {
        const std::string id = std::to_string(info.CompanyInformationId);
        expected.push_back("56_" + id);
        SCOPED_TRACE(id);
        ASSERT_NE(Row("56_" + id), nullptr);
        EXPECT_EQ(Label("56_" + id), info.Title.value_or(""));
        // These items are bold like the roots, although they sit on the second level, where the
        // category rows are normal.
        EXPECT_EQ(IconText("56_" + id, id)->fontStyle, host::FontStyle::Bold);
        // The NodeType map is keyed by number, the two name maps by the id as text. They are
        // separate from chineseDic and englishDic, so a company id equal to a category id cannot
        // overwrite its name.
        EXPECT_EQ(JsonData::inforCompanyIDs[info.CompanyInformationId], info.NodeType);
        EXPECT_EQ(JsonData::chineseDicCompany[id], info.Title.value_or(""));
        EXPECT_EQ(JsonData::englishDicCompany[id], info.Title_English.value_or(""));
    }
    EXPECT_EQ(Children("56"), expected);
}

TEST_F(CategoryTreeTest, ARootOpensAloneAndASecondClickLeavesEverythingClosed) {
    // Taken before the first click and compared after the last: the six clicks between them hit
    // rows that have children and must leave the value unchanged.
    const std::uint64_t clicks = ItemScript1::LastClick();
    Click("12");
    EXPECT_TRUE(Item("12")->expanded);
    // isDown is the reverse of expanded: false on an open row, true on one that has been closed.
    EXPECT_FALSE(Script("12")->isDown);
    EXPECT_TRUE(Row("12_17")->activeInHierarchy());
    EXPECT_TRUE(Shown("Tree/CategoryTree")) << "opening a root keeps the tree";
    EXPECT_TRUE(Row("12")->Find("Selection")->activeSelf()) << "the clicked row is tinted";

    Click("1");
    EXPECT_TRUE(Item("1")->expanded);
    EXPECT_FALSE(Item("12")->expanded) << "every other item closes";
    EXPECT_TRUE(Script("12")->isDown) << "and is marked closed";
    EXPECT_FALSE(Script("1")->isDown);

    Click("1");
    // The loop covers all roots, since closing 1 must not bring back 12, which the click before
    // had closed.
    for (const auto& item : view->rootItems()) EXPECT_FALSE(item->expanded) << item->name;
    EXPECT_TRUE(Script("1")->isDown);
    Click("1");
    EXPECT_TRUE(Item("1")->expanded) << "a third click opens it again";

    // Below the roots a click opens or closes the item alone.
    Click("1_2");
    // Opening 1_2 leaves its parent open, where the rule for roots would have closed every other
    // item, 1 included.
    EXPECT_TRUE(Item("1_2")->expanded);
    EXPECT_TRUE(Item("1")->expanded);
    Click("1_2");
    EXPECT_FALSE(Item("1_2")->expanded);
    EXPECT_TRUE(Shown("Tree/CategoryTree")) << "a click short of a leaf keeps the tree";
    EXPECT_EQ(ItemScript1::LastClick(), clicks) << "and shows no window";
    EXPECT_FALSE(Shown("Pages/ColorPage"));
}

TEST_F(CategoryTreeTest, SearchThreeDAndSettingsOpenTheirPagesAtOnce) {
    struct Case {
        const char* data;
        const char* page;
        const char* title;
    };
    for (const Case& c :
         {Case{"58", "Pages/SearchPage", "搜索"}, Case{"59", "Pages/ThreeDPage", "3D数字样品"},
          Case{"1003", "Pages/SetPage", "设置"}}) {
        SCOPED_TRACE(c.data);
        // The case before left the tree folded, so it is unfolded before the next row is clicked.
        Unfold();
        Click(c.data);
        EXPECT_TRUE(Shown(c.page));
        EXPECT_EQ(Text(std::string(c.page) + "/Title"), c.title);
        EXPECT_FALSE(Shown("Tree/CategoryTree")) << "the tree folds under its header";
        // The tree is checked right after the click, the card's height and the fold glyph a frame
        // later.
        harness->RunFrames(1);
        EXPECT_EQ(root->Find("Tree")->sizeDelta().y, manager->foldedHeight) << "the card with it";
        EXPECT_EQ(Text("Tree/Title/Fold"), host::TreeView::kCollapsedGlyph);
        // Opening puts the page on the back stack, which is what lets the Back call below close
        // it.
        EXPECT_TRUE(shell::BackStack::Contains(root->Find(c.page)));
        // Escape leaves the page.
        EXPECT_TRUE(shell::BackStack::Back());
        EXPECT_FALSE(Shown(c.page));
    }
    // The header unfolds the tree again.
    root->Find("Tree/Title")->GetComponent<host::Button>()->Press();
    harness->RunFrames(1);
    EXPECT_TRUE(Shown("Tree/CategoryTree"));
    EXPECT_EQ(Text("Tree/Title/Fold"), host::TreeView::kExpandedGlyph);
    EXPECT_EQ(root->Find("Tree")->sizeDelta().y, -104) << "the card as tall as the window again";
}

TEST_F(CategoryTreeTest, AColourCardLeafFillsTheColourWindowsGrid) {
    auto answer =
        Ask<JsonData::ColorList>([&](auto cb) { return net->PostColorCard(cb, 46, 47, 49); });
    ASSERT_TRUE(answer && answer->data && !answer->data->empty());
    Click("46");
    // A first-level colour-card category already lists its cards (all of its types).
    Click("46_47");
    EXPECT_TRUE(Shown("Pages/ColorPage"));
    EXPECT_EQ(Text("Pages/ColorPage/Title"), "标准色卡");
    EXPECT_FALSE(Shown("Tree/CategoryTree"));
    // 46_47 covers all types, so more cards than the reds alone must arrive; an equal count would
    // mean that the list had been narrowed to 49.
    ASSERT_TRUE(Pump([&] { return Cards().size() > answer->data->size(); })) << Cards().size();
    Unfold();
    Click("46_47_49");
    EXPECT_TRUE(Shown("Pages/ColorPage"));
    EXPECT_EQ(Text("Pages/ColorPage/Title"), "红色系");
    EXPECT_FALSE(Shown("Pages/ColorPage/Empty"));
    // The count falls to that of the reds, which shows that the earlier cards were replaced and
    // not added to.
    ASSERT_TRUE(Pump([&] { return Cards().size() == answer->data->size(); })) << Cards().size();
    std::vector<std::string> numbers, expected;
    for (host::ViewObject* tile : Cards()) numbers.push_back(MenuTest::Label(tile, "Num"));
    for (const auto& card : *answer->data) expected.push_back(card.ColourAtlaNumber.value_or(""));
    // Both lists are sorted because this check is about which cards are shown, not about the order
    // of the tiles.
    std::sort(numbers.begin(), numbers.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(numbers, expected);
    // uiLists is static, shared by all item scripts, and must hold the tiles of the current leaf
    // alone; the trends leaf below leaves it empty.
    EXPECT_EQ(ItemScript1::uiLists.size(), answer->data->size());
    const float rows = static_cast<float>(browse::GridRows(static_cast<int>(Cards().size())));
    EXPECT_EQ(root->Find("Pages/ColorPage/Cards/Grid")->sizeDelta().y,
              rows * Script("46_47_49")->cardTileHeight);

    // Another leaf replaces the cards; the trends leaf says that it has no screen yet.
    Unfold();
    Click("46_55");
    // Checked straight after the click, without pumping: the old cards must go during the click
    // itself and not when some answer comes.
    EXPECT_TRUE(Cards().empty());
    EXPECT_TRUE(ItemScript1::uiLists.empty());
    EXPECT_TRUE(Shown("Pages/ColorPage/Empty"));
    EXPECT_EQ(Text("Pages/ColorPage/Empty/Text"), "流行趋势将在这里展示，敬请期待");
    EXPECT_EQ(Text("Pages/ColorPage/Title"), "流行趋势");
}

}  // namespace
}  // namespace menu_test
