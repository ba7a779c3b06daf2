#pragma once
// The desktop browse area in the headless harness: the home window's pattern pool with the
// pattern pager (PageHuaWen), and the sample window with the sample pool and pager
// (YangPinControl, PageYangPin) and the sample-book pool and pager (LinYuControl, PageLinYu),
// each with a pager bar; against catalog-demo on loopback, or a recording server for answers
// the demo never gives. The pictures of the samples reach their pool through the home window,
// as src/app wires it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "account/AccountRegistration.h"
#include "account/MainWindow.h"
#include "browse/LinYuControl.h"
#include "browse/PageHuaWen.h"
#include "browse/PageLinYu.h"
#include "browse/PageYangPin.h"
#include "browse/TilePicture.h"
#include "browse/YangPinControl.h"
#include "host/InputField.h"

namespace menu_test {

// A pager bar `name` at `path` (from the root): Up, Down, Go, Count and the page-number field
// Input.
inline std::string PagerBarJson(const std::string& path, float y) {
    const std::string name = path.substr(path.rfind('/') + 1);
    const auto button = [](const char* n, float x) {
        return std::string(R"({"name": ")") + n +
               R"(", "rect": {"anchor": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
               std::to_string(x) +
               R"(, 0], "sizeDelta": [60, 40]}, "components": [{"type": "Image"}, {"type": "Button"}]})";
    };
    return R"({"name": ")" + name +
           R"(", "rect": {"anchor": [0, 0], "pivot": [0, 0], "anchoredPosition": [0, )" +
           std::to_string(y) + R"(], "sizeDelta": [600, 40]}, "children": [)" + button("Up", 0) +
           "," + button("Down", 400) + "," + button("Go", 320) +
           R"(, {"name": "Count", "rect": {"anchor": [0, 0], "pivot": [0, 0], "anchoredPosition": [80, 0], "sizeDelta": [100, 40]}, "components": [{"type": "Text"}]},
      {"name": "Input", "rect": {"anchor": [0, 0], "pivot": [0, 0], "anchoredPosition": [200, 0], "sizeDelta": [100, 40]},
       "components": [{"type": "Image"}, {"type": "InputField", "textComponent": ")" +
           path + R"(/Input/Text", "contentType": "IntegerNumber"}],
       "children": [{"name": "Text", "rect": {"stretch": true}, "components": [{"type": "Text"}]}]}]})";
}

inline std::string PagerComponentJson(const std::string& type, const std::string& bar) {
    return R"({"type": ")" + type + R"(", "upBtn": ")" + bar + R"(/Up", "downBtn": ")" + bar +
           R"(/Down", "goBtn": ")" + bar + R"(/Go", "pageCount": ")" + bar +
           R"(/Count", "inputPage": ")" + bar + R"(/Input", "showPage": 14, "pages": ")" + bar +
           R"("})";
}

inline std::string TileTemplateJson(const std::string& name) {
    return R"({"name": ")" + name + R"(", "active": false, "rect": {"sizeDelta": [100, 140]},
       "children": [{"name": "Img", "components": [{"type": "RawImage"}]},
                    {"name": "State", "components": [{"type": "Text", "font": "Icons"}]},
                    {"name": "Name", "components": [{"type": "Text"}]}]})";
}

