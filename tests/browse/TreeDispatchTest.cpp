// What a click on an item of the desktop category tree asks of the catalog service (as the
// service receives it) and which window it shows; the contrast-set flags; bad ids; and an
// answer that comes back after a later click. Against a recording server.
#include <string>
#include <vector>

#include "TreeFixture.h"

namespace menu_test {
namespace {

using test_support::ScriptedResponse;

// The list of roots the server gives to every test here. Ids 1, 12, 46, 56, 57, 58 and 59 are
// usable; -5, 999 and the second 12 are there to be turned away. 1003 is not in it, so the
// settings item has to come from the client. From 56 on there are no English names, which the
// English test relies on.
constexpr const char* kRoots =
    R"({"data":[{"CategoryId":1,"CategoryName":"数字花纹","CategoryName_English":"Digital patterns"},)"
    R"({"CategoryId":12,"CategoryName":"数字样品","CategoryName_English":"Digital samples"},)"
    R"({"CategoryId":46,"CategoryName":"数字色彩","CategoryName_English":"Digital colours"},)"
    R"({"CategoryId":56,"CategoryName":"企业信息"},{"CategoryId":57,"CategoryName":"收藏"},)"
    R"({"CategoryId":58,"CategoryName":"搜索"},{"CategoryId":59,"CategoryName":"3D数字样品"},)"
    R"({"CategoryId":-5,"CategoryName":"负"},{"CategoryId":999,"CategoryName":"未知"},)"
    R"({"CategoryId":12,"CategoryName":"又一个样品"}]})";
constexpr const char* kNone = R"({"data":[]})";

// Two colour cards whose numbers carry the prefix, so a test can tell which answer filled the
// grid: "OLD" gives OLD-1 and OLD-2.
std::string CardList(const std::string& prefix) {
    return R"({"data":[{"ColourAtlaId":"1","ColourAtlaNumber":")" + prefix +
           R"(-1","ColourAtlaName":"红","ColourValue":"#C03030"},)" +
           R"({"ColourAtlaId":"2","ColourAtlaNumber":")" + prefix +
           R"(-2","ColourAtlaName":"蓝","ColourValue":"#3050C0"}]})";
}

class TreeDispatchTest : public TreeTest {
  protected:
    // The answers and the base address have to be in place before BootDesktop, so that what the
    // tree asks for while starting already goes to the recorder.
    void SetUp() override {
        TreeTest::SetUp();
        recorder = std::make_unique<test_support::RecordingHttpServer>();
        recorder->SetResponse(
            "/api/service/token",
            ScriptedResponse::Body(
                R"({"access_token":"a1","token_type":"bearer","expires_in":3600,"refresh_token":"r1"})"));
        recorder->SetResponse("/api/service/stuffs", ScriptedResponse::Body(kRoots));
        // These paths answer with a well-formed empty list, so a click on a leaf succeeds without
        // content; a path not named in this method gets the 404 below.
        for (const char* path : {"stuffs-child", "GetCompanyInformation", "stuffs-materials",
                                 "book-list", "Colorcard-List", "Trends-List"})
            recorder->SetResponse(std::string("/api/service/") + path,
                                  ScriptedResponse::Body(kNone));
        recorder->SetDefaultResponse(ScriptedResponse::Status(404, "Not Found", "{}"));
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress(recorder->BaseUrl()));
        BootDesktop();
    }
    // Requests received from `from` on, other than the token's.
    std::vector<test_support::RecordedRequest> Since(std::size_t from) {
        // The index counts into the recorder's whole list, token requests included. Callers
        // therefore take it from RequestCount() before they act, not from the size of an earlier
        // result. Leaving the token out keeps a check such as "one request" true whether or not a
        // token was fetched in between.
        std::vector<test_support::RecordedRequest> got;
        const auto all = recorder->Requests();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].path != "/api/service/token") got.push_back(all[i]);
        return got;
    }
    // Clicks an item whose data is `data` (the settings row stands in for any item).
    void ClickAs(const std::string& data) {
        // Only the data is swapped. The row is still found as "1003" and keeps its icon text, and
        // the data stays in place until the next test step overwrites it.
        Script("1003")->mData = data;
        Click("1003");
    }
    // Back to the start: the tree unfolded, no page and no result window on show.
    void Reset() {
        // The windows are hidden directly, not by going back, so the back stack has to be cleared
        // by hand. Otherwise a page opened by an earlier case could still be found there and
        // satisfy the check of a later one.
        Unfold();
        for (const char* path :
             {"Browse", "SampleBrowse", "Pages/ColorPage", "Pages/ThreeDPage", "Pages/SetPage",
              "Pages/SearchPage", "Pages/CompanyPage", "Pages/CollectionPage"})
            root->Find(path)->SetActive(false);
        shell::BackStack::Clear();
    }
};

