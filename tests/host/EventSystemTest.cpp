// The event system: hit testing in draw order, pointer events to the nearest handler, clicks
// and double clicks, drags (and a parent's drag cancelling the child's click), wheel, selection,
// touches, the Input state the frame loop feeds it from, and the keyboard order of forms (Tab,
// Shift+Tab, Enter).
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/EventSystem.h"
#include "host/Graphics.h"
#include "host/InputField.h"
#include "host/Keyboard.h"
#include "host/ScrollRect.h"
#include "host/Selectable.h"

using namespace host;
using hosttest::MakeCanvas;
using hosttest::MakeRect;

namespace {

// Holds the log the probe components write to and the tests compare as "object:event" strings. It
// is one static list for the whole program, so entries outlive a test: the fixture's constructor
// empties it, and Take() hands over what has gathered since the last call. Because whole lists are
// compared, the order of events counts as much as their presence.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Handles each pointer, drag, drop, scroll and selection event and logs it under its object's
// name. An object with a Probe is therefore the nearest handler for whatever happens on it or on a
// child that has no handler of its own.
struct Probe : Component,
               IPointerEnterHandler,
               IPointerExitHandler,
               IPointerDownHandler,
               IPointerUpHandler,
               IPointerClickHandler,
               IBeginDragHandler,
               IDragHandler,
               IEndDragHandler,
               IDropHandler,
               IScrollHandler,
               ISelectHandler,
               IDeselectHandler {
    // The click is logged before the throw, so the log shows that the handler ran even when it
    // fails.
    bool throwOnClick = false;
    void Note(const std::string& what) { Events().push_back(name() + ":" + what); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData& e) override {
        // The count is part of the entry: a quick second click on A reads "A:click2".
        Note("click" + std::to_string(e.clickCount));
        if (throwOnClick) throw std::runtime_error("handler failed");
    }
    void OnBeginDrag(PointerEventData&) override { Note("begindrag"); }
    void OnDrag(PointerEventData& e) override {
        // The casts cut off fractions, so the tests move the pointer by whole pixels to get exact
        // text.
        Note("drag " + std::to_string(int(e.delta.x)) + "," + std::to_string(int(e.delta.y)));
    }
    void OnEndDrag(PointerEventData&) override { Note("enddrag"); }
    void OnDrop(PointerEventData&) override { Note("drop"); }
    void OnScroll(PointerEventData& e) override {
        Note("scroll " + std::to_string(int(e.scrollDelta.y)));
    }
    void OnSelect() override { Note("select"); }
    void OnDeselect() override { Note("deselect"); }
};

// Only clicks (for the nearest-handler test).
struct ClickOnly : Component, IPointerClickHandler {
    void OnPointerClick(PointerEventData& e) override {
        Events().push_back(name() + ":click" + std::to_string(e.clickCount));
    }
};

class EventSystemTest : public hosttest::SceneTest {
  protected:
    // The list must be emptied here because it still holds what the previous test logged. The base
    // class has already made the scene by the time this body runs.
    EventSystemTest() {
        Events().clear();
        canvas = MakeCanvas(*scene, {1000, 800});
    }
    // The Image is what makes the box a target for hits. Without a probe it still takes the hit,
    // but events then go up to the nearest ancestor that handles them.
    ViewObject* Box(ViewObject* parent, const std::string& name, Rect r, bool probe = false) {
        ViewObject* o = MakeRect(*scene, parent, name, r);
        o->AddComponent<Image>();
        if (probe) o->AddComponent<Probe>();
        return o;
    }
    // Asks the event system directly, with no frame in between, so changes to order, sorting or
    // flags must count at once.
    std::string HitName(Vec2 p) {
        ViewObject* hit = scene->events().Raycast(p);
        return hit ? hit->name() : "-";
    }
    // Copies before clearing, so each expectation sees just the events since the previous Take().
    static std::vector<std::string> Take() {
        auto out = Events();
        Events().clear();
        return out;
    }
    // Input only stores the new state; the frame that follows is what turns it into events. The
    // same holds for the two button helpers, which is why press and release fall into separate
    // frames.
    void MouseTo(Vec2 p) {
        Input::SetMousePosition(p);
        Frames(1);
    }
    void MouseDown() {
        Input::PressMouseButton(0);
        Frames(1);
    }
    void MouseUp() {
        Input::ReleaseMouseButton(0);
        Frames(1);
    }
    ViewObject* canvas;
};

TEST_F(EventSystemTest, HitTestingFollowsDrawOrder) {
    Box(canvas, "Back", {0, 0, 500, 500});
    ViewObject* front = Box(canvas, "Front", {100, 100, 200, 200});
    Box(front, "Child", {50, 50, 50, 50});
    // Hidden, Ghost and Label each cover the whole canvas and come after Back and Front, so any
    // one of them would win at each point below if it were not passed over.
    ViewObject* hidden = Box(canvas, "Hidden", {0, 0, 1000, 800});
    hidden->SetActive(false);
    ViewObject* ghost = Box(canvas, "Ghost", {0, 0, 1000, 800});
    ghost->GetComponent<Image>()->raycastTarget = false;
    auto* label = MakeRect(*scene, canvas, "Label", {0, 0, 1000, 800})->AddComponent<Text>();
    (void)label;  // texts let the pointer through by default
    // An image outside any canvas, on an object that is not a rect, must not disturb the hit test.
    scene->CreateObject("NotUi")->AddComponent<Image>();

    struct Case {
        Vec2 p;
        const char* hit;
    };
    // Child spans 150 to 200 on both axes, so (170, 170) lies in Back, Front and Child and the
    // last drawn wins. (120, 120) is in Front but not in Child, and (600, 600) is only under
    // objects that let the pointer through.
    for (Case c : {Case{{10, 10}, "Back"}, Case{{120, 120}, "Front"}, Case{{170, 170}, "Child"},
                   Case{{600, 600}, "-"}}) {
        EXPECT_EQ(HitName(c.p), c.hit) << c.p.x << "," << c.p.y;
    }
    // Moving Front below Back takes Child along, so Back now wins at both points.
    front->SetAsFirstSibling();
    EXPECT_EQ(HitName({120, 120}), "Back") << "sibling order is draw order";
    EXPECT_EQ(HitName({170, 170}), "Back") << "children draw with their parent";
}

TEST_F(EventSystemTest, HitTestingFollowsCanvasSortingAndOverrideSorting) {
    Box(canvas, "Base", {0, 0, 400, 400});
    // A second root canvas drawn earlier in scene order but with a higher sorting order.
    ViewObject* popupCanvas = scene->CreateObject("Popups");
    popupCanvas->SetIsRect(true);
    auto* pc = popupCanvas->AddComponent<Canvas>();
    ViewObject* popup = Box(popupCanvas, "Popup", {0, 0, 200, 200});
    // With both sorting orders at 0 the scene order decides, so Base, in the later canvas, is hit
    // first.
    popupCanvas->SetAsFirstSibling();
    EXPECT_EQ(HitName({100, 100}), "Base");
    pc->sortingOrder = 5;
    EXPECT_EQ(HitName({100, 100}), "Popup") << "a sorting order changed at run time counts";
    pc->sortingOrder = 0;
    EXPECT_EQ(HitName({100, 100}), "Base");

    // A nested canvas with override sorting draws at its own order.
    auto* nested = popup->AddComponent<Canvas>();
    nested->overrideSorting = true;
    nested->sortingOrder = 10;
    // The popup's root canvas is back at 0 here, so only the nested canvas's own order of 10 can
    // put Popup above Base.
    EXPECT_EQ(HitName({100, 100}), "Popup");
    // Above is the last child of the base canvas and shares the area from 0 to 100 with Popup. It
    // wins there only once Popup falls back to order 0.
    Box(canvas, "Above", {0, 0, 100, 100});
    EXPECT_EQ(HitName({50, 50}), "Popup");
    nested->overrideSorting = false;
    EXPECT_EQ(HitName({50, 50}), "Above") << "back to the order of its parent canvas";

    // Turning raycasts off at run time lets the pointer through.
    popup->GetComponent<Image>()->raycastTarget = false;
    // Raising the popup canvas again shows that Base is hit because of the raycast flag and not
    // because of the order. (150, 150) also lies outside Above.
    pc->sortingOrder = 5;
    EXPECT_EQ(HitName({150, 150}), "Base");
}

TEST_F(EventSystemTest, MasksClipHitsAndRotatedElementsHitTheirShape) {
    ViewObject* view = Box(canvas, "View", {100, 100, 200, 200});
    view->AddComponent<Mask>();
    // On the canvas this spans x 50 to 350 and y 50 to 150, while the mask spans 100 to 300. So
    // (60, 60) is inside the child but cut off, and (150, 250) is above the child, where only View
    // is left.
    Box(view, "Inside", {-50, -50, 300, 100});
    EXPECT_EQ(HitName({150, 120}), "Inside");
    EXPECT_EQ(HitName({60, 60}), "-") << "the part outside the mask takes no hits";
    EXPECT_EQ(HitName({150, 250}), "View");

    // A 200x20 bar turned 45 degrees: its bounding box is much larger than the bar.
    ViewObject* bar = Box(canvas, "Bar", {0, 0, 200, 20});
    // The pivot goes to the middle first, so that the position below places the bar's centre at
    // (600, 400) and the turn is about that centre.
    bar->SetPivot({0.5f, 0.5f});
    bar->SetAnchoredPosition({600, 400});
    bar->SetLocalEulerAngles({0, 0, 45});
    EXPECT_EQ(HitName({600, 400}), "Bar");
    // 50 right and 50 up is about 70.7 along the turned bar, within its half length of 100.
    EXPECT_EQ(HitName({650, 450}), "Bar");
    // The offset (60, -10) is about 35 along the bar but 49 across it, far beyond its half height
    // of 10. The bounds reach about 78 from the centre each way, so a test against them alone
    // would hit.
    EXPECT_EQ(HitName({660, 390}), "-") << "inside the bounds, outside the turned bar";

    // A turned mask clips by its shape too.
    view->SetPivot({0.5f, 0.5f});
    // The centre stays at (200, 200), where it was before the pivot changed, so the mask only
    // turns.
    view->SetAnchoredPosition({200, 200});
    view->SetLocalEulerAngles({0, 0, 45});
    EXPECT_EQ(HitName({200, 200}), "View");
    // Turned back by 45 degrees, this is the middle of the mask's lower edge, (100, 0) in View's
    // own space, which Inside covers.
    EXPECT_EQ(HitName({270.7f, 129.3f}), "Inside");
    // In View's own space this is about (-10, 40): still in Inside, which starts at x -50, but 10
    // left of the mask's edge.
    EXPECT_EQ(HitName({164.6f, 79.8f}), "-") << "inside the mask's bounds, outside its shape";
}

TEST_F(EventSystemTest, PointerEventsGoToTheNearestHandler) {
    ViewObject* panel = Box(canvas, "Panel", {100, 100, 300, 300}, true);
    ViewObject* icon = Box(panel, "Icon", {10, 10, 50, 50});
    (void)icon;
    MouseTo({500, 500});
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(scene->events().IsPointerOverUI());
    MouseTo({120, 120});  // over Icon, which has no handler of its own
    EXPECT_EQ(Take(), (std::vector<std::string>{"Panel:enter"}));
    EXPECT_TRUE(scene->events().IsPointerOverUI());
    MouseTo({300, 300});
    EXPECT_TRUE(Take().empty()) << "still inside the panel";
    MouseDown();
    // The selection changes before the press is reported, so a down handler already finds its
    // object selected.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Panel:select", "Panel:down"}));
    EXPECT_EQ(scene->events().selected(), panel);
    MouseUp();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Panel:up", "Panel:click1"}));
    MouseTo({600, 600});
    EXPECT_EQ(Take(), (std::vector<std::string>{"Panel:exit"}));
    MouseDown();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Panel:deselect"}))
        << "pressing outside clears the selection";
    EXPECT_EQ(scene->events().selected(), nullptr);
    MouseUp();
    EXPECT_TRUE(Take().empty());

    // Released elsewhere: up, but no click.
    MouseTo({150, 150});
    MouseDown();
    Take();
    MouseTo({700, 700});
    MouseUp();
    // The long move also starts a drag on the panel, whose events are in this list too, so the
    // test counts the two entries it cares about instead of comparing the whole list.
    auto calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Panel:up"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Panel:click1"), 0);
}

