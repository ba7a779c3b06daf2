// The driver against a headless harness scene: actions through the host's user actions,
// waits on a clock the test controls, the failure message of each kind of step, and the
// dumped tree.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/AppComponents.h"
#include "app/Driver.h"
#include "app/TreeDump.h"
#include "host/Graphics.h"
#include "host/Harness.h"
#include "host/InputField.h"
#include "host/Scheduler.h"
#include "host/Time.h"
#include "support/LogCapture.h"

namespace {

// The tests depend on this layout. The dump test reads the five children by position, so a child
// added or moved changes kids[0] to kids[4]. Count reads "none" until ClickCounter writes its
// prefix and number there, and Later starts inactive, which gives the tests an object that exists
// but is hidden. Field and Secret differ only in their content type.
constexpr const char* kScene = R"({
  "name": "Canvas", "rect": {"stretch": true},
  "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Press", "rect": {"anchor": [0.5, 0.5], "size": [300, 100]},
     "components": [{"type": "Image", "color": "#008FFF"}, {"type": "Button"},
                    {"type": "ClickCounter", "label": "Count", "prefix": "n="}]},
    {"name": "Count", "rect": {"anchor": [0.5, 0.8], "size": [300, 60]},
     "components": [{"type": "Text", "text": "none"}]},
    {"name": "Later", "active": false, "rect": {"anchor": [0.5, 0.2], "size": [10, 10]}},
    {"name": "Field", "rect": {"anchor": [0.5, 0.3], "size": [400, 80]},
     "components": [{"type": "Image"}, {"type": "InputField", "textComponent": "Field/Text"}],
     "children": [{"name": "Text", "rect": {"stretch": true}, "components": [{"type": "Text"}]}]},
    {"name": "Secret", "rect": {"anchor": [0.5, 0.1], "size": [400, 80]},
     "components": [{"type": "Image"},
                    {"type": "InputField", "textComponent": "Secret/Text", "contentType": "Password"}],
     "children": [{"name": "Text", "rect": {"stretch": true}, "components": [{"type": "Text"}]}]}
  ]
})";

// Googletest builds a new fixture for each test, so scene, clock and quitCalled start fresh there.
// Within one test they carry over from one Run to the next: a click made by the first script still
// counts in the second.
class DriverTest : public ::testing::Test {
  protected:
    // A scene that fails to load stops here: after a fatal failure in SetUp, googletest doesn't
    // run the test body.
    void SetUp() override {
        app::RegisterAppComponents();
        std::string error;
        ASSERT_TRUE(h.LoadJson(kScene, nullptr, &error)) << error;
        h.RunFrames(2);
    }
    // Runs the script to its end, one Advance per frame; the clock moves a frame each time.
    app::Driver::State Run(const std::string& text, std::string* error) {
        std::string parseError;
        auto script = app::ParseScript(text, "t.txt", &parseError);
        EXPECT_TRUE(script) << parseError;
        app::DriverHooks hooks;
        // The hook reads the member at each call, so the driver sees every step that the loop
        // below adds to the clock.
        hooks.now = [this] { return clock; };
        hooks.quit = [this] { quitCalled = true; };
        // Each Run has a driver of its own, so line numbers in messages start again at 1 while the
        // scene stays as the last script left it.
        app::Driver driver(std::move(*script), h.scene(), h.user(), hooks);
        // The cap turns a script that never ends into a failed test instead of a hang: 10000
        // frames of 1/30 s are about 333 s on the test's clock, far beyond any timeout used here,
        // and the state returned is then still Running.
        for (int i = 0; i < 10000 && driver.state() == app::Driver::State::Running; ++i) {
            driver.Advance();
            h.RunFrames(1);
            // No real time passes for the driver. A wait of 2 s takes about 60 rounds of this
            // loop, however fast the machine is.
            clock += 1.0 / 30;
        }
        *error = driver.error();
        return driver.state();
    }
    // The size fixes the numbers in the dump test: an anchor of 0.5 lies at 500.
    host::Harness h{{1000, 1000}};
    // The clock starts at 100 and is never reset between runs, so tests compare differences and
    // not absolute values.
    double clock = 100;
    bool quitCalled = false;
};

// The two clicks must count separately to reach n=2. The quit step both calls the hook and leaves
// the driver Finished, not Failed.
TEST_F(DriverTest, ClickChangesTheLabelAndWaitTextSeesIt) {
    std::string error;
    EXPECT_EQ(Run("click Press\nclick Press\nwait-text Count n=2 1\nquit\n", &error),
              app::Driver::State::Finished)
        << error;
    EXPECT_EQ(h.TextOf("Count"), "n=2");
    EXPECT_TRUE(quitCalled);
}