TEST_F(TreeDispatchTest, EveryKindOfItemAsksForItsContentAndShowsItsWindow) {
    struct Case {
        const char* data;
        const char* path;   // the request, empty for none
        const char* wire;   // how the request starts (form body or query)
        const char* shown;  // the window or page on show, empty for none
        bool treeStays;     // the click ends short of the dispatch
        JsonData::MathType section;
    };
    using M = JsonData::MathType;
    // The ids after the root pick the request. Under 12_17 the three class ids are sent, and a
    // fourth (60) leaves them as they are. Under 12_28 the deciding id becomes ParentID: 34 in
    // 12_28_34, 30 in 12_28_29_30; 12_28_29 asks for nothing yet already sets the section to
    // LingYu. Under 46 the second id is the type and the third the second type, so 46_47_49 sends
    // 47 and 49, while 46_47 sends 47 and 0.
    const Case cases[] = {
        {"1_2_3", "/api/service/stuffs-materials", "OneclassId=1&TwoclassId=2&ThreeclassId=3&",
         "Browse", false, M::HuaWen},
        {"1_2", "", "", "", true, M::Color},
        {"12_17_18", "/api/service/stuffs-materials",
         "OneclassId=12&TwoclassId=17&ThreeclassId=18&", "SampleBrowse", false, M::YangPin},
        {"12_17_18_60", "/api/service/stuffs-materials",
         "OneclassId=12&TwoclassId=17&ThreeclassId=18&", "SampleBrowse", false, M::YangPin},
        {"12_28_34", "/api/service/book-list", "ParentID=34", "SampleBrowse", false, M::LingYu},
        {"12_28_29_30", "/api/service/book-list", "ParentID=30", "SampleBrowse", false, M::LingYu},
        {"12_28_29", "", "", "", true, M::LingYu},
        {"12_17", "", "", "", true, M::Color},
        {"46_47", "/api/service/Colorcard-List", "ColourAtlaTypeID=47&ColourAtlaTwoType=0&",
         "Pages/ColorPage", false, M::Color},
        {"46_47_49", "/api/service/Colorcard-List", "ColourAtlaTypeID=47&ColourAtlaTwoType=49&",
         "Pages/ColorPage", false, M::Color},
        {"46_48_52", "/api/service/Colorcard-List", "ColourAtlaTypeID=48&ColourAtlaTwoType=52&",
         "Pages/ColorPage", false, M::Color},
        {"46_48", "", "", "", true, M::Color},
        {"46_55", "", "", "Pages/ColorPage", false, M::Color},
        {"46_60", "", "", "", false, M::Color},
        {"46", "", "", "", true, M::Color},
        {"56_9", "", "", "Pages/CompanyPage", false, M::Color},
        {"56", "", "", "", true, M::Color},
        {"57_1000", "", "", "Pages/CollectionPage", false, M::Color},
        {"58", "", "", "Pages/SearchPage", false, M::Color},
        {"59", "", "", "Pages/ThreeDPage", false, M::Color},
        {"1003", "", "", "Pages/SetPage", false, M::Color},
        {"777", "", "", "", false, M::Color},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Reset();
        // A known starting section: HuaWen, YangPin or LingYu afterwards must come from this
        // click, and Color means that no other section was chosen.
        JsonData::mathType = M::Color;
        const std::size_t before = recorder->RequestCount();
        ClickAs(c.data);
        const auto sent = Since(before);
        // An empty string starts with the terminating zero, so this is false for the rows that
        // expect no request. The size is asserted, not just expected, because sent[0] is read
        // right after.
        if (*c.path) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].path, c.path);
            // A GET carries its parameters in the query and the other requests here in the body,
            // so one expected text serves both.
            const std::string& wire = sent[0].method == "GET" ? sent[0].query : sent[0].body;
            // Searching backwards from position 0 can match only at the start, so this is a
            // "starts with" test. The parameters that follow are left open.
            EXPECT_EQ(wire.rfind(c.wire, 0), 0u) << wire;
        } else {
            EXPECT_TRUE(sent.empty()) << sent[0].target;
        }
        if (*c.shown) {
            EXPECT_TRUE(Shown(c.shown));
            // "Browse" and "SampleBrowse" are the two result windows and must stay off the back
            // stack; the names under "Pages/" must be on it.
            const bool window = std::string(c.shown).find("Browse") != std::string::npos;
            EXPECT_EQ(shell::BackStack::Contains(root->Find(c.shown)), !window)
                << "a page is a level of the back stack";
        }
        // With an empty c.shown no name is skipped, so all eight must be hidden.
        for (const char* page :
             {"Pages/ColorPage", "Pages/ThreeDPage", "Pages/SetPage", "Pages/SearchPage",
              "Pages/CompanyPage", "Pages/CollectionPage", "Browse", "SampleBrowse"})
            if (std::string(page) != c.shown) {
                EXPECT_FALSE(Shown(page)) << page;
            }
        // The tree can close with nothing on show: 46_60 and 777 pass through the dispatch without
        // opening a window, whereas 46_48 stops short of it and leaves the tree open.
        EXPECT_EQ(Shown("Tree/CategoryTree"), c.treeStays);
        EXPECT_EQ(JsonData::mathType, c.section);
    }
}