TEST_F(EventSystemTest, ClickCountCountsQuickClicksOnTheSameObject) {
    ViewObject* a = Box(canvas, "A", {0, 0, 100, 100});
    a->AddComponent<ClickOnly>();
    ViewObject* b = Box(canvas, "B", {200, 0, 100, 100});
    b->AddComponent<ClickOnly>();
    // Each click takes three frames, short enough for the next one to count as a follow-up.
    auto click = [&](Vec2 p) {
        MouseTo(p);
        MouseDown();
        MouseUp();
    };
    click({50, 50});
    click({50, 50});
    click({50, 50});
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:click1", "A:click2", "A:click3"}));
    scene->Frame(1.0f);  // a pause
    click({50, 50});
    // The click on B starts a new count, so the next click on A is a first click again, however
    // quickly it comes.
    click({250, 50});
    click({50, 50});
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:click1", "B:click1", "A:click1"}));
}

TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndDropsOnTheTarget) {
    ViewObject* source = Box(canvas, "Source", {0, 0, 100, 100}, true);
    ViewObject* target = Box(canvas, "Target", {300, 0, 100, 100}, true);
    (void)source;
    (void)target;
    MouseTo({50, 50});
    MouseDown();
    Take();
    // Only 5 pixels from the press, so nothing is reported yet, though the pointer has moved.
    MouseTo({55, 50});
    EXPECT_TRUE(Take().empty()) << "below the drag threshold";
    MouseTo({80, 50});
    // The start and the first drag come in one frame. The delta is the movement since the last
    // frame, 80 - 55 = 25, not the 30 pixels since the press.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Source:begindrag", "Source:drag 25,0"}));
    MouseTo({350, 60});
    auto calls = Take();
    // Enter and exit go on during a drag, ahead of the drag event, which still goes to Source: 350
    // - 80 = 270 and 60 - 50 = 10.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"Source:exit", "Target:enter", "Source:drag 270,10"}));
    MouseUp();
    // The drop comes before the end of the drag, so the target can act while the source still
    // counts as dragged. Source gets no click, as the release is over another object.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Source:up", "Target:drop", "Source:enddrag"}));
}

