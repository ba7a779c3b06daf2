#pragma once
// The desktop home window from its real template (resources/desktop), with the picture
// downloader and the service client against catalog-demo on loopback: the pattern window
// "Browse" and the sample window "SampleBrowse" with their pagers, pools and pager bars.
#include <memory>
#include <string>

#include "PagerFixture.h"
#include "host/Template.h"

namespace menu_test {

class PagerWindowTest : public PagerTest {
  protected:
    void SetUp() override {
        PagerTest::SetUp();
        BootDemo(screen);
        ASSERT_TRUE(Settle());
        // Only the home window: the phone menus of the harness scene go.
        harness->scene().DestroyImmediate(root);
        root = nullptr;
        host::Resources::ClearCache();
        host::Resources::SetSearchPaths({std::string(VINTORELK_RESOURCES) + "/desktop",
                                         std::string(VINTORELK_RESOURCES) + "/common"});
        std::string error;
        desktop = harness->Load("Window/Main/MainWindows", nullptr, &error);
        ASSERT_NE(desktop, nullptr) << error;
        StartDesktop();
        AskDemoLists();
    }
    void TearDown() override {
        PagerTest::TearDown();
        host::Resources::ClearCache();
    }

    host::Vec2 screen{1440, 810};
};

}  // namespace menu_test