// The quotes keep the space inside one argument. With a timeout of 0 the wait has no time to
// spare, so the text must be in the field by the time that step is checked.
TEST_F(DriverTest, TypeFillsTheField) {
    std::string error;
    EXPECT_EQ(Run("type Field \"hello 你好\"\nwait-text Field \"hello 你好\" 0\n", &error),
              app::Driver::State::Finished)
        << error;
}

// The two waits treat a missing object in opposite ways: wait-hidden accepts a path where nothing
// exists, while wait-shown on a missing path fails, as the failure cases below show.
TEST_F(DriverTest, WaitShownHoldsOnceTheObjectAppears) {
    auto* owner = h.Find("Count")->GetComponent<host::Text>();
    // The callback fires while Run steps the harness frames, so Later appears in the middle of the
    // wait, well before its limit of 3 s.
    h.scene().scheduler().After(owner, 0.5, [this] { h.Find("Later")->SetActive(true); });
    std::string error;
    EXPECT_EQ(Run("wait-shown Later 3\nwait-hidden Nothing/Here 0\n", &error),
              app::Driver::State::Finished)
        << error;
}

TEST_F(DriverTest, FailuresNameLineStepAndWhatWasFound) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"click Press\nwait-text Count \"n=5\" 0.5",
         "t.txt:2: wait-text Count \"n=5\" 0.5: found \"n=1\" after 0.5 s"},
        {"wait-shown Later 0.2", "t.txt:1: wait-shown Later 0.2: \"Later\" is hidden after 0.2 s"},
        {"wait-shown Missing", "t.txt:1: wait-shown Missing: no object at \"Missing\" after 5 s"},
        {"wait-hidden Press 0", "t.txt:1: wait-hidden Press 0: \"Press\" is shown after 0 s"},
        {"wait-text Later x 0", "t.txt:1: wait-text Later x 0: \"Later\" shows no text after 0 s"},
        {"# c\nclick Nowhere", "t.txt:2: click Nowhere: no object at \"Nowhere\""},
        {"click Later", "t.txt:1: click Later: \"Later\" is hidden"},
        // Text for an object that is no input field may be a secret: it is masked.
        {"type Count abc", "t.txt:1: type Count ***: \"Count\" is not an input field"},
        {"screenshot a.png", "t.txt:1: screenshot a.png: screenshots need a window"},
        {"dump-tree /nonexistent/dir/t.json",
         "t.txt:1: dump-tree /nonexistent/dir/t.json: cannot write /nonexistent/dir/t.json: No "
         "such file or directory"},
    };
    // These checks are not fatal, so one wrong message doesn't hide the cases after it.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(Run(c.script, &error), app::Driver::State::Failed) << c.script;
        EXPECT_EQ(error, c.message);
    }
}

// A failing wait must use up its whole timeout, and a sleep must last its length. The tolerance of
// 0.1 s is three frames of 1/30 s, because the clock moves only in whole frames.
TEST_F(DriverTest, WaitsLastTheirTimeOnTheDriverClock) {
    std::string error;
    const double start = clock;
    EXPECT_EQ(Run("wait-text Count never 2", &error), app::Driver::State::Failed);
    EXPECT_NEAR(clock - start, 2.0, 0.1);
    const double sleepStart = clock;
    EXPECT_EQ(Run("sleep 1", &error), app::Driver::State::Finished);
    EXPECT_NEAR(clock - sleepStart, 1.0, 0.1);
}

TEST_F(DriverTest, DumpTreeHasNamesFlagsComponentsRectsAndTexts) {
    // This click goes through the harness, not a script, and puts the n=1 into Count that is
    // checked below.
    h.Click("Press");
    // Parsing throws on malformed JSON, which fails the test as well.
    auto doc = nlohmann::json::parse(app::DumpTree(h.scene()));
    ASSERT_EQ(doc["roots"].size(), 1u);
    const auto& canvas = doc["roots"][0];
    EXPECT_EQ(canvas["name"], "Canvas");
    EXPECT_EQ(canvas["components"][0], "Canvas");
    const auto& kids = canvas["children"];
    // The check must be fatal: kids is const, and the const operator[] of the JSON library doesn't
    // check the index.
    ASSERT_EQ(kids.size(), 5u);
    EXPECT_EQ(kids[0]["name"], "Press");
    EXPECT_EQ(kids[0]["components"], nlohmann::json({"Image", "Button", "ClickCounter"}));
    // The order is x, y, width, height. Press is centred at 500, 500 and measures 300 x 100, so
    // its corner is 500 - 150 = 350 and 500 - 50 = 450.
    EXPECT_EQ(kids[0]["rect"], nlohmann::json({350.0, 450.0, 300.0, 100.0}));
    EXPECT_EQ(kids[1]["text"], "n=1");
    EXPECT_EQ(kids[2]["active"], false);
    EXPECT_EQ(kids[2]["shown"], false);
    // The text is found on the input field's own node, not only on its child named Text.
    EXPECT_EQ(kids[3]["text"], "");
}