TEST_F(EventSystemTest, ADragTakenByAParentScrollViewCancelsTheChildsClick) {
    ViewObject* view = Box(canvas, "Scroll", {0, 0, 400, 400});
    auto* scroll = view->AddComponent<ScrollRect>();
    ViewObject* content = MakeRect(*scene, view, "Content", {0, -400, 400, 800});
    scroll->content = content;
    // Vertical only, without limits or inertia, so the content moves by just the pointer's
    // distance and the sums below are exact.
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    scroll->inertia = false;
    // On the canvas the item spans y 200 to 300, since the content starts at -400, so the press at
    // 250 lands on the button.
    ViewObject* item = Box(content, "Item", {0, 600, 400, 100});
    auto* button = item->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });

    MouseTo({200, 250});
    MouseDown();
    EXPECT_EQ(button->currentState(), Selectable::State::Pressed);
    for (float y : {260.0f, 280.0f, 300.0f}) MouseTo({200, y});
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_NE(button->currentState(), Selectable::State::Pressed) << "the press was taken away";
    MouseUp();
    // The item has moved along to y 240 to 340 and is still under the pointer at 300, so it is the
    // drag, not a release elsewhere, that stops the click.
    EXPECT_EQ(clicks, 0);
    // The content follows the pointer from where the drag began (the first 10 pixels only
    // decided that this is a drag).
    EXPECT_NEAR(content->anchoredPosition().y, -400 + 40, 1e-3);
    EXPECT_FALSE(scroll->isDragging());

    // A plain click still clicks, and the wheel scrolls the view from over the button.
    MouseTo({200, 330});
    MouseDown();
    MouseUp();
    EXPECT_EQ(clicks, 1);
    Input::AddScroll({0, -1});
    Frames(1);
    // Wheel down moves the content up, by the sensitivity for one step, from the -360 where the
    // drag left it.
    EXPECT_NEAR(content->anchoredPosition().y, -360 + scroll->scrollSensitivity, 1e-3);
}

