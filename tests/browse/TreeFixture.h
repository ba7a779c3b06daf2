#pragma once
// The desktop home window from its real template (the category tree, the pattern and sample
// windows with their pagers, the pages) in the headless harness, against catalog-demo on
// loopback or a recording server for answers the demo never gives. The roots reach the tree
// as after a login: NetWork::GetStuffs hands them over.
#include <memory>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "account/AccountRegistration.h"
#include "account/MainWindow.h"
#include "browse/ItemScript1.h"
#include "browse/TreeUIManager.h"
#include "host/Template.h"
#include "host/TreeView.h"
#include "shell/BackStack.h"

namespace menu_test {

class TreeTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        account::RegisterAccountComponents();
        MainWindow::ResetForTests();
        shell::BackStack::Clear();
        host::Resources::ClearCache();
        const std::string resources = VINTORELK_RESOURCES;
        host::Resources::SetSearchPaths({resources + "/desktop", resources + "/common"});
    }
    void TearDown() override {
        MenuTest::TearDown();
        MainWindow::ResetForTests();
        shell::BackStack::Clear();
    }

    // The service client with a token, then the home window, then the roots of the catalogue.
    void BootDesktop() {
        harness = std::make_unique<host::Harness>(host::Vec2{1600, 900});
        std::string error;
        services = harness->LoadJson(ServicesJson(), nullptr, &error);
        ASSERT_NE(services, nullptr) << error;
        net = services->GetComponent<NetWork>();
        harness->RunFrames(1);
        ASSERT_TRUE(Pump([this] { return net->token && !net->token->empty(); })) << "no token";
        root = harness->Load("Window/Main/MainWindows", nullptr, &error);
        ASSERT_NE(root, nullptr) << error;
        harness->RunFrames(1);
        manager = TreeUIManager::GetInstance();
        ASSERT_NE(manager, nullptr);
        view = manager->mTreeView.Get();
        ASSERT_NE(view, nullptr);
        net->Create(net->GetStuffs());
        ASSERT_TRUE(Settle());
    }
    void BootDemoDesktop() {
        demo = catalog_demo::StartTestServer();
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress(demo->BaseUrl()));
        BootDesktop();
    }

    host::TreeViewItem* Item(const std::string& data) { return manager->FindByData(data); }
    host::ViewObject* Row(const std::string& data) { return view->RowOf(Item(data)); }
    ItemScript1* Script(const std::string& data) {
        host::ViewObject* row = Row(data);
        return row ? row->GetComponent<ItemScript1>() : nullptr;
    }
    // Clicks the row of `data` as the user does, and waits for what it asked.
    void Click(const std::string& data) {
        host::ViewObject* row = Row(data);
        ASSERT_NE(row, nullptr) << data;
        ASSERT_TRUE(row->activeInHierarchy()) << data << " is not on show";
        row->GetComponent<host::Button>()->Press();
        ASSERT_TRUE(Settle()) << data;
    }
    // Unfolds the tree when a click has folded it under its header.
    void Unfold() {
        if (root->Find("Tree/CategoryTree")->activeSelf()) return;
        root->Find("Tree/Title")->GetComponent<host::Button>()->Press();
        harness->RunFrames(1);
    }
    bool Shown(const std::string& path) {
        host::ViewObject* o = root->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->activeInHierarchy();
    }
    std::string Text(const std::string& path) {
        host::ViewObject* o = root->Find(path);
        auto* text = o ? o->GetComponent<host::Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    // The data of the roots, in tree order.
    std::vector<std::string> Roots() {
        std::vector<std::string> data;
        for (const auto& item : view->rootItems()) data.push_back(item->name);
        return data;
    }
    std::vector<std::string> Children(const std::string& data) {
        std::vector<std::string> children;
        if (host::TreeViewItem* item = Item(data))
            for (const auto& child : item->children) children.push_back(child->name);
        return children;
    }
    // Tiles on show in the colour-card grid of the colour window.
    std::vector<host::ViewObject*> Cards() { return Tiles("Pages/ColorPage/Cards/Grid"); }

    TreeUIManager* manager = nullptr;
    host::TreeView* view = nullptr;
};

}  // namespace menu_test