// What goes into a masked field is a secret wherever the driver writes: the log, the failure
// message and the dumped tree show it masked, as the screen does. The field's content type
// at the time of the step decides, not its name.
TEST_F(DriverTest, TextForMaskedFieldsIsMaskedInTheLogMessagesAndTree) {
    // The mask counts characters, not bytes: in UTF-8 this string takes 15 bytes, 9 for the ASCII
    // part and 6 for the last two characters.
    const std::string secret = "pa55 w0rd密码";  // 11 characters
    const std::string masked(11, '*');
    // The capture starts before the first script and lives to the end, so the search at the bottom
    // covers every run of this test.
    test_support::LogCapture log;
    std::string error;
    ASSERT_EQ(Run("type Secret \"" + secret + "\"\nwait-text Secret \"" + secret +
                      "\" 0\ntype Field visible\n",
                  &error),
              app::Driver::State::Finished)
        << error;
    // Only the output is masked. The field keeps the real text, and the wait-text step above
    // compared against it, or the script would not have finished.
    EXPECT_EQ(h.TextOf("Secret"), secret) << "the text was typed";
    EXPECT_TRUE(log.Contains("script: t.txt:1: type Secret " + masked)) << log.Text();
    EXPECT_TRUE(log.Contains("script: t.txt:3: type Field visible")) << "others as written";

    auto* field = h.Find("Secret")->GetComponent<host::InputField>();
    // The mask character comes from the field at the time of writing. The guess becomes five #
    // signs and the found text eleven, each with its own length.
    field->asteriskChar = '#';
    EXPECT_EQ(Run("wait-text Secret guess 0", &error), app::Driver::State::Failed);
    EXPECT_EQ(error, "t.txt:1: wait-text Secret ##### 0: found \"" + std::string(11, '#') +
                         "\" after 0 s");
    // The quotes in the search pin the length: a longer or shorter run of # would not match.
    const std::string tree = app::DumpTree(h.scene());
    EXPECT_NE(tree.find("\"" + std::string(11, '#') + "\""), std::string::npos) << tree;

    // A field that turns into a pin field at run time is masked from then on.
    h.Find("Field")->GetComponent<host::InputField>()->contentType =
        host::InputField::ContentType::Pin;
    ASSERT_EQ(Run("type Field 4711", &error), app::Driver::State::Finished) << error;
    EXPECT_TRUE(log.Contains("script: t.txt:1: type Field ****"));

    // A wait for an object that is not there cannot tell: masked.
    EXPECT_EQ(Run("wait-text Nowhere \"hunter2\" 0", &error), app::Driver::State::Failed);
    // With no field to ask, the mask falls back to asterisks, one for each of the 7 characters.
    EXPECT_EQ(error, "t.txt:1: wait-text Nowhere ******* 0: no object at \"Nowhere\" after 0 s");

    // By now error holds only the last message; the earlier one was compared in full above. The
    // tree is dumped again because Field has held 4711 since the previous dump.
    for (const std::string& text : {log.Text(), error, app::DumpTree(h.scene())}) {
        EXPECT_EQ(text.find("pa55"), std::string::npos) << text;
        EXPECT_EQ(text.find("密码"), std::string::npos) << text;
        EXPECT_EQ(text.find("guess"), std::string::npos) << text;
        EXPECT_EQ(text.find("4711"), std::string::npos) << text;
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    }
}

TEST_F(DriverTest, AFieldThatTurnsMaskedDuringAWaitMasksWhatTheWaitFound) {
    auto* field = h.Find("Field")->GetComponent<host::InputField>();
    field->SetText("hunter2");
    // The change must come before the wait gives up at 1 s. Both the wanted text (4 characters)
    // and the found one (7) are then masked by the type the field has at the failure, not the one
    // it had when the step began.
    h.scene().scheduler().After(
        field, 0.5, [field] { field->contentType = host::InputField::ContentType::Password; });
    std::string error;
    EXPECT_EQ(Run("wait-text Field nope 1", &error), app::Driver::State::Failed);
    EXPECT_EQ(error, "t.txt:1: wait-text Field **** 1: found \"*******\" after 1 s");
}

}  // namespace