TEST_F(TreeDispatchTest, TheShownWindowTakesTheItemsIconTextAndCompanyItemsNameTheirPage) {
    Script("1003")->mData = "46_47";
    // The text is set by hand to something the settings row would not carry, so a title that reads
    // the same must have been taken from the clicked item's icon.
    Row("1003")->Find("Icon/1003")->GetComponent<host::Text>()->text = "标准色卡";
    const std::string patternTitle = Text("Browse/BG/Name");
    Click("1003");
    EXPECT_EQ(Text("Pages/ColorPage/Title"), "标准色卡");
    EXPECT_EQ(Text("Browse/BG/Name"), patternTitle) << "the pattern window shows no colour cards";
    Unfold();
    Script("1003")->mData = "12_17_18";
    Click("1003");
    EXPECT_EQ(Text("SampleBrowse/BG/Name"), "标准色卡");
    Unfold();
    Script("1003")->mData = "1_2_3";
    Click("1003");
    EXPECT_EQ(Text("Browse/BG/Name"), "标准色卡");

    struct Page {
        const char* data;
        const char* name;
    };
    // Emptied so that the first name below has to be written by the click.
    Script("1003")->name = "";
    // The order matters, because the name is not reset between cases: 56_4 is the unknown node and
    // comes right after 56_11, whose name it must still show.
    for (const Page& p :
         {Page{"56_2", "公司视频"}, Page{"56_7", "产品视频"}, Page{"56_9", "公司简介"},
          Page{"56_10", "企业文化"}, Page{"56_11", "资质荣誉"}, Page{"56_4", "资质荣誉"}}) {
        SCOPED_TRACE(p.data);
        Reset();
        ClickAs(p.data);
        EXPECT_EQ(Script("1003")->name, p.name) << "an unknown node keeps the page before";
        EXPECT_TRUE(Shown("Pages/CompanyPage"));
        EXPECT_EQ(Text("Pages/CompanyPage/Title"), "标准色卡");
    }
}

TEST_F(TreeDispatchTest, ContrastSetKeepsToOneKindOfMaterial) {
    struct Step {
        const char* data;
        bool emptied;
        bool isHuaWen, isYangPing;
    };
    // Both flags start set. A sample category empties the set while isYangPing is set (every
    // time); a pattern category empties it only while isHuaWen is set and swaps the flags.
    const Step steps[] = {
        {"12_17_18", true, true, true}, {"1_2_3", true, false, true},
        {"1_2_4", false, false, true},  {"12_17_19", true, true, true},
        {"12_28_34", true, true, true}, {"1_2_3", true, false, true},
    };
    // The flags carry over from step to step, so the order is part of the test. The first 1_2_3
    // empties the set and clears isHuaWen, so 1_2_4 leaves the set alone. 12_17_19 then empties it
    // and sets isHuaWen again, which is why the last 1_2_3 empties it once more. 12_28_34 counts
    // as a sample category too.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.data);
        Reset();
        // Refilled for each step, so an empty set and a step count of 0 are the work of this
        // click.
        JsonData::contrastTexture.emplace("http://x/a.png", JsonData::ContrastData{});
        JsonData::stepCount = 1;
        ClickAs(s.data);
        EXPECT_EQ(JsonData::contrastTexture.empty(), s.emptied);
        EXPECT_EQ(JsonData::stepCount == 0, s.emptied);
        EXPECT_EQ(JsonData::isHuaWen, s.isHuaWen);
        EXPECT_EQ(JsonData::isYangPing, s.isYangPing);
        // A step that keeps the set, such as 1_2_4, would otherwise hand its entry on to the next
        // one.
        JsonData::contrastTexture.clear();
    }
}

