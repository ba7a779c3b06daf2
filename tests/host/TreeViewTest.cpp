// The tree-view control: one lasting row per item, laid out in display order, expanded and
// collapsed, the chevron and the selection tint, and clicks.
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/Graphics.h"
#include "host/Selectable.h"
#include "host/TreeView.h"

using namespace host;

namespace {

// Builds a small tree, A over A1 over A11 and B over B1, and checks the row objects that the view
// keeps for it. The tests change the tree through the view's methods or a button press, then read
// the result back from the rows: names and positions from the row objects, chevron and tint from
// their child parts. The tree starts fully collapsed, so two rows show at first.
class TreeViewTest : public hosttest::SceneTest {
  protected:
    TreeViewTest() {
        hosttest::MakeCanvas(*scene);
        root = scene->CreateObject("Tree");
        root->SetIsRect(true);
        rows = scene->CreateObject("Rows", root);
        rows->SetIsRect(true);
        // The template sits beside the rows container, not in it, so the child counts taken from
        // rows cover the created rows alone.
        row = scene->CreateObject("Row", root);
        row->SetIsRect(true);
        row->AddComponent<Image>();
        row->AddComponent<Button>();
        row->AddComponent<hosttest::Recorder>("row");
        for (const char* part : {"Icon", "Label", "Expand", "Selection"}) {
            ViewObject* p = scene->CreateObject(part, row);
            p->SetIsRect(true);
        }
        row->Find("Label")->AddComponent<Text>();
        row->Find("Expand")->AddComponent<Text>();
        row->Find("Expand")->AddComponent<Button>();
        row->SetActive(false);
        view = root->AddComponent<TreeView>();
        view->content = Ref<ViewObject>(rows);
        view->itemTemplate = Ref<ViewObject>(row);
        view->itemHeight = 40;
        view->indent = 10;
        a = view->AddItem(nullptr, "A");
        a1 = view->AddItem(a, "A1");
        a11 = view->AddItem(a1, "A11");
        b = view->AddItem(nullptr, "B");
        b1 = view->AddItem(b, "B1");
        // A named item lends its name to its row, as 1 and 1_2 in the expected lists; the others
        // show up under their label. Names are set before Rebuild so that the rows pick them up.
        a->name = "1";
        a1->name = "1_2";
        view->Rebuild();
    }
    // Takes the order from VisibleItems and the names from the row objects, and checks that the
    // two agree. A missing row fails the check but gets a placeholder name, so the loop goes on
    // without dereferencing null.
    std::vector<std::string> Shown() {
        std::vector<std::string> names;
        for (TreeViewItem* item : view->VisibleItems()) {
            ViewObject* r = view->RowOf(item);
            EXPECT_TRUE(r && r->activeSelf()) << item->label;
            names.push_back(r ? r->name() : "<none>");
        }
        std::size_t active = 0;
        for (ViewObject* child : rows->children()) active += child->activeSelf() ? 1 : 0;
        EXPECT_EQ(active, names.size()) << "only the visible rows are active";
        return names;
    }
    static std::string Chevron(ViewObject* r) {
        return r->Find("Expand")->GetComponent<Text>()->text;
    }

    ViewObject* root = nullptr;
    ViewObject* rows = nullptr;
    ViewObject* row = nullptr;
    TreeView* view = nullptr;
    TreeViewItem *a = nullptr, *a1 = nullptr, *a11 = nullptr, *b = nullptr, *b1 = nullptr;
};

TEST_F(TreeViewTest, RowsLastAcrossExpandAndCollapseAndFollowTheDisplayOrder) {
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "B"}));
    EXPECT_EQ(rows->children().size(), 5u) << "a row for every item, hidden ones inactive";
    EXPECT_EQ(view->RowOf(a11)->Find("Label")->GetComponent<Text>()->text, "A11")
        << "a hidden row is labelled too";
    ViewObject* rowOfA1 = view->RowOf(a1);
    auto* recorder = rowOfA1->GetComponent<hosttest::Recorder>();
    // A mark on this row's component: a row destroyed and copied again from the template would not
    // carry it, so it tells a kept row from a fresh one.
    recorder->tag = "kept";

    view->SetExpanded(a, true);
    view->SetExpanded(a1, true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "1_2", "A11", "B"}));
    // Depth 1 times indent 10 gives x; row index 1 times itemHeight 40 gives y, negative because y
    // points up. A11 is at depth 2 and index 2, hence 20 and -80.
    EXPECT_EQ(rowOfA1->anchoredPosition(), (Vec2{10, -40})) << "indented by depth, one row down";
    EXPECT_EQ(view->RowOf(a11)->anchoredPosition(), (Vec2{20, -80}));
    EXPECT_EQ(view->RowOf(b)->anchoredPosition(), (Vec2{0, -120}));
    EXPECT_EQ(rows->sizeDelta().y, 160);

    view->SetExpanded(a, false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "B"}));
    EXPECT_EQ(view->RowOf(b)->anchoredPosition(), (Vec2{0, -40}));
    // A1 kept its own expanded state while hidden, so reopening A also brings A11 back, as the
    // next full list shows.
    view->SetExpanded(a, true);
    EXPECT_EQ(view->RowOf(a1), rowOfA1) << "the same row, not a new copy";
    EXPECT_EQ(recorder->tag, "kept");
    EXPECT_EQ(rows->children().size(), 5u);

    TreeViewItem* b2 = view->AddItem(b, "B2");
    view->SetExpanded(b, true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "1_2", "A11", "B", "B1", "B2"}));
    EXPECT_EQ(view->RowOf(b2)->parent(), rows);
}