TEST_F(EventSystemTest, WheelGoesToTheNearestScrollHandler) {
    ViewObject* panel = Box(canvas, "Panel", {0, 0, 300, 300}, true);
    Box(panel, "Child", {0, 0, 100, 100});
    MouseTo({50, 50});
    Take();
    Input::AddScroll({0, 2});
    Input::AddScroll({0, 1});
    Frames(1);
    // Two wheel movements in one frame add up to a single event, 2 + 1 = 3, and pass from Child up
    // to Panel.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Panel:scroll 3"}));
    Frames(1);
    EXPECT_TRUE(Take().empty()) << "the wheel is per frame";
}

TEST_F(EventSystemTest, TouchesTapAndDrag) {
    ViewObject* a = Box(canvas, "A", {0, 0, 100, 100}, true);
    (void)a;
    // A touch that begins and ends within one frame still clicks.
    Input::TouchDown(0, {50, 50});
    Input::TouchUp(0, {50, 50});
    Frames(1);
    // The whole life of the touch is played out in one frame. Unlike the mouse, a lifted finger is
    // no longer over anything, so an exit follows the click.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:enter", "A:select", "A:down", "A:up", "A:click1",
                                                "A:exit"}));
    EXPECT_EQ(Input::touchCount(), 0) << "ended touches are dropped at the end of the frame";

    Frames(15);  // later than a double tap
    Input::TouchDown(3, {50, 50});
    Frames(1);
    EXPECT_TRUE(scene->events().IsPointerOverUI(3));
    // Without a finger id the question is about the mouse, which a touch does not stand in for.
    EXPECT_FALSE(scene->events().IsPointerOverUI());
    Input::TouchMove(3, {90, 50});
    Frames(1);
    // The finger lifts 5 pixels further on, and that last movement is still delivered as a drag
    // before the up.
    Input::TouchUp(3, {95, 50});
    Frames(1);
    auto calls = Take();
    // No select this time, as A is still selected from the first tap. A handles the drag itself
    // and the finger lifts over A, so the click survives and A is also its own drop target.
    EXPECT_EQ(calls, (std::vector<std::string>{"A:enter", "A:down", "A:begindrag", "A:drag 40,0",
                                               "A:drag 5,0", "A:up", "A:click1", "A:drop",
                                               "A:enddrag", "A:exit"}));
    EXPECT_FALSE(scene->events().IsPointerOverUI(3));
}