TEST_F(TreeDispatchTest, RootsOfUnknownBadOrRepeatedIdsGetNoItem) {
    // The answer named -5, 999 and a second 12; only the known ids made items, once each.
    EXPECT_EQ(Roots(), (std::vector<std::string>{"1", "12", "46", "56", "57", "58", "1003", "59"}));
    EXPECT_EQ(Text("Tree/CategoryTree/Rows/12/Label"), "数字样品") << "the first name stays";
    // Called directly with an id that already has a row and with 0, which is no id; neither may
    // add a row.
    manager->UpdateData(58, "搜索");
    manager->UpdateData(0, "零");
    EXPECT_EQ(Roots().size(), 8u) << "no second settings item either";
    EXPECT_TRUE(Logged("category tree: root 12 came again and is kept once"));
}

TEST_F(TreeDispatchTest, ChildrenWithBadOrRepeatedIdsAreLeftOut) {
    auto answer = std::make_shared<JsonData::Stuffs>();
    // Four children with the ids 17, 0, 17 and -3. Just the first may become an item, and the
    // repeat must not replace its label.
    answer->data = std::vector<JsonData::data>(4);
    (*answer->data)[0].CategoryId = 17;
    (*answer->data)[0].CategoryName = "外观效果";
    (*answer->data)[1].CategoryId = 0;
    (*answer->data)[2].CategoryId = 17;
    (*answer->data)[2].CategoryName = "重复";
    (*answer->data)[3].CategoryId = -3;
    // Taken before the analysis, because adding an item makes the tree ask for that item's own
    // children.
    const std::size_t before = recorder->RequestCount();
    manager->JsonAnalysis(answer, Item("12")->id);
    EXPECT_EQ(Children("12"), (std::vector<std::string>{"12_17"}));
    EXPECT_EQ(Text("Tree/CategoryTree/Rows/12_17/Label"), "外观效果");
    ASSERT_TRUE(Settle());
    const auto sent = Since(before);
    ASSERT_EQ(sent.size(), 1u) << "17's children are asked for once";
    EXPECT_EQ(sent[0].query.rfind("id=17&", 0), 0u) << sent[0].query;
    // An answer for an item that is gone, or for none, changes nothing.
    manager->JsonAnalysis(answer, 123456);
    manager->JsonAnalysis(answer, NetWork::Item{});
    manager->JsonAnalysis(nullptr, Item("12")->id);
    EXPECT_EQ(Children("12").size(), 1u);
}

TEST_F(TreeDispatchTest, AnItemWhosePathDoesNotSplitIntoIdsDoesNothing) {
    // One broken rule each: no id at all, an empty part, letters, a negative part, five ids where
    // four is the longest path the dispatch test uses, and a number beyond the range of a 32-bit
    // int.
    for (const char* data : {"", "12__3", "abc", "12_-3_4", "1_2_3_4_5", "99999999999"}) {
        SCOPED_TRACE(data);
        Reset();
        const std::size_t before = recorder->RequestCount();
        // The click number must stay the same as well, so an item without a path does not even
        // count as a click.
        const std::uint64_t clicks = ItemScript1::LastClick();
        ClickAs(data);
        EXPECT_TRUE(Since(before).empty());
        EXPECT_EQ(ItemScript1::LastClick(), clicks);
        EXPECT_TRUE(Shown("Tree/CategoryTree"));
    }
    EXPECT_TRUE(Logged("category tree: the item \"abc\" has no id path"));
}