TEST_F(TreeViewTest, ChevronShowsTheStateAndOnlyItemsWithChildrenHaveOne) {
    EXPECT_EQ(Chevron(view->RowOf(a)), TreeView::kCollapsedGlyph);
    view->SetExpanded(a, true);
    EXPECT_EQ(Chevron(view->RowOf(a)), TreeView::kExpandedGlyph);
    view->SetExpanded(a1, true);
    EXPECT_FALSE(view->RowOf(a11)->Find("Expand")->activeSelf()) << "a leaf has no chevron";
    // The chevron's own button opens and closes without a click on the item.
    int clicks = 0;
    view->onItemClick.Add([&](TreeViewItem*) { ++clicks; });
    // The row carries a Button as well; a press on the nested one must not count as a press on the
    // row.
    view->RowOf(b)->Find("Expand")->GetComponent<Button>()->Press();
    EXPECT_TRUE(b->expanded);
    EXPECT_EQ(clicks, 0);
}

TEST_F(TreeViewTest, CollapseAllClosesEveryLevel) {
    std::vector<TreeViewItem*> raised;
    view->SetExpanded(a, true);
    view->SetExpanded(a1, true);
    view->SetExpanded(b, true);
    // Added after the tree is opened, so raised holds just the closing events, which arrive with a
    // parent before its child.
    view->onItemExpand.Add([&](TreeViewItem* item) { raised.push_back(item); });
    view->CollapseAll();
    EXPECT_FALSE(a->expanded || a1->expanded || b->expanded);
    EXPECT_EQ(raised, (std::vector<TreeViewItem*>{a, a1, b}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "B"}));
    raised.clear();
    view->CollapseAll();
    EXPECT_TRUE(raised.empty()) << "nothing to close";
}

TEST_F(TreeViewTest, AClickSelectsTheRowAndMovesTheTint) {
    std::vector<TreeViewItem*> clicked;
    view->onItemClick.Add([&](TreeViewItem* item) { clicked.push_back(item); });
    view->RowOf(a)->GetComponent<Button>()->Press();
    EXPECT_EQ(clicked, (std::vector<TreeViewItem*>{a}));
    EXPECT_EQ(view->selected(), a);
    EXPECT_TRUE(view->RowOf(a)->Find("Selection")->activeSelf());
    EXPECT_FALSE(view->RowOf(b)->Find("Selection")->activeSelf());
    view->RowOf(b)->GetComponent<Button>()->Press();
    EXPECT_FALSE(view->RowOf(a)->Find("Selection")->activeSelf());
    EXPECT_TRUE(view->RowOf(b)->Find("Selection")->activeSelf());
    // Opening A pushes B's row down by one, so the tint has to stay with the item rather than with
    // a position.
    view->SetExpanded(a, true);
    EXPECT_TRUE(view->RowOf(b)->Find("Selection")->activeSelf()) << "kept through a layout";
}

TEST_F(TreeViewTest, ClearDestroysTheRows) {
    view->Clear();
    // A frame passes before the children are counted, so that rows whose destruction is finished
    // by the scene are gone from the list.
    Frames(1);
    EXPECT_TRUE(rows->children().empty());
    EXPECT_EQ(view->selected(), nullptr);
    EXPECT_EQ(rows->sizeDelta().y, 0);
}

}  // namespace
