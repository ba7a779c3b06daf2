// When the frame loop may skip drawing: SceneRenderer::NeedsRender against the scene host's
// real tree, widgets and event system, with a renderer that draws nothing. A settled scene
// asks for no frame; every kind of change that shows on screen asks for one frame, and once
// that frame is drawn, for none again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/SceneRenderer.h"
#include "host/EventSystem.h"
#include "host/Graphics.h"
#include "host/Harness.h"
#include "host/Input.h"
#include "host/InputField.h"
#include "host/Picture.h"
#include "host/Selectable.h"
#include "platform/Clock.h"

namespace {

// Counts how many frames a small scene asks to have drawn, using a real host::Harness and a
// gfx::SceneRenderer on top of a gfx::NullRenderer. The fixture loads the scene and runs it
// without drawing; a test then calls Render to record a baseline, changes something, and lets
// RunLoop step the harness and draw only when NeedsRender says so. A correct change gives a count
// of 1 on the next frame and 0 on the frames after it. Time comes from a manual clock installed as
// the process-wide default, so it must be uninstalled after each test.
constexpr float kWidth = 400, kHeight = 300;

// A label, a picture, a button, an input field and a scroll view with a long content.
constexpr const char* kScene = R"({"name": "Canvas", "rect": {"stretch": true},
  "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Label",
     "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [10, 250], "size": [200, 30]},
     "components": [{"type": "Text", "text": "Hello", "fontSize": 18, "color": "#202020"}]},
    {"name": "Picture",
     "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [220, 230], "size": [60, 60]},
     "components": [{"type": "Image", "color": "#FFFFFF"}]},
    {"name": "Button",
     "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [10, 180], "size": [120, 40]},
     "components": [{"type": "Image", "color": "#2080FF"}, {"type": "Button"}]},
    {"name": "Field",
     "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [150, 180], "size": [200, 40]},
     "components": [{"type": "Image", "color": "#EEEEEE"},
                    {"type": "InputField", "textComponent": "Field/Text", "text": "abc"}],
     "children": [{"name": "Text", "rect": {"stretch": true},
       "components": [{"type": "Text", "text": "", "fontSize": 18, "color": "#000000",
                       "alignment": "MiddleLeft"}]}]},
    {"name": "Scroll",
     "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [10, 10], "size": [200, 150]},
     "components": [{"type": "Image", "color": "#FAFAFA"}, {"type": "Mask"},
                    {"type": "ScrollRect", "content": "Scroll/Content", "horizontal": false,
                     "movementType": "Unrestricted", "inertia": false}],
     "children": [{"name": "Content",
       "rect": {"anchor": [0, 1], "pivot": [0, 1], "position": [0, 0], "size": [200, 600]},
       "components": [{"type": "Text", "text": "one\ntwo\nthree\nfour", "fontSize": 18}]}]}]})";

