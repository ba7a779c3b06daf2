// Back one level: the back stack, Escape and Home through ConfigManager, the quit
// confirmation at the top level, and text fields that keep Escape to themselves.
#include <string>

#include "ShellFixture.h"
#include "host/Application.h"
#include "host/EventSystem.h"
#include "host/Input.h"
#include "host/InputField.h"
#include "shell/BackStack.h"
#include "shell/ConfigManager.h"

namespace {

using shell::BackStack;

// A start-up scene's keys and quit confirmation, with two pages and a form to open over it.
constexpr const char* kScene = R"({
  "name": "Top", "rect": {"stretch": true},
  "components": [{"type": "Image"}, {"type": "ConfigManager"}],
  "children": [
    {"name": "Page1", "active": false, "rect": {"stretch": true},
     "components": [{"type": "Image"}],
     "children": [{"name": "Back", "rect": {"anchor": [0.1, 0.9], "size": [100, 100]},
                   "components": [{"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Page2", "active": false, "rect": {"stretch": true},
     "components": [{"type": "Image"}],
     "children": [
       {"name": "Back", "rect": {"anchor": [0.1, 0.9], "size": [100, 100]},
        "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "Field", "rect": {"anchor": [0.5, 0.5], "size": [600, 100]},
        "components": [{"type": "Image"}, {"type": "InputField", "textComponent": "Page2/Field/Text"}],
        "children": [{"name": "Text", "rect": {"stretch": true},
                      "components": [{"type": "Text"}]}]}]},
    {"name": "Quit", "rect": {"anchor": [0.95, 0.95], "size": [80, 80]},
     "components": [{"type": "Image"}, {"type": "Button"},
                    {"type": "QuitSystem", "quitWin": "Quit/Dialog", "cancelBtn": "Quit/Dialog/Cancel",
                     "enterBtn": "Quit/Dialog/Enter"}],
     "children": [{"name": "Dialog", "active": false,
                   "rect": {"anchor": [0.5, 0.5], "size": [400, 300]},
                   "components": [{"type": "Image"}],
                   "children": [
                     {"name": "Cancel", "rect": {"anchor": [0.25, 0.5], "size": [100, 60]},
                      "components": [{"type": "Image"}, {"type": "Button"}]},
                     {"name": "Enter", "rect": {"anchor": [0.75, 0.5], "size": [100, 60]},
                      "components": [{"type": "Image"}, {"type": "Button"}]}]}]}]
})";

class BackNavigationTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        host::Application::ResetQuit();
        std::string error;
        top = harness->LoadJson(kScene, canvas, &error);
        ASSERT_NE(top, nullptr) << error;
        harness->RunFrames(1);
        page1 = top->Find("Page1");
        page2 = top->Find("Page2");
        BackStack::BindBackControl(page1->Find("Back"), page1);
        BackStack::BindBackControl(page2->Find("Back"), page2);
    }
    void TearDown() override {
        host::Application::ResetQuit();
        ShellTest::TearDown();
    }
    void Show(host::ViewObject* page) {
        page->SetActive(true);
        BackStack::Push(page);
        harness->RunFrames(1);
    }
    void Press(host::Key key) {
        host::Input::PressKey(key);
        harness->RunFrames(1);
        host::Input::ReleaseKey(key);
        harness->RunFrames(1);
    }
    bool DialogShown() { return harness->IsShown("Quit/Dialog"); }

    host::ViewObject* top = nullptr;
    host::ViewObject* page1 = nullptr;
    host::ViewObject* page2 = nullptr;
};

TEST_F(BackNavigationTest, EscapeLeavesOneLevelAtATimeThenAsksBeforeQuitting) {
    Show(page1);
    Show(page2);
    EXPECT_EQ(BackStack::Depth(), 2u);
    Press(host::Key::Escape);
    EXPECT_FALSE(page2->activeSelf());
    EXPECT_TRUE(page1->activeSelf());
    Press(host::Key::Escape);
    EXPECT_FALSE(page1->activeSelf());
    EXPECT_FALSE(DialogShown());
    // At the top: the confirmation, never a quit.
    Press(host::Key::Escape);
    EXPECT_TRUE(DialogShown());
    EXPECT_FALSE(host::Application::quitRequested());
    // The open confirmation is a level of its own: Escape cancels it.
    Press(host::Key::Escape);
    EXPECT_FALSE(DialogShown());
    EXPECT_FALSE(host::Application::quitRequested());
    // Its enter button still quits.
    Press(host::Key::Escape);
    ASSERT_TRUE(harness->Click("Quit/Dialog/Enter"));
    EXPECT_TRUE(host::Application::quitRequested());
}

TEST_F(BackNavigationTest, HomeAsksBeforeQuittingFromAnyLevel) {
    Show(page1);
    Press(host::Key::Home);
    EXPECT_TRUE(DialogShown());
    EXPECT_TRUE(page1->activeSelf());
    EXPECT_FALSE(host::Application::quitRequested());
}

TEST_F(BackNavigationTest, BackControlLeavesItsPageAndThoseOpenedAfterIt) {
    Show(page1);
    Show(page2);
    // Page2 covers page1's control; pressing it goes through the stack like Escape.
    page2->SetActive(false);
    harness->RunFrames(1);
    page2->SetActive(true);
    BackStack::Push(page2);
    BackStack::Leave(page1);
    EXPECT_FALSE(page1->activeSelf());
    EXPECT_FALSE(page2->activeSelf());
    EXPECT_EQ(BackStack::Depth(), 0u);

    Show(page2);
    ASSERT_TRUE(harness->Click("Page2/Back"));
    EXPECT_FALSE(page2->activeSelf());
    EXPECT_FALSE(DialogShown());
}

TEST_F(BackNavigationTest, EscapeInAFocusedFieldOnlyLeavesTheField) {
    Show(page2);
    auto* field = page2->Find("Field")->GetComponent<host::InputField>();
    ASSERT_TRUE(harness->Click("Page2/Field"));
    host::Input::AddText("abc");
    harness->RunFrames(1);
    ASSERT_TRUE(field->isFocused());
    Press(host::Key::Escape);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), "abc");
    EXPECT_TRUE(page2->activeSelf());
    // Home inside the form does nothing either.
    ASSERT_TRUE(harness->Click("Page2/Field"));
    Press(host::Key::Home);
    EXPECT_FALSE(DialogShown());
    harness->scene().events().SetSelected(nullptr);
    harness->RunFrames(1);
    // Out of the field, Escape goes back.
    Press(host::Key::Escape);
    EXPECT_FALSE(page2->activeSelf());
}

TEST_F(BackNavigationTest, LevelsLeftByOtherMeansAreSkipped) {
    Show(page1);
    Show(page2);
    // Page2 hidden by its own code, page1 destroyed: Escape has nothing left to leave.
    page2->SetActive(false);
    harness->scene().Destroy(page1);
    harness->RunFrames(1);
    EXPECT_EQ(BackStack::Depth(), 0u);
    EXPECT_FALSE(BackStack::Back());
    // A custom action runs instead of hiding.
    int left = 0;
    page2->SetActive(true);
    BackStack::Push(page2, [&] { ++left; });
    EXPECT_TRUE(BackStack::Back());
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(page2->activeSelf());
    // Pushing again moves a level to the top instead of adding a second entry.
    BackStack::Push(page2);
    BackStack::Push(page2);
    EXPECT_EQ(BackStack::Depth(), 1u);
}

}  // namespace
