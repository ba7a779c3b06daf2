// The sample and pattern browsers opened from cacheData keys that a real leaf answer of
// catalog-demo filled: their pictures in index order, paging, the description rows in both
// languages, the price rows by the user's rights, late pictures of an earlier opening, the
// toggles and closing by the back control and by Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "PriceRightsCases.h"
#include "browse/DetailBrowser.h"
#include "browse/PictureAddress.h"
#include "host/EventTrigger.h"
#include "host/Input.h"
#include "shell/BackStack.h"

namespace {

// Builds the scenes and drives the two detail browsers through them. Browser and Rows write each
// window as JSON, which the fixture loads beside the menu scene. A test first boots the demo, then
// has Leaf fetch one leaf's materials into JsonData::cacheData and opens one of them by its key.
// Pictures arrive over later frames, so tests pump until the view's picture list or texture is
// filled before they read the scene by path. The language, price rights, cached materials and
// toggle hooks are static state that the tests and the browsers share.
std::string Rows(const std::string& win, const std::vector<std::string>& names, std::string* refs) {
    std::string json;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The comma operator keeps both appends under the one `if`, so the JSON and the path list
        // get their separators together and stay the same length.
        if (i) json += ",", *refs += ",";
        // Each label becomes the only child of a holder named by its position, so a label with "/"
        // in it never has to be part of a path. For win "SampleWin" and i = 0 the holder is
        // "SampleWin/R0", and that path goes into refs for the component's "Datas".
        json +=
            R"({"name": "R)" + std::to_string(i) + R"(", "children": [{"name": ")" + names[i] +
            R"(", "children": [{"name": "Data", "components": [{"type": "Text"}]}, {"name": "Label", "components": [{"type": "Text"}]}]}]})";
        *refs += "\"" + win + "/R" + std::to_string(i) + "\"";
    }
    return json;
}