inline std::string DesktopJson() {
    const std::string grid =
        R"("components": [{"type": "GridLayoutGroup", "cellSize": [100, 140], "constraint": "FixedColumnCount", "constraintCount": 7}])";
    return R"({
  "name": "Desktop", "rect": {"stretch": true},
  "components": [{"type": "Canvas"}, {"type": "MainWindow", "uiTemplate": "Templates/Tile"}],
  "children": [
    {"name": "Templates", "active": false, "children": [)" +
           TileTemplateJson("Tile") + "," + TileTemplateJson("SampleTile") + "," +
           TileTemplateJson("BookTile") + R"(]},
    {"name": "Browse", "rect": {"stretch": true},
     "components": [{"type": "ResultWindow", "startHidden": false},
                    )" +
           PagerComponentJson("PageHuaWen", "Browse/Pager") + R"(],
     "children": [{"name": "Content", "rect": {"sizeDelta": [800, 300]}, )" +
           grid + R"(}, )" + PagerBarJson("Browse/Pager", 0) + R"(]},
    {"name": "SampleBrowse", "rect": {"stretch": true},
     "components": [{"type": "ResultWindow"},
                    )" +
           PagerComponentJson("PageYangPin", "SampleBrowse/SamplePager") + ",\n" +
           PagerComponentJson("PageLinYu", "SampleBrowse/BookPager") + R"(],
     "children": [
       {"name": "Samples", "rect": {"sizeDelta": [800, 300]},
        "components": [{"type": "YangPinControl", "uiTemplate": "Templates/SampleTile", "parentUi": "SampleBrowse/Samples/Grid"}],
        "children": [{"name": "Grid", "rect": {"stretch": true}, )" +
           grid + R"(}]},
       {"name": "Books", "rect": {"sizeDelta": [800, 300]},
        "components": [{"type": "LinYuControl", "uiTemplate": "Templates/BookTile", "parentUi": "SampleBrowse/Books/Grid"}],
        "children": [{"name": "Grid", "rect": {"stretch": true}, )" +
           grid + R"(}]},
       )" + PagerBarJson("SampleBrowse/SamplePager", 0) +
           ",\n" + PagerBarJson("SampleBrowse/BookPager", 0) + R"(]}]
})";
}

// One pool and its pager, seen the same way for the three kinds.
struct PoolView {
    std::string name;  // for messages
    std::string bar;   // the pager bar's path
    std::function<std::vector<host::Ref<host::ViewObject>>()> tiles;
    std::function<int()> placed;  // pictures placed since the last clear
    std::function<int()> nowPage;
};

class PagerTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        account::RegisterAccountComponents();
        MainWindow::ResetForTests();
    }
    void TearDown() override {
        MenuTest::TearDown();
        MainWindow::ResetForTests();
    }

    // Loads the desktop browse area (after Boot) and runs its first frame.
    void LoadDesktop() {
        std::string error;
        desktop = harness->LoadJson(DesktopJson(), nullptr, &error);
        ASSERT_NE(desktop, nullptr) << error;
        StartDesktop();
    }
    // Runs the first frame of the loaded `desktop` and finds its pagers and pools.
    void StartDesktop() {
        // As src/app wires it: the home window hands sample pictures to the sample pool.
        MainWindow::addScorllImage = [](DownLoadManager::DownCache& data) {
            if (YangPinControl* pool = YangPinControl::GetInstance()) pool->AddScorllImage(data);
        };
        harness->RunFrames(1);
        patterns = PageHuaWen::GetInstance();
        samples = PageYangPin::GetInstance();
        books = PageLinYu::GetInstance();
        ASSERT_NE(patterns, nullptr);
        ASSERT_NE(samples, nullptr);
        ASSERT_NE(books, nullptr);
        ASSERT_NE(YangPinControl::GetInstance(), nullptr);
        ASSERT_NE(LinYuControl::GetInstance(), nullptr);
    }

    PoolView Patterns() {
        return {"patterns", "Browse/Pager", [] { return MainWindow::uiLists; },
                [] { return MainWindow::stepImg; }, [this] { return patterns->nowPage; }};
    }
    PoolView Samples() {
        return {"samples", "SampleBrowse/SamplePager",
                [] { return YangPinControl::GetInstance()->uiLists; },
                [] { return YangPinControl::GetInstance()->step; },
                [this] { return samples->nowPage; }};
    }
    PoolView Books() {
        return {
            "books", "SampleBrowse/BookPager", [] { return LinYuControl::GetInstance()->uiLists; },
            [] { return LinYuControl::GetInstance()->step; }, [this] { return books->nowPage; }};
    }

    std::string Counter(const PoolView& view) {
        return harness->Find(view.bar + "/Count")->GetComponent<host::Text>()->text;
    }
    void Press(const PoolView& view, const char* button) {
        harness->Find(view.bar + "/" + button)->GetComponent<host::Button>()->Press();
    }
    void TypePage(const PoolView& view, const std::string& text) {
        harness->Find(view.bar + "/Input")->GetComponent<host::InputField>()->SetText(text);
        Press(view, "Go");
    }
    // The names of the shown tiles in position order, once every shown tile has its final
    // look (its picture, or the broken mark).
    std::vector<std::string> Shown(const PoolView& view) {
        const auto settled = [&] {
            for (const auto& tile : view.tiles())
                if (tile && tile->activeSelf() &&
                    browse::tile_picture::LookOf(tile.Get()) == browse::tile_picture::Look::Waiting)
                    return false;
            return true;
        };
        EXPECT_TRUE(Pump(settled)) << view.name;
        EXPECT_TRUE(Settle());
        std::vector<std::string> names;
        for (const auto& tile : view.tiles())
            if (tile && tile->activeSelf()) names.push_back(tile->name());
        return names;
    }
    // The first `n` records of `all` as an answer of the same type.
    template <class A>
    static std::shared_ptr<A> FirstOf(const std::shared_ptr<A>& all, std::size_t n) {
        auto part = std::make_shared<A>(*all);
        part->data->resize(std::min(n, part->data->size()));
        return part;
    }

    // Boots against catalog-demo, loads the desktop browse area and asks the demo for its
    // patterns, samples and sample books (each more than two pages long).
    void BootDemoDesktop() {
        BootDemo({1440, 810});
        ASSERT_TRUE(Settle());
        LoadDesktop();
        AskDemoLists();
    }
    void AskDemoLists() {
        allPatterns = AskPatterns();
        allSamples = AskSamples();
        allBooks = AskBooks();
        ASSERT_TRUE(allPatterns && allPatterns->data && allSamples && allSamples->data &&
                    allBooks && allBooks->data);
        ASSERT_GT(allPatterns->data->size(), 29u);
        ASSERT_GT(allSamples->data->size(), 29u);
        ASSERT_GT(allBooks->data->size(), 29u);
    }

    std::shared_ptr<JsonData::ThreeData> AskPatterns() {
        return Ask<JsonData::ThreeData>(
            [&](auto cb) { return net->PostMaterialModel(cb, 1, 0, 0, 0, "", 0); });
    }
    std::shared_ptr<JsonData::ThreeData> AskSamples() {
        return Ask<JsonData::ThreeData>(
            [&](auto cb) { return net->PostMaterialModel(cb, 12, 0, 0, 0, "", 0); });
    }
    std::shared_ptr<JsonData::MaterialcategoryBookModelData> AskBooks() {
        return Ask<JsonData::MaterialcategoryBookModelData>(
            [&](auto cb) { return net->PostProductModel(cb, 28); });
    }

    std::shared_ptr<JsonData::ThreeData> allPatterns, allSamples;
    std::shared_ptr<JsonData::MaterialcategoryBookModelData> allBooks;
    host::ViewObject* desktop = nullptr;
    TurnThePage* patterns = nullptr;
    PageYangPin* samples = nullptr;
    PageLinYu* books = nullptr;
};

}  // namespace menu_test