class RedrawTest : public ::testing::Test {
  protected:
    // The manual clock becomes the default before the harness and renderers are built, so whatever
    // asks for the default clock from then on gets its time. A scene that fails to load is a fatal
    // failure, and gtest then skips the test body but still calls TearDown.
    void SetUp() override {
        clock_ = std::make_shared<platform::ManualClock>(100.0);
        platform::Clock::SetDefault(clock_);
        harness_ = std::make_unique<host::Harness>(host::Vec2{kWidth, kHeight});
        text_ = std::make_shared<gfx::TextEngine>();
        null_ = std::make_unique<gfx::NullRenderer>(text_);
        scene_ = std::make_unique<gfx::SceneRenderer>(*null_);
        std::string error;
        ASSERT_TRUE(harness_->LoadJson(kScene, nullptr, &error)) << error;
        // Away from everything: no hover.
        host::Input::SetMousePosition({395, 295});
        // These frames run without a Render, so the scene is laid out while the renderer still has
        // nothing drawn, which the first test relies on.
        harness_->RunFrames(2);
    }
    // Users go before what they use: the scene renderer, then the harness, and last the default
    // clock, which would otherwise carry over into the next test.
    void TearDown() override {
        scene_.reset();
        harness_.reset();
        platform::Clock::SetDefault(nullptr);
    }
    // Reads the screen size anew on each call, so a SetScreenSize in a test reaches both
    // NeedsRender and Render. Framebuffer and logical sizes are equal, a pixel ratio of 1.
    gfx::SceneFrame Frame() const {
        gfx::SceneFrame f;
        f.framebufferWidth = static_cast<int>(harness_->scene().screenSize().x);
        f.framebufferHeight = static_cast<int>(harness_->scene().screenSize().y);
        f.logicalWidth = harness_->scene().screenSize().x;
        f.logicalHeight = harness_->scene().screenSize().y;
        return f;
    }
    bool NeedsRender() { return scene_->NeedsRender(harness_->scene(), Frame()); }
    void Render() { scene_->Render(harness_->scene(), Frame()); }
    // Runs `frames` frames the way the program's loop does: each draws only when asked to.
    // Returns how many drew.
    int RunLoop(int frames) {
        int drawn = 0;
        for (int i = 0; i < frames; ++i) {
            harness_->RunFrames(1);
            // The harness frame has to run first, so that the question is about the state after
            // input and updates. The comma keeps the count inside the condition: only a frame that
            // was drawn adds to it.
            if (NeedsRender()) Render(), ++drawn;
        }
        return drawn;
    }
    // Gives null when the path finds no object. The change table below dereferences the result
    // directly, so its paths and component types must match kScene.
    template <class T>
    T* Get(const char* path) {
        host::ViewObject* o = harness_->Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    std::shared_ptr<platform::ManualClock> clock_;
    std::unique_ptr<host::Harness> harness_;
    std::shared_ptr<gfx::TextEngine> text_;
    std::unique_ptr<gfx::NullRenderer> null_;
    std::unique_ptr<gfx::SceneRenderer> scene_;
};

TEST_F(RedrawTest, TheFirstFrameDrawsAndASettledSceneDrawsNoMore) {
    EXPECT_TRUE(NeedsRender()) << "nothing drawn yet";
    Render();
    EXPECT_EQ(RunLoop(90), 0);
    EXPECT_EQ(scene_->framesRendered(), 1u);
    // Values written again unchanged, as Update hooks do, show nothing new.
    Get<host::Text>("Label")->text = "Hello";
    // The same value as the "#2080FF" in kScene, so only a comparison by value, not a note that
    // something was written, can report no change.
    Get<host::Image>("Button")->color = host::Color::FromRgb(0x2080FF);
    EXPECT_EQ(RunLoop(3), 0);
}

TEST_F(RedrawTest, EveryChangeOnScreenDrawsOnceThenTheSceneSettles) {
    Render();
    ASSERT_EQ(RunLoop(3), 0);
    // 2 x 2 pixels of 4 bytes each make the 16 bytes. The test keeps this pointer so that a later
    // entry can replace the pixels while the image still holds the same object.
    auto picture = std::make_shared<host::Picture>(2, 2, std::vector<std::uint8_t>(16, 0x80),
                                                   std::string("test:grey"));
    // The entries run in order on one scene and build on each other: "picture replaced" needs the
    // picture that "picture arrives" assigned, and "shown" needs "hidden" before it.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"text", [&] { Get<host::Text>("Label")->text = "Hello again"; }},
        {"font size", [&] { Get<host::Text>("Label")->fontSize = 20; }},
        {"colour", [&] { Get<host::Text>("Label")->color = host::Color::FromRgb(0xFF0000); }},
        {"picture arrives", [&] { Get<host::Image>("Picture")->picture = picture; }},
        {"picture replaced", [&] { picture->Replace(2, 2, std::vector<std::uint8_t>(16, 0xFF)); }},
        {"fill", [&] { Get<host::Image>("Picture")->fillAmount = 0.5f; }},
        {"hover",
         [&] {
             // Inside the button, which spans x 10 to 130 and y 180 to 220.
             host::Input::SetMousePosition({60, 200});
         }},
        {"hover ends",
         [&] {
             host::Input::SetMousePosition({395, 295});
         }},
        {"hidden", [&] { harness_->Find("Picture")->SetActive(false); }},
        {"shown", [&] { harness_->Find("Picture")->SetActive(true); }},
        {"sibling order", [&] { harness_->Find("Label")->SetAsLastSibling(); }},
        {"moved",
         [&] {
             harness_->Find("Button")->SetAnchoredPosition({12, 180});
         }},
        {"scroll", [&] { ASSERT_TRUE(harness_->Wheel("Scroll", -1)); }},
        {"disabled graphic", [&] { Get<host::Image>("Picture")->SetEnabled(false); }},
        {"screen size",
         [&] {
             harness_->scene().SetScreenSize({kWidth + 20, kHeight});
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // A fatal assertion inside a change, as in "scroll", leaves only its lambda; the two
        // counts below are still checked.
        change();
        EXPECT_EQ(RunLoop(1), 1) << "the change draws";
        EXPECT_EQ(RunLoop(5), 0) << "and then the scene is settled again";
    }
}

TEST_F(RedrawTest, TheCaretDrawsWhenItBlinksAndWhenItMoves) {
    Render();
    ASSERT_TRUE(harness_->Click("Field"));
    auto* field = Get<host::InputField>("Field");
    ASSERT_TRUE(field && field->isFocused());
    EXPECT_EQ(RunLoop(1), 1) << "the caret shows";
    // On for the first half of each second, off for the second: a frame at each turn.
    clock_->Advance(0.3);
    // 0.3 s after the focus the caret is still in its on half, so the picture is the same. The
    // next steps reach 0.6 s (off), 0.9 s (still off) and 1.1 s (on again), and only those that
    // cross a half second draw.
    EXPECT_EQ(RunLoop(1), 0);
    clock_->Advance(0.3);
    EXPECT_EQ(RunLoop(1), 1) << "off";
    clock_->Advance(0.3);
    EXPECT_EQ(RunLoop(1), 0);
    clock_->Advance(0.2);
    EXPECT_EQ(RunLoop(1), 1) << "on again";
    // Typing moves it (and changes the label).
    host::Input::AddText("d");
    EXPECT_EQ(RunLoop(1), 1);
    EXPECT_EQ(RunLoop(3), 0);
    // Leaving the field takes the caret away.
    harness_->scene().events().SetSelected(nullptr);
    EXPECT_EQ(RunLoop(1), 1);
    // More than half a second, so a caret still blinking would have turned at least once.
    clock_->Advance(0.6);
    EXPECT_EQ(RunLoop(5), 0) << "no caret, no blink";
}

// A tile scrolled out of view is left out of the frame: changing it draws nothing, while a
// scroll that brings it back draws, and so does any change once it is in view.
TEST_F(RedrawTest, ChangesOutOfAScrollViewsViewportDrawNothing) {
    std::string error;
    ASSERT_TRUE(harness_->LoadJson(R"({"name": "Far",
      "rect": {"anchor": [0, 0], "pivot": [0, 0], "position": [10, 10], "size": [100, 40]},
      "components": [{"type": "Image", "color": "#FFFFFF"}]})",
                                   harness_->Find("Scroll/Content"), &error))
        << error;
    // The baseline is taken after the tile is added, so its arrival does not count as a change
    // below.
    Render();
    ASSERT_EQ(RunLoop(3), 0);
    auto* far = Get<host::Image>("Far");
    ASSERT_TRUE(far);
    far->color = host::Color::FromRgb(0xFF0000);
    // Content's top sits at the viewport's top, y 160, and it is 600 high, so its bottom is at
    // -440. The tile, 10 above that, spans -430 to -390, while the viewport starts at y 10: a gap
    // of 400 that a shadow of 4 cannot cross and one of 600 can.
    EXPECT_EQ(RunLoop(3), 0) << "the tile lies below the viewport";
    far->shadowSize = 4;
    EXPECT_EQ(RunLoop(3), 0) << "its shadow does not reach the viewport either";
    far->shadowSize = 600;
    EXPECT_EQ(RunLoop(1), 1) << "a shadow that reaches into view draws";
    far->shadowSize = 0;
    // Taking the shadow away needs a frame too, since the last one drawn still shows it.
    EXPECT_EQ(RunLoop(1), 1);
    EXPECT_EQ(RunLoop(3), 0);
    // Raises Content by 480, which puts the tile at y 50 to 90, inside the viewport's 10 to 160.
    harness_->Find("Scroll/Content")->SetAnchoredPosition({0, 480});
    EXPECT_EQ(RunLoop(1), 1) << "the scroll draws";
    far->color = host::Color::FromRgb(0x00FF00);
    EXPECT_EQ(RunLoop(1), 1) << "in view, its changes draw";
    EXPECT_EQ(RunLoop(3), 0);
}

TEST_F(RedrawTest, ARenderTextureOnScreenDrawsEveryFrame) {
    Render();
    host::ViewObject* view = harness_->scene().CreateObject("View", harness_->Find("Canvas"));
    view->SetIsRect(true);
    auto* shown = view->AddComponent<host::RawImage>();
    shown->renderTexture = std::make_shared<host::RenderTexture>(64, 64);
    // Nothing in the test touches the texture or the scene between frames; an active image with a
    // render texture is enough to ask for all ten.
    EXPECT_EQ(RunLoop(10), 10) << "a camera fills it anew every frame";
    view->SetActive(false);
    // One last frame removes the image from the screen before the scene can settle.
    EXPECT_EQ(RunLoop(1), 1);
    EXPECT_EQ(RunLoop(5), 0) << "hidden, it animates no more";
}

}  // namespace
