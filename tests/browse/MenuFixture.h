#pragma once
// A phone scene with the service client, the module manager (holding NoteManager), the picture
// downloader, a title bar and four section menus (samples 12/17, application fields 12/28,
// colour cards 46/47, patterns 1/2), each with its own category grid and result panels. The
// catalog service is catalog-demo on loopback, or a recording server where a test needs
// answers the demo catalogue does not give. Frames run with virtual time; HTTP runs in real
// time, so Pump bounds wall-clock time.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "browse/MenuRegistration.h"
#include "browse/NoteManager.h"
#include "browse/NoteTask.h"
#include "browse/Phone_Btn.h"
#include "browse/Phone_OnPointer.h"
#include "browse/TileKey.h"
#include "catalog_demo/Testing.h"
#include "download/DownLoadManager.h"
#include "download/DownloadRegistration.h"
#include "host/Graphics.h"
#include "host/Harness.h"
#include "host/Instantiate.h"
#include "host/Selectable.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/MainThreadQueue.h"
#include "service/JsonData.h"
#include "service/NetWork.h"
#include "service/ServiceRegistration.h"
#include "shell/ShellRegistration.h"
#include "support/LogCapture.h"
#include "support/RecordingHttpServer.h"
#include "support/ServicesScene.h"
#include "support/TempFolder.h"

namespace menu_test {

// One section: its button under Bar/<name>/Button beside Bar/<name>/ShortLine, and its panel
// <name>Panel with the category grid, the result panel Imgs and the colour-card panel.
inline std::string Section(const std::string& name, const std::string& root, int num,
                           const std::string& resultTemplate, bool colourGrid) {
    const std::string panel = name + "Panel";
    const std::string results = colourGrid ? panel + "/ColorCard/Grid" : panel + "/Imgs/Grid";
    return R"({"name": ")" + name + R"(", "rect": {"size": [200, 100]}, "children": [
      {"name": "Button", "rect": {"size": [200, 100]},
       "components": [{"type": "Image"}, {"type": "Button"},
         {"type": "Phone_Btn", "numParent": ")" +
           root + R"(", "num": )" + std::to_string(num) + R"(,
          "content": ")" +
           panel + R"(/Grid", "itemTemplate": "Templates/Tile",
          "contentImg": ")" +
           results + R"(", "itemTemplateImg": "Templates/)" + resultTemplate + R"(",
          "Imgs": ")" +
           panel + R"(/Imgs", "ColorCard": ")" + panel + R"(/ColorCard"}]},
      {"name": "ShortLine", "active": false, "rect": {"size": [200, 4]}}]})";
}