TEST_F(TreeDispatchTest, ALateAnswerDoesNotFillTheWindowOfALaterClick) {
    // The first colour list answers late; the user has clicked another list meanwhile.
    recorder->QueueResponse(ScriptedResponse::Body(CardList("OLD")).Delay(800));
    // Queued answers go out in the order the requests arrive: the first list gets OLD after 800 ms
    // and the second gets NEW at once, so OLD comes in last.
    recorder->QueueResponse(ScriptedResponse::Body(CardList("NEW")));
    const std::size_t before = recorder->RequestCount();
    Script("1003")->mData = "46_47_49";
    // The button is pressed directly and the loop below runs just until the request has reached
    // the server. That ties OLD to this request and leaves its answer under way when the next
    // click comes.
    root->Find("Tree/CategoryTree/Rows/1003")->GetComponent<host::Button>()->Press();
    ASSERT_TRUE(Pump([&] { return Since(before).size() == 1; }));
    Unfold();
    ClickAs("46_47_50");
    // The check needs the late answer to have come in; before that the grid would show NEW whether
    // or not OLD is dropped.
    ASSERT_TRUE(Settle());
    std::vector<std::string> numbers;
    for (host::ViewObject* tile : MenuTest::Tiles("Pages/ColorPage/Cards/Grid"))
        numbers.push_back(MenuTest::Label(tile, "Num"));
    EXPECT_EQ(numbers, (std::vector<std::string>{"NEW-1", "NEW-2"}));

    // A pattern list that answers after a colour-card click leaves the session's list alone.
    recorder->QueueResponse(
        ScriptedResponse::Body(
            R"({"data":[{"MaterialId":"1","ImgUrl":"/pic/p1.png","PatternNumber":"P1"}]})")
            .Delay(800));
    Unfold();
    // A new starting point, as the colour requests above are already in the recorder's list.
    const std::size_t patternsAsked = recorder->RequestCount();
    Script("1003")->mData = "1_2_3";
    root->Find("Tree/CategoryTree/Rows/1003")->GetComponent<host::Button>()->Press();
    ASSERT_TRUE(Pump([&] { return Since(patternsAsked).size() == 1; }));
    Unfold();
    // Nothing is queued for this request, so it gets the empty list from SetUp while the pattern
    // answer is still delayed.
    ClickAs("46_47_49");
    ASSERT_TRUE(Settle());
    // Still null, so the pattern answer was dropped before it reached the shared list, not merely
    // kept off the screen.
    EXPECT_EQ(JsonData::jsonDataProoging, nullptr);
    EXPECT_TRUE(Shown("Pages/ColorPage"));
}

TEST_F(TreeDispatchTest, OpeningAnItemKeepsThePendingAnswerOfTheLastLeaf) {
    recorder->QueueResponse(ScriptedResponse::Body(CardList("KEPT")).Delay(500));
    ClickAs("46_47_49");
    // Opening a root while the answer is under way is not a new choice of content.
    Unfold();
    // A bare root such as "12" only unfolds, so unlike the second leaf in the test above it must
    // not make the pending answer stale.
    Script("1003")->mData = "12";
    Click("1003");
    // Two tiles are the two KEPT cards; the list scripted in SetUp would give none.
    ASSERT_TRUE(Pump([&] { return MenuTest::Tiles("Pages/ColorPage/Cards/Grid").size() == 2; }));
}

TEST_F(TreeDispatchTest, InEnglishTheItemsAreNamedInEnglishWhereTheyCan) {
    // The labels are made along with the rows, so the old rows are removed and the language is
    // switched before the roots are asked for again.
    view->Clear();
    JsonData::isChinese = false;
    net->Create(net->GetStuffs());
    ASSERT_TRUE(Settle());
    const auto label = [&](const std::string& data) { return MenuTest::Label(Row(data), "Label"); };
    EXPECT_EQ(label("1"), "Digital patterns");
    EXPECT_EQ(label("56"), "企业信息") << "no English name: the Chinese one, not an empty row";
    // Neither this item nor 57_1000 is in the server's answer, so their English names come from
    // the client.
    EXPECT_EQ(label("1003"), "Settings");
    EXPECT_EQ(label("57_1000"), "Digital pattern");
    EXPECT_EQ(Script("1")->IconText(), "Digital patterns");
}

TEST_F(TreeDispatchTest, SetStateAsksForAllSamples) {
    // Starts from another section, so YangPin at the end must have been set by SetState itself.
    JsonData::mathType = JsonData::MathType::HuaWen;
    const std::size_t before = recorder->RequestCount();
    Script("12")->SetState();
    ASSERT_TRUE(Settle());
    const auto sent = Since(before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/api/service/stuffs-materials");
    // The second and third class are sent but left empty, so the request names the root 12 alone
    // and is not narrowed to a branch.
    EXPECT_EQ(sent[0].body.rfind("OneclassId=12&TwoclassId=&ThreeclassId=&", 0), 0u)
        << sent[0].body;
    EXPECT_EQ(JsonData::mathType, JsonData::MathType::YangPin);
}

TEST_F(TreeDispatchTest, AnEmptyColourListSaysSo) {
    // SetUp answers the colour list with an empty array, so this is a request that succeeds
    // without cards, not a failed one. The page still opens and shows its notice in place of
    // tiles.
    ClickAs("46_47_49");
    EXPECT_TRUE(Shown("Pages/ColorPage/Empty"));
    EXPECT_EQ(Text("Pages/ColorPage/Empty/Text"), "这个分类暂时没有色卡");
    EXPECT_TRUE(MenuTest::Tiles("Pages/ColorPage/Cards/Grid").empty());
}

}  // namespace
}  // namespace menu_test
