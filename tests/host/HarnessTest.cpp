// The headless harness: loading templates, running frames and virtual time, clicking, touching,
// dragging and typing by object path, reading texts and visibility, and its failure messages.
#include <gtest/gtest.h>

#include "host/Harness.h"
#include "host/InputField.h"
#include "host/Scheduler.h"
#include "host/ScrollRect.h"
#include "host/Selectable.h"
#include "host/Time.h"
#include "platform/Log.h"

using namespace host;

namespace {

// Drives a login screen loaded from the test resources the way a user would, by object path, and
// checks the outcome through texts, visibility, scroll positions and error messages. The fixture
// loads the screen, runs a frame and hooks the Go button, whose handler counts clicks and writes a
// greeting built from the name field. The cases share that wiring but each gets its own harness,
// so clicks starts at zero every time.
class HarnessTest : public ::testing::Test {
  protected:
    HarnessTest() : h({1000, 800}) {
        platform::Log::SetStderr(false);
        // Must come before Load, which looks up the template name under these folders.
        Resources::SetSearchPaths({HOST_TEST_RESOURCES});
        std::string error;
        screen = h.Load("ui/LoginScreen", nullptr, &error);
        // Fatal assertions cannot be used in a constructor, so a failed load is recorded here
        // together with the loader's message.
        EXPECT_NE(screen, nullptr) << error;
        h.RunFrames(1);
        go = h.Find("Login/Go")->GetComponent<Button>();
        // The objects are looked up when the click happens, so the greeting uses whatever the name
        // field holds at that moment.
        go->onClick.Add([this] {
            ++clicks;
            h.Find("Login/Status")->GetComponent<Text>()->text =
                "Hello " + h.Find("Login/Name")->GetComponent<InputField>()->text();
        });
    }
    // The cache is static and would outlive this case. This body runs before the member h is
    // destroyed, so the scene still exists while the cache is cleared.
    ~HarnessTest() override { Resources::ClearCache(); }
    Harness h;
    ViewObject* screen = nullptr;
    Button* go = nullptr;
    int clicks = 0;
};

TEST_F(HarnessTest, ClickTypeAndReadBack) {
    EXPECT_EQ(screen->name(), "Canvas(Clone)");
    EXPECT_EQ(h.Find("Canvas(Clone)/Login/Go"), h.Find("Go")) << "a path suffix finds it too";
    EXPECT_EQ(h.TextOf("Go"), "Sign in") << "a button reads as its label";
    EXPECT_EQ(h.TextOf("Login/Status"), "");
    // A missing object gives no value at all, which differs from the empty text of Status above.
    EXPECT_FALSE(h.TextOf("Login/Nope"));

    ASSERT_TRUE(h.Type("Login/Name", "Ann"));
    EXPECT_EQ(h.TextOf("Login/Name"), "Ann");
    EXPECT_FALSE(h.IsShown("Login/Name/Hint")) << "the placeholder went away";
    EXPECT_FALSE(h.Find("Name")->GetComponent<InputField>()->isFocused()) << "Enter ended it";

    ASSERT_TRUE(h.Click("Login/Go"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(h.TextOf("Login/Status"), "Hello Ann");

    h.user().SetUseTouch(true);
    EXPECT_TRUE(h.user().useTouch());
    ASSERT_TRUE(h.Click("Login/Go"));
    EXPECT_EQ(clicks, 2) << "a tap clicks as well";
    // Typing appends to what the field already holds: "Ann" and " B" give "Ann B".
    ASSERT_TRUE(h.Type("Name", " B"));
    EXPECT_EQ(h.TextOf("Name"), "Ann B");
}

TEST_F(HarnessTest, FailuresSayWhatIsWrong) {
    struct Case {
        const char* path;
        const char* message;
    };
    // Three different reasons for a refused click: the object is absent, it is hidden, or another
    // object lies over the point that would be pressed.
    const Case cases[] = {
        {"Login/Nope", "no object at \"Login/Nope\""},
        {"Login/Hidden", "\"Login/Hidden\" is hidden"},
        {"Login/Covered",
         "at (650, 150) the pointer hits \"Canvas(Clone)/Login/Cover\" instead of "
         "\"Canvas(Clone)/Login/Covered\""},
    };
    for (const Case& c : cases) {
        ActionResult r = h.Click(c.path);
        EXPECT_FALSE(r) << c.path;
        EXPECT_EQ(r.error, c.message);
    }
    ActionResult typed = h.Type("Login/Go", "x");
    EXPECT_FALSE(typed);
    EXPECT_EQ(typed.error, "\"Login/Go\" is not an input field");
    // With the cover inactive, the same click that failed above goes through.
    h.Find("Login/Cover")->SetActive(false);
    EXPECT_TRUE(h.Click("Login/Covered"));
    h.Find("Login/Hidden")->SetActive(true);
    EXPECT_TRUE(h.IsShown("Login/Hidden"));
    EXPECT_TRUE(h.Click("Login/Hidden"));
    EXPECT_FALSE(h.IsShown("Login/Nope"));
}

TEST_F(HarnessTest, DragAndWheelScrollTheList) {
    auto* scroll = h.Find("Login/Scroll")->GetComponent<ScrollRect>();
    ViewObject* content = h.Find("Login/Scroll/Content");
    int rowClicks = 0;
    h.Find("Scroll/Content/Row")->GetComponent<Button>()->onClick.Add([&] { ++rowClicks; });
    // Six steps of 25: the first one starts the drag, the other five move the content.
    ASSERT_TRUE(h.Drag("Login/Scroll", {0, 150}));
    EXPECT_NEAR(content->anchoredPosition().y, 125, 1e-3);
    // A press that turned into a drag must not also count as a click on the row.
    EXPECT_EQ(rowClicks, 0);
    // Far more than the content can travel, so the position stops at its limit of 600.
    ASSERT_TRUE(h.Drag("Login/Scroll", {0, 5000}));
    EXPECT_NEAR(content->anchoredPosition().y, 600, 1e-3) << "clamped at the end";
    // A positive wheel amount moves the content back towards its start, hence the subtraction from
    // 600.
    ASSERT_TRUE(h.Wheel("Login/Scroll", 2));
    EXPECT_NEAR(content->anchoredPosition().y, 600 - 2 * scroll->scrollSensitivity, 1e-3);
    h.user().SetUseTouch(true);
    ASSERT_TRUE(h.Drag("Login/Scroll", {0, -5000}));
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3);
    // The content is back at 0 after the touch drag, and a tap that does not move still clicks the
    // row.
    ASSERT_TRUE(h.Click("Scroll/Content/Row"));
    EXPECT_EQ(rowClicks, 1);
}

TEST_F(HarnessTest, VirtualTimeAndWaiting) {
    // Has no behaviour of its own; it only serves as the component that the scheduled calls belong
    // to.
    struct Timer : Component {};
    auto* t = h.Find("Login/Status")->AddComponent<Timer>();
    // Negative means not fired yet, since the callback stores the virtual time at which it ran.
    double fired = -1;
    h.scene().scheduler().After(t, 1.0, [&] { fired = Time::time(); });
    const double start = Time::time();
    h.Advance(0.9);
    EXPECT_LT(fired, 0);
    // Time moves in whole frames, so the result may be off by up to one frame.
    EXPECT_NEAR(Time::time() - start, 0.9, h.frameTime);
    // Brings the total to about 1.1 seconds, past the 1.0 delay, and the callback must not have
    // run early.
    h.Advance(0.2);
    EXPECT_GE(fired, start + 1.0);
    bool flag = false;
    h.scene().scheduler().After(t, 0.5, [&] { flag = true; });
    // The second argument limits the wait in virtual seconds: the 0.5 timer fits within 1.0, while
    // a condition that stays false gives up after 0.2 and returns false.
    EXPECT_TRUE(h.RunUntil([&] { return flag; }, 1.0));
    EXPECT_FALSE(h.RunUntil([] { return false; }, 0.2));

    std::string error;
    ViewObject* extra = h.LoadJson(
        R"({"name": "Extra", "components": [{"type": "Text", "text": "hi"}]})", screen, &error);
    ASSERT_NE(extra, nullptr) << error;
    EXPECT_EQ(h.TextOf("Extra"), "hi");
    EXPECT_EQ(h.LoadJson("{", nullptr, &error), nullptr);
    EXPECT_NE(error.find("malformed JSON"), std::string::npos);
    EXPECT_EQ(h.Load("ui/Nope", nullptr, &error), nullptr);
    EXPECT_EQ(error, "ui/Nope: no such template");
}

}  // namespace