inline std::string Panel(const std::string& name) {
    const std::string grid =
        R"("rect": {"size": [1440, 100]}, "components": [{"type": "GridLayoutGroup",
           "cellSize": [400, 600], "constraint": "FixedColumnCount", "constraintCount": 3}])";
    return R"({"name": ")" + name + R"(Panel", "rect": {"stretch": true}, "children": [
      {"name": "Grid", )" +
           grid + R"(},
      {"name": "Imgs", "active": false, "rect": {"stretch": true},
       "children": [{"name": "Grid", )" +
           grid + R"(}]},
      {"name": "ColorCard", "active": false, "rect": {"stretch": true},
       "children": [{"name": "Grid", )" +
           grid + R"(}]}]})";
}

// The tile keys of the entries of `entries` that have a picture, in answer order.
inline std::vector<std::string> KeysWithPictures(const std::string& root, int first,
                                                 const std::vector<JsonData::data>& entries) {
    std::vector<std::string> keys;
    for (const auto& e : entries)
        if (e.ImgUrl) keys.push_back(browse::TileKey(root, first, e.CategoryId));
    return keys;
}

// The service client with its panels, the module manager and the picture downloader.
inline std::string ServicesJson() {
    return test_support::ServicesSceneJson(true);
}

// The section menus, their panels, the title bar and the tile templates.
inline std::string SceneJson() {
    return R"({
  "name": "Menus", "rect": {"stretch": true},
  "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Title", "active": false, "children": [
      {"name": "Name", "components": [{"type": "Text"}]},
      {"name": "Back", "components": [{"type": "TitleBackTarget"}]}]},
    {"name": "Templates", "active": false, "children": [
      {"name": "Tile", "active": false, "rect": {"size": [400, 600]},
       "components": [{"type": "Image"}, {"type": "Button"},
                      {"type": "Phone_OnPointer", "twoTitle": "Title"}],
       "children": [{"name": "Mask", "children": [{"name": "Img", "components": [{"type": "Image"}]}]},
                    {"name": "Name", "components": [{"type": "Text"}]}]},
      {"name": "Result", "active": false, "rect": {"size": [400, 600]},
       "children": [{"name": "Mask", "children": [{"name": "Img", "components": [{"type": "Image"}]}]},
                    {"name": "Name", "components": [{"type": "Text"}]}]},
      {"name": "Colour", "active": false, "rect": {"size": [400, 600]},
       "components": [{"type": "ColorCardTile", "colorDetailied": "Templates/Colour/Detail"}],
       "children": [{"name": "1", "components": [{"type": "Image"}]},
                    {"name": "Num", "components": [{"type": "Text"}]},
                    {"name": "Name", "components": [{"type": "Text"}]},
                    {"name": "Detail", "children": [{"name": "Img", "children": [
                       {"name": "Collect", "components": [{"type": "Image"}]}]}]}]}]},
    {"name": "Bar", "rect": {"size": [1440, 100]}, "children": [
      )" + Section("Samples", "12", 17, "Result", false) +
           ",\n" + Section("Fields", "12", 28, "Result", false) + ",\n" +
           Section("Colours", "46", 47, "Colour", true) + ",\n" +
           Section("Patterns", "1", 2, "Result", false) + R"(]},
    )" + Panel("Samples") +
           ",\n" + Panel("Fields") + ",\n" + Panel("Colours") + ",\n" + Panel("Patterns") + R"(
  ]
})";
}

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterServiceComponents();
        shell::RegisterShellComponents();
        download::RegisterDownloadComponents();
        browse::RegisterBrowseModule();
        browse::RegisterMenuComponents();
        JsonData::ResetForTests();
        DownLoadManager::ResetForTests();
        platform::MainThreadQueue::Main().Clear();
        DownLoadManager::cacheFolder = cache.path();
        NetWork::timeoutOverrideSeconds = 0;
    }
    void TearDown() override {
        harness.reset();
        DownLoadManager::ResetForTests();
        platform::MainThreadQueue::Main().Clear();
        recorder.reset();
        demo.reset();
    }

    // Loads the scene against catalog-demo; the samples menu (first-level id 17) opens itself.
    void BootDemo(host::Vec2 screen = {1440, 2560}) {
        demo = catalog_demo::StartTestServer();
        ASSERT_TRUE(NetWork::SetDefaultBaseAddress(demo->BaseUrl()));
        Boot(screen);
    }
    void Boot(host::Vec2 screen = {1440, 2560}) {
        harness = std::make_unique<host::Harness>(screen);
        std::string error;
        services = harness->LoadJson(ServicesJson(), nullptr, &error);
        ASSERT_NE(services, nullptr) << error;
        net = services->GetComponent<NetWork>();
        ASSERT_NE(net, nullptr);
        harness->RunFrames(1);
        ASSERT_TRUE(Pump([this] { return net->token && !net->token->empty(); })) << "no token";
        // As after a login: the phone window with its section menus opens now.
        root = LoadMenus(&error);
        ASSERT_NE(root, nullptr) << error;
    }
    // The scene with the section menus (a fixture with the real templates loads those).
    virtual host::ViewObject* LoadMenus(std::string* error) {
        return harness->LoadJson(SceneJson(), nullptr, error);
    }

    bool Pump(const std::function<bool()>& condition, double wallSeconds = 20) {
        return harness->RunUntilReal(condition, wallSeconds,
                                     [] { platform::HttpClient::Main().Wait(2); });
    }
    // Runs until no request task is left and no picture is pending.
    bool Settle(double wallSeconds = 20) {
        return Pump(
            [this] {
                return harness->scene().tasks().Count() == 0 &&
                       DownLoadManager::m_curDownloadTask.empty() &&
                       DownLoadManager::m_waitDownloadTask.empty();
            },
            wallSeconds);
    }
    // Runs a request of the service client to its end and gives its answer.
    template <class R, class Start>
    std::shared_ptr<R> Ask(Start start) {
        std::shared_ptr<R> got;
        bool done = false;
        net->Create(start([&](std::shared_ptr<R> answer) {
            got = std::move(answer);
            done = true;
        }));
        EXPECT_TRUE(Pump([&] { return done; }));
        return got;
    }
    std::vector<JsonData::data> Children(int id) {
        std::shared_ptr<JsonData::Stuffs> got;
        bool done = false;
        net->Create(net->GetStuffsChild(
            [&](auto answer, const NetWork::Item&) {
                got = answer;
                done = true;
            },
            id, {}, JsonData::Filtercategory));
        EXPECT_TRUE(Pump([&] { return done; }));
        return got && got->data ? *got->data : std::vector<JsonData::data>{};
    }

    host::ViewObject* At(const std::string& path) { return root->Find(path); }
    Phone_Btn* Menu(const std::string& section) {
        host::ViewObject* button = At("Bar/" + section + "/Button");
        return button ? button->GetComponent<Phone_Btn>() : nullptr;
    }
    void Open(const std::string& section) {
        auto* button = At("Bar/" + section + "/Button")->GetComponent<host::Button>();
        ASSERT_NE(button, nullptr);
        button->Press();
    }
    // Active children of a grid that are not being destroyed, in sibling order.
    std::vector<host::ViewObject*> Tiles(const std::string& grid) {
        std::vector<host::ViewObject*> tiles;
        host::ViewObject* g = At(grid);
        if (!g) return tiles;
        for (host::ViewObject* child : g->children())
            if (child->activeSelf() && !child->IsDestroying()) tiles.push_back(child);
        return tiles;
    }
    std::vector<std::string> Names(const std::string& grid) {
        std::vector<std::string> names;
        for (host::ViewObject* t : Tiles(grid)) names.push_back(t->name());
        return names;
    }
    static std::string Label(host::ViewObject* tile, const std::string& child = "Name") {
        host::ViewObject* o = tile ? tile->Find(child) : nullptr;
        auto* text = o ? o->GetComponent<host::Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    host::ViewObject* Tile(const std::string& grid, const std::string& name) {
        for (host::ViewObject* t : Tiles(grid))
            if (t->name() == name) return t;
        return nullptr;
    }
    void Tap(host::ViewObject* tile) {
        ASSERT_NE(tile, nullptr);
        auto* button = tile->GetComponent<host::Button>();
        ASSERT_NE(button, nullptr);
        button->Press();
    }
    // A category tile made by hand (as a scene could hold one), named `name`, under `grid`.
    host::ViewObject* HandTile(const std::string& grid, const std::string& name) {
        host::ViewObject* tile = host::Instantiate(At("Templates/Tile"), At(grid));
        tile->SetName(name);
        tile->SetActive(true);
        harness->RunFrames(1);  // its click is bound before its first frame
        return tile;
    }

    bool Logged(const std::string& line) { return log_.Count(line) > 0; }

    test_support::TempFolder cache;
    std::unique_ptr<catalog_demo::Server> demo;
    std::unique_ptr<test_support::RecordingHttpServer> recorder;
    std::unique_ptr<host::Harness> harness;
    host::ViewObject* services = nullptr;
    host::ViewObject* root = nullptr;
    NetWork* net = nullptr;

  private:
    test_support::LogCapture log_;  // every line logged while the fixture lives
};

}  // namespace menu_test