// Each finger's state ends when it lifts; the click count still carries from one tap to the
// next, whichever finger makes it, but two fingers that are down together are no double tap.
TEST_F(EventSystemTest, TouchTapsCountDoubleTaps) {
    Box(canvas, "A", {0, 0, 100, 100}, true);
    Box(canvas, "B", {200, 0, 100, 100}, true);
    // Reads the log through Take(), so the other events of the taps are thrown away as well and
    // each check starts afresh.
    auto clicks = [] {
        std::vector<std::string> out;
        for (const std::string& call : Take())
            if (call.find(":click") != std::string::npos) out.push_back(call);
        return out;
    };
    auto tap = [&](int finger, Vec2 p) {
        Input::TouchDown(finger, p);
        Frames(1);
        Input::TouchUp(finger, p);
        Frames(1);
    };
    tap(0, {50, 50});
    tap(4, {52, 48});
    EXPECT_EQ(clicks(), (std::vector<std::string>{"A:click1", "A:click2"}))
        << "a second finger id for the second tap (SDL numbers fingers as it likes)";

    Frames(15);  // half a second
    tap(0, {50, 50});
    EXPECT_EQ(clicks(), (std::vector<std::string>{"A:click1"})) << "too late for a double tap";
    tap(0, {250, 50});
    EXPECT_EQ(clicks(), (std::vector<std::string>{"B:click1"})) << "another object";

    Frames(15);
    // The second finger is already down when the first one clicks, so neither click follows the
    // other and both count as a first.
    Input::TouchDown(0, {40, 40});
    Input::TouchDown(1, {60, 60});
    Frames(1);
    Input::TouchUp(0, {40, 40});
    Input::TouchUp(1, {60, 60});
    Frames(1);
    EXPECT_EQ(clicks(), (std::vector<std::string>{"A:click1", "A:click1"}))
        << "two fingers put down together";
}