// One browser: its component on an always-shown holder, its window `win` hidden until opened.
std::string Browser(const std::string& type, const std::string& win,
                    const std::vector<std::string>& rows) {
    // Rows has to run before the big JSON string is put together, because it fills refs as a side
    // effect and "Datas" is written from refs ahead of the rows themselves.
    std::string refs;
    const std::string rowJson = Rows(win, rows, &refs);
    // The child "Text" gives each button a label at "<button>/Text", which is where the toggle
    // texts are read back.
    const auto button = [](const std::string& name) {
        return R"({"name": ")" + name +
               R"(", "rect": {"size": [80, 80]}, "components": [{"type": "Image"}, {"type": "Button"}],
                   "children": [{"name": "Text", "components": [{"type": "Text"}]}]})";
    };
    // Two sibling objects come out, parted by a comma: the holder with the component, whose fields
    // are paths into the window, and the window itself. "Full" is not marked inactive here, yet
    // the full view test expects it hidden once a sample is open, so hiding it is left to the
    // component.
    return R"({"name": ")" + type + R"(Host", "components": [{"type": ")" + type + R"(",
        "bigMap": ")" +
           win + R"(/Big", "imageStep": ")" + win + R"(/Step",
        "left": ")" +
           win + R"(/Left", "right": ")" + win + R"(/Right",
        "lookBigMapBtn": ")" +
           win + R"(/Look", "bigMapBg": ")" + win + R"(/Full",
        "BigRawImage": ")" +
           win + R"(/Full/Img", "quitBtn": ")" + win + R"(/Full/Quit",
        "biaoCi": ")" +
           win + R"(/Overlay", "biaoCiBtn": ")" + win + R"(/OverlayBtn",
        "maximumBtn": ")" +
           win + R"(/Max", "collectionBtn": ")" + win + R"(/Collect",
        "contrastBtn": ")" +
           win + R"(/Contrast", "backMainWin": ")" + win + R"(/Back",
        "Win": ")" +
           win + R"(", "Datas": [)" + refs + R"(]}]},
      {"name": ")" +
           win + R"(", "active": false, "rect": {"stretch": true}, "children": [
        {"name": "Big", "rect": {"anchor": [0.5, 0.5], "sizeDelta": [600, 600]},
         "components": [{"type": "RawImage"}]},
        {"name": "Step", "components": [{"type": "Text"}]},
        {"name": "Overlay", "active": false},
        {"name": "Full", "rect": {"stretch": true}, "children": [
          {"name": "Img", "components": [{"type": "RawImage"}]}, )" +
           button("Quit") + R"(]},
        )" +
           button("Left") + "," + button("Right") + "," + button("Look") + "," +
           button("OverlayBtn") + "," + button("Max") + "," + button("Collect") + "," +
           button("Contrast") + "," + button("Back") + "," + rowJson + "]}";
}

// The names must match the row names of the descriptions exactly, since the rows are found by them
// in both languages. The position only decides the holder: the first name sits in R0, the last of
// the eight in R7.
const std::vector<std::string> kSampleRows = {"样品名称", "样品编号",       "样品本名称",
                                              "产品规格", "功能描述",       "指导价",
                                              "价格区间", "指导价/价格区间"};
const std::vector<std::string> kPatternRows = {"花纹编号", "花纹类别", "指导价", "价格区间",
                                               "指导价/价格区间"};

// Adds the detail scene to the menu fixture and gives the tests short ways to open a material,
// press a button and read a text or row by path.
class DetailBrowserTest : public menu_test::MenuTest {
  protected:
    // Loads the menu scene first and the detail scene second, but returns only the menu root,
    // because that is what the base fixture asks for; the detail root is kept in `detail`. If
    // either load fails the result is nullptr, and `error` was handed to both loads for the
    // reason.
    host::ViewObject* LoadMenus(std::string* error) override {
        host::ViewObject* menus = harness->LoadJson(menu_test::SceneJson(), nullptr, error);
        if (!menus) return nullptr;
        detail =
            harness->LoadJson(R"({"name": "Detail", "rect": {"stretch": true},
            "components": [{"type": "Canvas"}, {"type": "ConfigManager"}], "children": [)" +
                                  Browser("ImageManagerYangPin", "SampleWin", kSampleRows) + "," +
                                  Browser("ImageManager", "PatternWin", kPatternRows) + "]}",
                              nullptr, error);
        if (!detail) return nullptr;
        harness->RunFrames(1);
        return menus;
    }
    // The hooks are static and can hold lambdas that capture a test's locals by reference, so they
    // must be unset before the next test runs. The language and the back stack outlive a test in
    // the same way. All of this happens before the base class takes its own scene down.
    void TearDown() override {
        ImageManagerYangPin::collectToggle = nullptr;
        ImageManagerYangPin::contrastToggle = nullptr;
        JsonData::isChinese = true;
        shell::BackStack::Clear();
        MenuTest::TearDown();
    }

    // The materials of a leaf, entered in cacheData under their list picture's address as the
    // result fill does; gives the addresses in answer order.
    std::vector<std::string> Leaf(int one, int two, int three) {
        // The answer may be missing, or present without data; both end in an empty key list, which
        // callers check with ASSERT before they use keys[0].
        const auto answer = Ask<JsonData::ThreeData>(
            [&](auto cb) { return net->PostMaterialModel(cb, one, two, three, 0, "", 0); });
        std::vector<std::string> keys;
        if (!answer || !answer->data) return keys;
        for (const auto& m : *answer->data) {
            if (!browse::UsablePicturePath(m.ImgUrl)) continue;
            // The address made here is both the cache key and the argument DownBigMap takes, so
            // the two must come from the same function. If two materials share a picture, the
            // later one replaces the earlier in the cache and the key stands twice in the list.
            const std::string key = browse::PictureAddress(*m.ImgUrl);
            // The cache gets its own copy, so a hook that flips isCollect changes the cached
            // material and not the answer.
            JsonData::cacheData[key] = std::make_shared<JsonData::MaterialModel>(m);
            keys.push_back(key);
        }
        return keys;
    }

    ImageManagerYangPin* Samples() { return ImageManagerYangPin::GetInstance(); }
    ImageManager* Patterns() { return ImageManager::GetInstance(); }
    // Paths start below the detail root, so they begin with the window's name, as in
    // "SampleWin/Step".
    host::ViewObject* D(const std::string& path) { return detail->Find(path); }
    std::string TextAt(const std::string& path) {
        host::ViewObject* o = D(path);
        auto* text = o ? o->GetComponent<host::Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    // The row labelled `row` (a label may hold "/", so it is looked up below its holder).
    host::ViewObject* RowObject(const std::string& win, const std::string& row) {
        // Sixteen is only an upper bound on the holders: the sample window has R0 to R7 and the
        // pattern window R0 to R4, and numbers without a holder are skipped.
        for (std::size_t i = 0; i < 16; ++i)
            if (host::ViewObject* holder = D(win + "/R" + std::to_string(i)))
                if (host::ViewObject* o = holder->FindChild(row)) return o;
        return nullptr;
    }
    // Reads the text whether or not the row is shown, so the value of a row hidden by the price
    // rights can still be checked.
    std::string RowValue(const std::string& win, const std::string& row) {
        host::ViewObject* o = RowObject(win, row);
        auto* text =
            o && o->FindChild("Data") ? o->FindChild("Data")->GetComponent<host::Text>() : nullptr;
        return text ? text->text : "<no row>";
    }
    // Asks for activeInHierarchy, so a row counts as shown only while its window is open too.
    bool RowShown(const std::string& win, const std::string& row) {
        host::ViewObject* o = RowObject(win, row);
        return o && o->activeInHierarchy();
    }
    // The ASSERT leaves only this helper when the path is wrong; the calling test is marked as
    // failed but runs on.
    void Press(const std::string& path) {
        host::ViewObject* o = D(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<host::Button>()->Press();
    }
    // Opens the first material of `keys` whose picture list has at least `pictures` parts.
    std::string OpenSample(const std::vector<std::string>& keys, std::size_t pictures) {
        // Counts the parts named in the material's Imglist, not pictures already loaded. With keys
        // whose lists hold 1 and 3 parts and `pictures` = 2, the second one is opened. When none
        // is long enough the test fails and the returned key is empty.
        for (const auto& key : keys)
            if (browse::detail::SplitPictureList(JsonData::cacheData.at(key)->Imglist).size() >=
                pictures) {
                Samples()->DownBigMap(key);
                return key;
            }
        ADD_FAILURE() << "no sample with " << pictures << " pictures";
        return {};
    }

    // Root of the scene that holds both windows, null until LoadMenus has run.
    host::ViewObject* detail = nullptr;
};

TEST_F(DetailBrowserTest, ASampleShowsItsPicturesInIndexOrderAndPagesThroughThem) {
    BootDemo();
    ASSERT_NE(Samples(), nullptr);
    const auto keys = Leaf(12, 17, 22);
    ASSERT_FALSE(keys.empty());
    // Two pictures are the least with which paging can move at all.
    const std::string key = OpenSample(keys, 2);
    const auto& material = JsonData::cacheData.at(key);
    const auto parts = browse::detail::SplitPictureList(material->Imglist);
    EXPECT_TRUE(D("SampleWin")->activeSelf());
    // The list is put in index order only once every expected picture is there, so the order is
    // not looked at before the count is full.
    ASSERT_TRUE(Pump([&] { return Samples()->pictures().size() == parts.size(); }));
    harness->RunFrames(1);

    // Sorted by index, every address in its index-0 form when it has no "_".
    std::vector<std::string> addresses;
    for (const auto& p : Samples()->pictures().pictures()) addresses.push_back(p.address);
    // The indexes must run from 0 without gaps. A list "p/a.jpg, p/a_1.jpg" ends as a_0 and a_1,
    // so position and index agree.
    for (std::size_t i = 0; i < addresses.size(); ++i)
        EXPECT_EQ(browse::detail::PictureIndex(addresses[i]), static_cast<std::int32_t>(i))
            << addresses[i];
    const std::string total = std::to_string(parts.size());
    EXPECT_EQ(TextAt("SampleWin/Step"), "1/" + total);
    auto* big = Samples()->bigMap.Get();
    EXPECT_EQ(big->texture, Samples()->pictures().pictures()[0].picture);
    ASSERT_NE(big->texture, nullptr);

    Press("SampleWin/Left");  // at the first picture: nothing
    EXPECT_EQ(TextAt("SampleWin/Step"), "1/" + total);
    // One press fewer than there are pictures reaches the last one: with three, two presses go
    // from 1/3 to 3/3.
    for (std::size_t i = 1; i < parts.size(); ++i) Press("SampleWin/Right");
    EXPECT_EQ(TextAt("SampleWin/Step"), total + "/" + total);
    // The big picture's object is renamed to the address of the picture it shows, so the name has
    // to move along with the texture.
    EXPECT_EQ(Samples()->bigMap->viewObject()->name(), addresses.back());
    EXPECT_EQ(big->texture, Samples()->pictures().pictures().back().picture);
    Press("SampleWin/Right");  // at the last: nothing
    EXPECT_EQ(TextAt("SampleWin/Step"), total + "/" + total);
    Press("SampleWin/Left");
    // One step back from the end. Had the extra press on Right been counted somewhere, this press
    // would still show the last picture.
    EXPECT_EQ(TextAt("SampleWin/Step"), std::to_string(parts.size() - 1) + "/" + total);

    // The rows show the sample in Chinese.
    EXPECT_EQ(RowValue("SampleWin", "样品名称"), material->SampleName.value_or(""));
    EXPECT_EQ(RowValue("SampleWin", "样品编号"), material->SampleNumber.value_or(""));
}

TEST_F(DetailBrowserTest, DescriptionRowsFollowTheLanguage) {
    BootDemo();
    const auto keys = Leaf(12, 17, 22);
    ASSERT_FALSE(keys.empty());
    for (const bool chinese : {true, false}) {
        SCOPED_TRACE(chinese);
        // Set before the opening, because the rows and button texts are expected in the language
        // that holds when the material is opened. The second round opens the same sample again and
        // must rewrite the texts of the first.
        JsonData::isChinese = chinese;
        const std::string key = OpenSample(keys, 1);
        const auto& m = *JsonData::cacheData.at(key);
        ASSERT_TRUE(Pump([&] { return !Samples()->pictures().empty(); }));
        // value_or("") makes a missing translation an empty row; the other language is not used in
        // its place.
        EXPECT_EQ(RowValue("SampleWin", "样品名称"),
                  (chinese ? m.SampleName : m.SampleName_English).value_or(""));
        EXPECT_EQ(RowValue("SampleWin", "功能描述"),
                  (chinese ? m.FunctionDescription : m.FunctionDescription_English).value_or(""));
        // Only the Label text changes with the language. The row object keeps its Chinese name, so
        // the lookup works in both rounds.
        host::ViewObject* label = RowObject("SampleWin", "样品编号")->FindChild("Label");
        EXPECT_EQ(label->GetComponent<host::Text>()->text, chinese ? "样品编号" : "Number");
        EXPECT_EQ(TextAt("SampleWin/Collect/Text"), chinese ? "加入收藏" : "Add collection");
        EXPECT_EQ(TextAt("SampleWin/Contrast/Text"), chinese ? "加入对比" : "Add contrast");
    }
}

TEST_F(DetailBrowserTest, PriceRowsShowByTheUsersRights) {
    BootDemo();
    const auto keys = Leaf(12, 17, 22);
    ASSERT_FALSE(keys.empty());
    // The same table drives the PriceRowsFor test in DetailPicturesTest.cpp, so the rule and what
    // the window shows are held to one set of expectations.
    for (const price_rights::Case& c : price_rights::kCases) {
        SCOPED_TRACE(std::to_string(c.guide) + std::to_string(c.range));
        // The rights are static and are read for an opening, so each case sets them first and then
        // opens the sample again.
        JsonData::Viewguideprice = c.guide;
        JsonData::Viewpricerange = c.range;
        const std::string key = OpenSample(keys, 1);
        ASSERT_TRUE(Pump([&] { return !Samples()->pictures().empty(); }));
        EXPECT_EQ(RowShown("SampleWin", "指导价"), c.showGuide);
        EXPECT_EQ(RowShown("SampleWin", "价格区间"), c.showRange);
        EXPECT_EQ(RowShown("SampleWin", "指导价/价格区间"), c.showBoth);
        const auto& m = *JsonData::cacheData.at(key);
        // The joined value is filled in whatever the rights are, even for a hidden row. Prices
        // "12" and "10-14" give "12/10-14", and two missing prices give just "/".
        EXPECT_EQ(RowValue("SampleWin", "指导价/价格区间"),
                  m.Guideprice.value_or("") + "/" + m.Pricerange.value_or(""));
    }
}

TEST_F(DetailBrowserTest, APictureOfTheSampleOpenedBeforeNeverShowsInTheNextOne) {
    BootDemo();
    const auto keys = Leaf(12, 17, 22);
    ASSERT_GE(keys.size(), 2u);
    // The first sample's pictures are asked for, then the second sample opens at once.
    Samples()->DownBigMap(keys[0]);
    // No frame runs between the two openings, so the first sample's pictures are still on their
    // way when the second takes over.
    Samples()->DownBigMap(keys[1]);
    const auto& second = *JsonData::cacheData.at(keys[1]);
    const auto parts = browse::detail::SplitPictureList(second.Imglist);
    // Waiting only for the right number of pictures could end before a late one of the first
    // sample turns up, so the test lets everything settle and then counts.
    ASSERT_TRUE(Settle());
    harness->RunFrames(1);
    ASSERT_EQ(Samples()->pictures().size(), parts.size());
    // Cuts the extension off the first part: "p/a.jpg" gives "p/a", which is contained in both
    // "p/a_0.jpg" and "p/a_1.jpg". This needs a first part without an index, since "p/a_1" would
    // not be found in "p/a_2.jpg".
    const std::string stem = parts[0].substr(0, parts[0].find(".jpg"));
    for (const auto& p : Samples()->pictures().pictures()) {
        // Each picture carries the material it was loaded for, so a stray one would show here even
        // if its address looked right.
        EXPECT_EQ(p.material->SampleNumber, second.SampleNumber) << p.address;
        EXPECT_NE(p.address.find(stem), std::string::npos) << p.address;
    }
    EXPECT_EQ(RowValue("SampleWin", "样品编号"), second.SampleNumber.value_or(""));
    // Pictures the window asks for after it closed are dropped as well.
    Samples()->DownBigMap(keys[0]);
    // Closes before any frame has run, so whatever was asked for arrives at a closed window and
    // the list must stay empty.
    Samples()->Close();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Samples()->pictures().empty());
}

TEST_F(DetailBrowserTest, APatternOpensFromItsKeyAndAnUnknownKeyOpensNothing) {
    BootDemo();
    const auto keys = Leaf(1, 2, 3);
    ASSERT_FALSE(keys.empty());
    Patterns()->DownBigMap(keys[0]);
    const auto& m = *JsonData::cacheData.at(keys[0]);
    // One picture is enough for the checks below, as the counter shows the number of pictures
    // accepted so far.
    ASSERT_TRUE(Pump([&] { return !Patterns()->pictures().empty(); }));
    EXPECT_EQ(RowValue("PatternWin", "花纹编号"), m.PatternNumber.value_or(""));
    EXPECT_EQ(TextAt("PatternWin/Step"), "1/1");
    EXPECT_NE(Patterns()->bigMap.Get()->texture, nullptr);

    // Has the form of a real key but was never put in cacheData. The open pattern's pictures,
    // counter and texture go, while the description rows keep their last values.
    Patterns()->DownBigMap(JsonData::IP + "/Image/pattern/list/none.jpg");
    EXPECT_TRUE(Patterns()->pictures().empty());
    EXPECT_EQ(TextAt("PatternWin/Step"), "");
    EXPECT_EQ(Patterns()->bigMap.Get()->texture, nullptr);
    EXPECT_EQ(RowValue("PatternWin", "花纹编号"), m.PatternNumber.value_or(""));  // unchanged
}

TEST_F(DetailBrowserTest, FullViewEnlargeOverlayAndClosing) {
    BootDemo();
    const auto keys = Leaf(12, 17, 22);
    ASSERT_FALSE(keys.empty());
    OpenSample(keys, 1);
    Press("SampleWin/Look");  // before the first picture: nothing
    EXPECT_FALSE(D("SampleWin/Full")->activeSelf());
    // The Look button needs a texture to copy, so this waits for the big picture itself and not
    // just for an entry in the list.
    ASSERT_TRUE(Pump([&] { return Samples()->bigMap->texture != nullptr; }));
    Press("SampleWin/Look");
    EXPECT_TRUE(D("SampleWin/Full")->activeSelf());
    EXPECT_EQ(D("SampleWin/Full/Img")->GetComponent<host::RawImage>()->texture,
              Samples()->bigMap.Get()->texture);
    // Escape leaves the full view first, then the browser.
    harness->user().PressKey(host::Key::Escape);
    // One Escape takes off only the topmost layer: the full view is hidden and the window below it
    // stays open.
    EXPECT_FALSE(D("SampleWin/Full")->activeSelf());
    EXPECT_TRUE(D("SampleWin")->activeSelf());

    Press("SampleWin/Max");
    // Max is a toggle on the scale of the big picture's object: 1 to 2.5 on the first press and
    // back to 1 on the second.
    EXPECT_FLOAT_EQ(Samples()->bigMap->viewObject()->localScale().x, 2.5f);
    Press("SampleWin/Max");
    EXPECT_FLOAT_EQ(Samples()->bigMap->viewObject()->localScale().x, 1.0f);
    Press("SampleWin/OverlayBtn");
    EXPECT_TRUE(D("SampleWin/Overlay")->activeSelf());
    Press("SampleWin/OverlayBtn");
    EXPECT_FALSE(D("SampleWin/Overlay")->activeSelf());

    harness->user().PressKey(host::Key::Escape);
    EXPECT_FALSE(D("SampleWin")->activeSelf());
    // Closing has to take the window off the back stack as well as hide it; an entry left behind
    // would use up a later Escape.
    EXPECT_FALSE(shell::BackStack::Contains(D("SampleWin")));

    // Opened again so that the window's own back button is tried as a second way out.
    OpenSample(keys, 1);
    EXPECT_TRUE(D("SampleWin")->activeSelf());
    Press("SampleWin/Back");
    EXPECT_FALSE(D("SampleWin")->activeSelf());
    // Zero depth means that neither the window nor the full view left an entry behind.
    EXPECT_EQ(shell::BackStack::Depth(), 0u);
}

TEST_F(DetailBrowserTest, TheTogglesCallTheirHooksAndShowTheNewState) {
    BootDemo();
    const auto keys = Leaf(12, 17, 22);
    ASSERT_FALSE(keys.empty());
    std::vector<std::string> collected;
    // The hook gets the cache key and flips the flag on the cached material. The button's text is
    // expected to follow that flag after the call, so a hook that changed nothing would leave the
    // text as it was.
    ImageManagerYangPin::collectToggle = [&](const std::string& url) {
        collected.push_back(url);
        JsonData::cacheData.at(url)->isCollect = !JsonData::cacheData.at(url)->isCollect;
    };
    const std::string key = OpenSample(keys, 1);
    Press("SampleWin/Collect");
    // Exactly one call per press, with the key the sample was opened by.
    EXPECT_EQ(collected, std::vector<std::string>{key});
    EXPECT_EQ(TextAt("SampleWin/Collect/Text"), "取消收藏");
    Press("SampleWin/Collect");
    EXPECT_EQ(TextAt("SampleWin/Collect/Text"), "加入收藏");
    // Unset: the contrast button does nothing.
    Press("SampleWin/Contrast");
    EXPECT_EQ(TextAt("SampleWin/Contrast/Text"), "加入对比");
}

TEST_F(DetailBrowserTest, ASwipeOfMoreThanAHundredPixelsPages) {
    BootDemo();
    const auto keys = Leaf(12, 17, 22);
    // Three pictures leave room for a wrong move to show: from 2/3, a short swipe that paged by
    // mistake would end at 3/3 instead of being stopped by the end of the list.
    OpenSample(keys, 3);
    // The total is read through urlName, the key of the material now open, because the result of
    // OpenSample is not kept here.
    const auto total = std::to_string(
        browse::detail::SplitPictureList(JsonData::cacheData.at(Samples()->urlName)->Imglist)
            .size());
    ASSERT_TRUE(Pump([&] { return Samples()->pictures().size() == std::stoul(total); }));
    // Drags in two halves with a frame after each touch event, so that the view sees every stage.
    // For dx = -150 the finger goes from x 700 to 625 to 550.
    const auto swipe = [&](float dx) {
        host::Input::TouchDown(0, {700, 1200});
        harness->RunFrames(1);
        host::Input::TouchMove(0, {700 + dx / 2, 1200});
        harness->RunFrames(1);
        host::Input::TouchMove(0, {700 + dx, 1200});
        harness->RunFrames(1);
        host::Input::TouchUp(0, {700 + dx, 1200});
        harness->RunFrames(1);
    };
    // Moving the finger left goes to the next picture and moving it right goes back, so -150 leads
    // from 1 to 2 and the later +150 from 2 to 1.
    swipe(-150);
    EXPECT_EQ(TextAt("SampleWin/Step"), "2/" + total);
    // 80 pixels stay under the limit of a hundred, so the counter must not change.
    swipe(-80);
    EXPECT_EQ(TextAt("SampleWin/Step"), "2/" + total);
    swipe(150);
    EXPECT_EQ(TextAt("SampleWin/Step"), "1/" + total);
}

TEST_F(DetailBrowserTest, ATapOnAResultTileOpensTheBrowserOfItsKind) {
    BootDemo();
    struct Case {
        const char* section;
        const char* leaf;
        const char* window;
        const char* otherWindow;
    };
    // Each case also names the other window, which must stay closed: a sample tile may not open
    // the pattern browser, nor the reverse.
    const Case cases[] = {{"Samples", "12_17_22", "SampleWin", "PatternWin"},
                          {"Patterns", "1_2_3", "PatternWin", "SampleWin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const std::string panel = std::string(c.section) + "Panel";
        Open(c.section);
        ASSERT_TRUE(Pump([&] { return Tile(panel + "/Grid", c.leaf) != nullptr; }));
        ASSERT_TRUE(Settle());
        Tap(Tile(panel + "/Grid", c.leaf));
        ASSERT_TRUE(Pump([&] { return !Tiles(panel + "/Imgs/Grid").empty(); }));
        host::ViewObject* tile = Tiles(panel + "/Imgs/Grid").front();
        // The result tile's name is the cache key of its material. That link is what lets a tap on
        // the tile find what to open.
        const std::string key = tile->name();
        ASSERT_TRUE(JsonData::cacheData.contains(key));
        harness->RunFrames(1);
        // The fixture's result tiles have no Button: the tap arrives through their trigger.
        auto* trigger = tile->GetComponent<host::EventTrigger>();
        ASSERT_NE(trigger, nullptr);
        host::PointerEventData tap;
        trigger->OnPointerClick(tap);
        EXPECT_TRUE(D(c.window)->activeSelf());
        EXPECT_FALSE(D(c.otherWindow)->activeSelf());
        // The casts give both branches the common base type, which the conditional operator needs.
        // Building a std::string makes the comparison one of contents, not of pointers.
        browse::DetailView* view = c.window == std::string("SampleWin")
                                       ? static_cast<browse::DetailView*>(Samples())
                                       : static_cast<browse::DetailView*>(Patterns());
        EXPECT_EQ(view->urlName, key);
        ASSERT_TRUE(Pump([&] { return !view->pictures().empty(); }));
        // Compares the pointers: the view has to hold the cached material itself, not a copy, or
        // changes to the cached one would not reach it.
        EXPECT_EQ(view->pictures().pictures()[0].material, JsonData::cacheData.at(key));
        // Leaves the browser closed, so that the second case starts without a window over the
        // menu.
        harness->user().PressKey(host::Key::Escape);
        EXPECT_FALSE(D(c.window)->activeSelf());
    }
}

}  // namespace