TEST_F(EventSystemTest, HandlerExceptionsAreLoggedAndTheFrameGoesOn) {
    hosttest::LogCapture log;
    ViewObject* a = Box(canvas, "A", {0, 0, 100, 100}, true);
    a->GetComponent<Probe>()->throwOnClick = true;
    MouseTo({50, 50});
    MouseDown();
    // An exception from a handler must not leave the frame, or one bad handler would stop the
    // whole loop.
    EXPECT_NO_THROW(MouseUp());
    EXPECT_TRUE(log.Contains("handler failed"));
    EXPECT_TRUE(log.Contains("Canvas/A"));
    // The next frame must still deliver events to the same object after its handler threw.
    MouseTo({500, 500});
    EXPECT_EQ(Take().back(), "A:exit");
}

TEST_F(EventSystemTest, InputStatePerFrame) {
    // From here on Input is driven by hand without running the scene, so EndFrame() marks where
    // one frame's state ends and the next begins.
    Input::PressKey(Key::Escape);
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    EXPECT_FALSE(Input::GetKeyDown(Key::Home));
    Input::EndFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape)) << "down only in its frame";
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    // As a repeated key event for a held key would do; without this rule, holding a key would act
    // again and again.
    Input::PressKey(Key::Escape);
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape)) << "a held key does not go down again";
    Input::ReleaseKey(Key::Escape);
    EXPECT_FALSE(Input::GetKey(Key::Escape));

    Input::SetMousePosition({3, 4});
    EXPECT_TRUE(Input::mousePresent());
    EXPECT_EQ(Input::mousePosition(), (Vec2{3, 4}));
    Input::PressMouseButton(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonUp(1));
    Input::ReleaseMouseButton(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(7));
    // Scroll adds up per axis within a frame: (0, 1) and (1, 1) give (1, 2).
    Input::AddScroll({0, 1});
    Input::AddScroll({1, 1});
    EXPECT_EQ(Input::mouseScrollDelta(), (Vec2{1, 2}));
    Input::AddText("é");
    EXPECT_EQ(Input::inputString(), "é");
    Input::EndFrame();
    EXPECT_FALSE(Input::GetMouseButtonUp(1));
    EXPECT_EQ(Input::mouseScrollDelta(), (Vec2{0, 0}));
    EXPECT_EQ(Input::inputString(), "");

    // Touch phases: began, stationary, moved, ended, and gone.
    Input::TouchDown(1, {10, 10});
    Input::TouchDown(2, {20, 20});
    // GetTouch() takes a position in the list, not a finger id: finger 1 is at 0 and finger 2 at
    // 1.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetTouch(0).began);
    Input::EndFrame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_FALSE(Input::GetTouch(0).began);
    Input::TouchMove(1, {15, 12});
    // The last argument marks the touch as canceled, not ended. It stays in the list until the
    // frame ends so that it can still be seen.
    Input::TouchUp(2, {20, 20}, true);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{5, 2}));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    Input::EndFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{0, 0}));
    Input::TouchUp(1, {15, 12});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::EndFrame();
    EXPECT_EQ(Input::touchCount(), 0);
    // 0 is also a real finger id, so touchCount() and not the id tells whether a touch is there.
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "out of range gives an empty touch";
}

}  // namespace

namespace {

// ---- the keyboard order of a form: Tab, Shift+Tab, Enter

class FormKeysTest : public EventSystemTest {
  protected:
    // Four fields stacked downwards, F0 at y 600 and F3 at 390. No tab order is set here; each
    // test that uses Tab makes its own.
    FormKeysTest() {
        for (int i = 0; i < 4; ++i) {
            ViewObject* o = Box(canvas, "F" + std::to_string(i), {0, 600.0f - 70 * i, 300, 50});
            fields.push_back(o->AddComponent<InputField>());
        }
        Frames(1);
    }
    // The handlers use this fixture's members: the scene goes first.
    ~FormKeysTest() override { scene.reset(); }
    // Shift goes down before the key and up after it, so it is held in the frame that sees the
    // key. The release matters too: a key still held would not count as pressed the next time.
    void Press(Key key, bool shift = false) {
        if (shift) Input::PressKey(Key::Shift);
        Input::PressKey(key);
        Frames(1);
        Input::ReleaseKey(key);
        if (shift) Input::ReleaseKey(Key::Shift);
        Frames(1);
    }
    // The one field that is editing, or "-".
    std::string Focused() {
        // If two fields were editing at once this would give "F0+F1", which matches no expected
        // name, so each check also proves that just one has the focus.
        std::string out = "-";
        for (InputField* f : fields)
            if (f->isFocused()) out = out == "-" ? f->name() : out + "+" + f->name();
        return out;
    }
    std::vector<InputField*> fields;
    std::vector<std::string> submits, ends;
};

TEST_F(FormKeysTest, TabAndShiftTabFollowTheOrderAndWrapAround) {
    // The null entry is passed over, which leaves the ring F0, F1, F2 and back to F0.
    Selectable::SetTabOrder({fields[0], fields[1], nullptr, fields[2]});
    fields[0]->Select();
    EXPECT_EQ(scene->events().selected(), fields[0]->viewObject());
    EXPECT_EQ(Focused(), "F0");
    struct Step {
        bool shift;
        const char* focused;
    };
    for (const Step& s : {Step{false, "F1"}, Step{false, "F2"}, Step{false, "F0"}, Step{true, "F2"},
                          Step{true, "F1"}}) {
        Press(Key::Tab, s.shift);
        EXPECT_EQ(Focused(), s.focused) << (s.shift ? "Shift+Tab" : "Tab");
        EXPECT_EQ(scene->events().selected()->name(), s.focused);
    }
    // F3 is in no order: Tab there does nothing.
    fields[3]->Select();
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "F3");
}

TEST_F(FormKeysTest, TabPassesOverFieldsThatCannotTakeTheSelection) {
    Selectable::SetTabOrder({fields[0], fields[1], fields[2], fields[3]});
    fields[1]->SetInteractable(false);
    fields[2]->viewObject()->SetActive(false);
    fields[0]->Select();
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "F3");
    // Going back from F3 passes over F2 and F1 in the same way and ends at F0.
    Press(Key::Tab, true);
    EXPECT_EQ(Focused(), "F0");
    // With every other field out of reach, Tab stays.
    fields[3]->SetInteractable(false);
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "F0");
    // A chain that loops without coming back (F0 → F1 → F3 → F1 …, neither can take it) ends
    // too.
    fields[3]->selectOnNext = fields[1];
    fields[1]->selectOnNext = fields[3];
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "F0");
}

TEST_F(FormKeysTest, EnterSubmitsOnceAndAFieldFocusedBySubmitWaitsForTheNextEnter) {
    for (InputField* f : fields) {
        // The move happens inside the submit, in the frame where Enter is still new. F1 must not
        // take that same press as its own, or one Enter would run through the whole form.
        f->onSubmit.Add([this, f](const std::string& text) {
            submits.push_back(f->name() + "=" + text);
            // As a form does: Enter in a field moves on to the next one.
            if (Selectable* next = f->FindSelectableOnNext()) next->Select();
        });
        f->onEndEdit.Add([this, f](const std::string&) { ends.push_back(f->name()); });
    }
    Selectable::SetTabOrder({fields[0], fields[1], fields[2]});
    fields[0]->Select();
    Input::AddText("ann");
    Frames(1);
    Press(Key::Enter);
    EXPECT_EQ(submits, (std::vector<std::string>{"F0=ann"}));
    EXPECT_EQ(Focused(), "F1") << "the field the submit moved to keeps editing";
    Press(Key::Enter);
    // An empty field submits too, with empty text.
    EXPECT_EQ(submits, (std::vector<std::string>{"F0=ann", "F1="}));
    EXPECT_EQ(Focused(), "F2");

    // Tab and a click elsewhere end the edit without submitting.
    Press(Key::Tab);
    fields[3]->Select();
    EXPECT_EQ(submits.size(), 2u);
    // Tab from F2 wraps round to F0, and selecting F3 then ends F0 a second time, at once and
    // without a frame. The submits stay at two.
    EXPECT_EQ(ends, (std::vector<std::string>{"F0", "F1", "F2", "F0"}));

    // A multi-line field takes Enter as a new line, never as a submit.
    fields[3]->lineType = InputField::LineType::MultiLineNewline;
    Press(Key::Enter);
    EXPECT_EQ(submits.size(), 2u);
    EXPECT_EQ(Focused(), "F3");
}

TEST_F(FormKeysTest, OnScreenKeyboardDoneSubmitsAndCancelOnlyEndsTheEdit) {
    // This switch is static and outlasts the test, so it is turned off again at the end. The
    // checks in between are EXPECTs, which do not leave early, so that line is reached even when
    // one fails.
    TouchScreenKeyboard::SetSupported(true);
    fields[0]->onSubmit.Add([this](const std::string& text) { submits.push_back(text); });
    fields[0]->Select();
    TouchScreenKeyboard::ReportDone();
    Frames(1);
    EXPECT_EQ(submits.size(), 1u);
    EXPECT_EQ(Focused(), "-");
    // Enter on a desktop keyboard while the phone keyboard is open: one submit, not two.
    fields[0]->Select();
    // Both signals arrive before one frame and must count as one, taking the total from 1 to 2.
    Input::PressKey(Key::Enter);
    TouchScreenKeyboard::ReportDone();
    Frames(1);
    Input::ReleaseKey(Key::Enter);
    EXPECT_EQ(submits.size(), 2u);
    fields[0]->Select();
    TouchScreenKeyboard::ReportCanceled();
    Frames(1);
    EXPECT_EQ(submits.size(), 2u);
    EXPECT_EQ(Focused(), "-");
    TouchScreenKeyboard::SetSupported(false);
}

}  // namespace
