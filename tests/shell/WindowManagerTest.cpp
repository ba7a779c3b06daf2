/*
 * Drives the window manager through its opening and closing calls and checks the stack lists, the
 * draw order, what is visible and which hooks ran. The hooks write to one shared log, so tests
 * empty it just before the action under test and then compare everything logged since. Frames are
 * run between steps because a window counts as started only after its first frame, and a destroyed
 * object goes away at the end of a frame. Each test boots the shell before it opens anything.
 */
#include <algorithm>

#include "ShellFixture.h"
#include "host/Canvas.h"

namespace {

// Returns the log so far and leaves it empty. The plain auto makes a copy, which has to be taken
// before the clear.
std::vector<std::string> TakeLog() {
    auto log = HookLog();
    HookLog().clear();
    return log;
}

using Log = std::vector<std::string>;

TEST_F(ShellTest, FirstWindowOpensBeforeTheManagersFirstFrame) {
    // Has to be set before Boot, since the window is expected to be open as soon as Boot returns.
    wm->FirstWindowType = kFull;
    Boot();
    ASSERT_EQ(wm->openedWindowList.size(), 1u);
    AWindowBase* w = wm->curOpenedWindow.Get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->WinType, kFull);
    EXPECT_EQ(w->viewObject()->name(), "Full(Clone)");
    EXPECT_EQ(w->viewObject()->parent(), screenParent);
    // A first opening gives OnOpen and then OnActive, with no OnRefresh.
    EXPECT_EQ(TakeLog(), (Log{"Full(Clone):OnOpen", "Full(Clone):OnActive"}));
}

TEST_F(ShellTest, UnregisteredOrUnloadableTypesOpenNothing) {
    Boot();
    // Each type fails in its own way, yet all three must give null and leave no entry in either
    // list and no current window.
    for (EWindowType t : {kMissing, kBroken, kNoWindow}) {
        EXPECT_EQ(WindowManager::OpenWindow(t), nullptr);
    }
    EXPECT_TRUE(wm->openedWindowList.empty());
    EXPECT_TRUE(wm->singleWindowList.empty());
    EXPECT_EQ(wm->curOpenedWindow.Get(), nullptr);
    // Destruction takes effect at the end of a frame, so the search below means something only
    // after one has run.
    harness->RunFrames(1);
    // Nothing of the window-less template stays in the scene.
    EXPECT_EQ(harness->Find("NoWindow(Clone)"), nullptr);
}

TEST_F(ShellTest, UIWindowsArePlacedOverTheScreen) {
    Boot();
    auto* w = Open(kFull);
    ASSERT_NE(w, nullptr);
    auto* o = w->viewObject();
    EXPECT_EQ(o->layer(), "UI");
    EXPECT_EQ(o->GetComponent<host::Canvas>()->renderMode,
              host::Canvas::RenderMode::ScreenSpaceOverlay);
    harness->RunFrames(1);
    host::Rect r = o->WorldRect();
    EXPECT_NEAR(r.x, 0, 0.5);
    EXPECT_NEAR(r.y, 0, 0.5);
    EXPECT_NEAR(r.width, 1440, 0.5);
    EXPECT_NEAR(r.height, 2560, 0.5);
    // Overlay windows keep scale 1, unlike the local and world ones, which are shrunk to 0.01.
    EXPECT_EQ(o->localScale(), (host::Vec3{1, 1, 1}));
}

TEST_F(ShellTest, LocalAndWorldWindowsGoUnderTheirOwnParents) {
    Boot();
    AWindowBase* local = WindowManager::OpenWindow(kLocal, {4, 5, 6}, {});
    AWindowBase* world = WindowManager::OpenWindow(kWorld, {1, 2, 3}, {});
    ASSERT_TRUE(local && world);
    EXPECT_EQ(local->viewObject()->parent(), localParent);
    EXPECT_EQ(world->viewObject()->parent(), worldParent);
    // The two kinds share render mode and scale; what sets them apart is the parent. At 0.01, 100
    // canvas units span one unit of the parent in x and y, while z keeps its scale.
    for (AWindowBase* w : {local, world}) {
        EXPECT_EQ(w->viewObject()->GetComponent<host::Canvas>()->renderMode,
                  host::Canvas::RenderMode::WorldSpace);
        EXPECT_EQ(w->viewObject()->localScale(), (host::Vec3{0.01f, 0.01f, 1}));
    }
    // The position is not shrunk along with the window: an x of 4 stays 4 in the parent's space.
    EXPECT_NEAR(local->viewObject()->localPosition().x, 4, 1e-4);
}

TEST_F(ShellTest, WorldWindowsGoUnderTheWorldParentScaledDown) {
    Boot();
    AWindowBase* w = WindowManager::OpenWindow(kWorld, {1, 2, 3}, {});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->viewObject()->parent(), worldParent);
    // Overlay windows are put on the UI layer instead.
    EXPECT_EQ(w->viewObject()->layer(), "Default");
    EXPECT_EQ(w->viewObject()->GetComponent<host::Canvas>()->renderMode,
              host::Canvas::RenderMode::WorldSpace);
    EXPECT_EQ(w->viewObject()->localScale(), (host::Vec3{0.01f, 0.01f, 1}));
    host::Vec3 p = w->viewObject()->localPosition();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
}

TEST_F(ShellTest, OpeningATypeOnTheStackMovesItToTheTopAndRefreshes) {
    Boot();
    auto* a = Open(kFull);
    harness->RunFrames(1);  // a has had its first frame: it is started
    auto* b = Open(kPartial);
    ASSERT_TRUE(a && b);
    harness->RunFrames(1);
    // Drops the hooks of the two openings, so the comparison below sees just the reopening.
    TakeLog();
    auto* again = Open(kFull, {WindowArg(std::string("x"))});
    EXPECT_EQ(again, a);
    // The window is moved, not added again: the list goes from a, b to b, a and its size stays 2.
    EXPECT_EQ(wm->openedWindowList.size(), 2u);
    EXPECT_EQ(wm->openedWindowList.back().Get(), a);
    EXPECT_EQ(wm->curOpenedWindow.Get(), a);
    // a was not deactivated (b is not full), so it only refreshes; b below it is hidden.
    EXPECT_EQ(TakeLog(), (Log{"Partial(Clone):OnDeactive", "Full(Clone):OnRefresh"}));
    EXPECT_FALSE(b->viewObject()->activeSelf());
    // The size is asserted first because the next line indexes the arguments. They are those of
    // the latest opening.
    ASSERT_EQ(a->lastArgs.size(), 1u);
    EXPECT_EQ(ToString(a->lastArgs[0]), "x");
}

TEST_F(ShellTest, FullWindowHidesAndDeactivatesBelowAndClosingRestores) {
    Boot();
    auto* a = Open(kFull);
    auto* b = Open(kPartial);
    harness->RunFrames(1);
    auto* c = Open(kFull2);
    ASSERT_TRUE(a && b && c);
    harness->RunFrames(1);
    // The new full window covers everything under it, so both a and b are hidden and also
    // deactivated.
    EXPECT_FALSE(a->viewObject()->activeSelf());
    EXPECT_FALSE(b->viewObject()->activeSelf());
    EXPECT_FALSE(a->IsActived());
    EXPECT_FALSE(b->IsActived());
    TakeLog();

    WindowManager::CloseWindow(c);
    // Shown and reactivated from the top down to the first full window (a).
    EXPECT_EQ(TakeLog(), (Log{"Full2(Clone):OnDeactive", "Full2(Clone):OnClose",
                              "Partial(Clone):OnActive", "Full(Clone):OnActive"}));
    EXPECT_TRUE(a->viewObject()->activeSelf());
    EXPECT_TRUE(b->viewObject()->activeSelf());
    EXPECT_FALSE(c->viewObject()->activeSelf());
    // The topmost remaining window becomes current, here b, although a was reactivated too.
    EXPECT_EQ(wm->curOpenedWindow.Get(), b);
    // A closed window of this kind is hidden and kept in this list, not destroyed, so c is still a
    // valid pointer here.
    ASSERT_EQ(wm->closeWindowList.size(), 1u);
    EXPECT_EQ(wm->closeWindowList[0].Get(), c);
}

// Bottom to top: partial, full, partial, full. Closing the top shows and reactivates the
// windows below down to the first full one and stops there: the bottom partial window, under
// that full window, stays hidden and inactive.
TEST_F(ShellTest, ClosingStopsTheWalkAtTheFirstFullWindow) {
    Boot();
    auto* p1 = Open(kPartial);
    harness->RunFrames(1);
    auto* f1 = Open(kFull);
    harness->RunFrames(1);
    auto* p2 = Open(kPartial2);
    harness->RunFrames(1);
    auto* f2 = Open(kFull2);
    ASSERT_TRUE(p1 && f1 && p2 && f2);
    harness->RunFrames(1);
    // p1 has been covered since f1 opened; f2 then covers p2 and f1 as well.
    for (auto* w : {p1, f1, p2}) {
        EXPECT_FALSE(w->viewObject()->activeSelf());
        EXPECT_FALSE(w->IsActived());
    }
    TakeLog();
    WindowManager::CloseWindow(f2);
    EXPECT_EQ(TakeLog(), (Log{"Full2(Clone):OnDeactive", "Full2(Clone):OnClose",
                              "Partial2(Clone):OnActive", "Full(Clone):OnActive"}));
    EXPECT_TRUE(p2->viewObject()->activeSelf());
    EXPECT_TRUE(f1->viewObject()->activeSelf());
    EXPECT_FALSE(p1->viewObject()->activeSelf());
    EXPECT_FALSE(p1->IsActived());
    EXPECT_EQ(wm->curOpenedWindow.Get(), p2);

    // Closing down to f1 leaves p1 covered still; closing f1 uncovers it.
    WindowManager::CloseWindow(p2);
    // f1 is still open above p1 and is full, so removing p2 changes nothing for p1.
    EXPECT_FALSE(p1->viewObject()->activeSelf());
    TakeLog();
    WindowManager::CloseWindow(f1);
    // No full window is left below f1, so the walk reaches the bottom of the list and p1 comes
    // back.
    EXPECT_EQ(TakeLog(),
              (Log{"Full(Clone):OnDeactive", "Full(Clone):OnClose", "Partial(Clone):OnActive"}));
    EXPECT_TRUE(p1->viewObject()->activeSelf());
    EXPECT_EQ(wm->curOpenedWindow.Get(), p1);
}

TEST_F(ShellTest, NonFullWindowLeavesWindowsBelowVisibleAndActive) {
    Boot();
    auto* a = Open(kFull);
    harness->RunFrames(1);
    auto* b = Open(kPartial);
    ASSERT_TRUE(a && b);
    // Because a stays active under a partial window, bringing it to the top later gives a refresh
    // without a second OnActive.
    EXPECT_TRUE(a->viewObject()->activeSelf());
    EXPECT_TRUE(a->IsActived());
}

TEST_F(ShellTest, DrawOrdersAreOneToNFromTheBottomAfterEveryOpening) {
    Boot();
    Open(kFull);
    Open(kPartial);
    Open(kFull2);
    // The list was Full, Partial, Full2 and becomes Full, Full2, Partial, so the orders must be
    // dealt out again to stay 1, 2, 3.
    Open(kPartial);  // moves to the top
    ASSERT_EQ(wm->openedWindowList.size(), 3u);
    for (size_t i = 0; i < wm->openedWindowList.size(); ++i) {
        auto* canvas = wm->openedWindowList[i]->viewObject()->GetComponent<host::Canvas>();
        // The order is the list index plus one: the bottom window, at index 0, gets 1.
        EXPECT_EQ(canvas->sortingOrder, static_cast<int>(i) + 1);
        EXPECT_TRUE(canvas->overrideSorting);
    }
    EXPECT_EQ(wm->openedWindowList.back()->WinType, kPartial);
}

TEST_F(ShellTest, ClosingAWindowThatIsNotCurrentOnlyCallsItsHooks) {
    Boot();
    auto* a = Open(kFull);
    auto* b = Open(kPartial);
    harness->RunFrames(1);
    TakeLog();
    // The current window is b, so this call runs the hooks of a but leaves the list, the
    // visibility and the current window as they were.
    WindowManager::CloseWindow(a);
    EXPECT_EQ(TakeLog(), (Log{"Full(Clone):OnDeactive", "Full(Clone):OnClose"}));
    EXPECT_EQ(wm->openedWindowList.size(), 2u);
    EXPECT_TRUE(a->viewObject()->activeSelf());
    EXPECT_EQ(wm->curOpenedWindow.Get(), b);
}

TEST_F(ShellTest, ReopeningAClosedWindowReusesItWithRefresh) {
    Boot();
    auto* a = Open(kFull);
    harness->RunFrames(1);
    WindowManager::CloseWindow(kFull);
    // With the last opened window closed there is no current one, and the reference reads as null.
    EXPECT_EQ(wm->curOpenedWindow.Get(), nullptr);
    TakeLog();
    // The instance comes back out of the closed list, which is why the pointer is the same and
    // that list ends up empty.
    auto* again = Open(kFull);
    EXPECT_EQ(again, a);
    EXPECT_TRUE(wm->closeWindowList.empty());
    // A reused window gets OnRefresh where a new one gets OnOpen; OnActive follows in both cases.
    EXPECT_EQ(TakeLog(), (Log{"Full(Clone):OnRefresh", "Full(Clone):OnActive"}));
}

TEST_F(ShellTest, SingleWindowsStackAndAreDestroyedWhenClosed) {
    Boot();
    auto* s1 = Open(kSingle);
    auto* s2 = Open(kSingle);
    ASSERT_TRUE(s1 && s2);
    // Unlike the stacked windows, opening the same single type twice gives two instances, kept in
    // a list of their own.
    EXPECT_NE(s1, s2);
    EXPECT_EQ(wm->singleWindowList.size(), 2u);
    EXPECT_TRUE(wm->openedWindowList.empty());
    EXPECT_EQ(wm->curSingleWindow.Get(), s2);
    // Single windows are numbered from 1 within their own list.
    EXPECT_EQ(s1->viewObject()->GetComponent<host::Canvas>()->sortingOrder, 1);
    EXPECT_EQ(s2->viewObject()->GetComponent<host::Canvas>()->sortingOrder, 2);
    harness->RunFrames(1);
    // The reference turns false once its object is destroyed, which the raw pointer s2 could not
    // show.
    host::Ref<AWindowBase> top(s2);
    TakeLog();
    // Closing by type takes the current single window, s2, and makes s1 current. The log shows
    // that s1 gets no hook from this.
    WindowManager::CloseWindow(kSingle);
    EXPECT_EQ(TakeLog(), (Log{"Single(Clone):OnDeactive", "Single(Clone):OnClose"}));
    EXPECT_EQ(wm->curSingleWindow.Get(), s1);
    harness->RunFrames(1);
    EXPECT_FALSE(top);  // destroyed at the end of the frame
    WindowManager::CloseWindow(kSingle);
    EXPECT_EQ(wm->curSingleWindow.Get(), nullptr);
    EXPECT_TRUE(wm->singleWindowList.empty());
}

TEST_F(ShellTest, CloseAllReturnsToTheFirstWindow) {
    Boot();
    auto* a = Open(kFull);
    EXPECT_EQ(wm->openedWindowList.size(), 1u);
    TakeLog();
    WindowManager::CloseAllWindowReturnToFirst();  // one window: nothing happens
    EXPECT_TRUE(TakeLog().empty());
    harness->RunFrames(1);
    auto* b = Open(kPartial);
    auto* c = Open(kFull2);
    harness->RunFrames(1);
    TakeLog();
    // The stack is a, b, c from the bottom, and c has already deactivated the other two.
    WindowManager::CloseAllWindowReturnToFirst();
    // No OnClose for the windows closed this way; c (the top) is the only active one above a.
    EXPECT_EQ(TakeLog(), (Log{"Full2(Clone):OnDeactive", "Full(Clone):OnActive"}));
    EXPECT_EQ(wm->openedWindowList.size(), 1u);
    EXPECT_EQ(wm->curOpenedWindow.Get(), a);
    EXPECT_TRUE(a->viewObject()->activeSelf());
    EXPECT_TRUE(a->IsActived());
    EXPECT_FALSE(b->viewObject()->activeSelf());
    EXPECT_FALSE(c->viewObject()->activeSelf());
    // Both windows above the first one go to the closed list, so b and c still exist when they are
    // checked above.
    EXPECT_EQ(wm->closeWindowList.size(), 2u);
}

TEST_F(ShellTest, TemplateTableFirstRegistrationWins) {
    Boot();
    // The type is already registered, so this call must leave the existing entry untouched.
    WindowManager::SetWindowPrefabInfo(kFull, "Elsewhere", "Other", false);
    auto info = WindowManager::GetWindowPrefabInfo(kFull);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Path(), "Test");
    EXPECT_EQ(info->Name(), "Full");
    // This test does not register the main window, so its entry has to be there once Boot is done.
    auto main = WindowManager::GetWindowPrefabInfo(EWindowType::MainWindow);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->Path(), "Window/Main");
    EXPECT_EQ(main->Name(), "MainWindows");
    // A type without an entry gives an empty result, not a default one.
    EXPECT_FALSE(WindowManager::GetWindowPrefabInfo(kMissing));
}

TEST_F(ShellTest, SubWindowShowsTheFirstArgument) {
    Boot();
    AWindowBase* w = WindowManager::OpenWindow(EWindowType::TTWindow, {}, {WindowArg(42LL)});
    ASSERT_NE(w, nullptr);
    // The label is a fixed prefix followed by the argument as text, here 42.
    EXPECT_EQ(harness->TextOf("TTWindow(Clone)/Msg"), "接收消息：42");
}

TEST_F(ShellTest, WindowFacesTheCameraAboutTheVerticalAxis) {
    auto* camObject = harness->scene().CreateObject("Camera");
    camObject->AddComponent<host::Camera>();
    // The camera is 5 units above the window, so facing it fully would tilt the window. The zero y
    // expected below shows that the window only turns about the vertical.
    camObject->SetLocalPosition({0, 5, -10});
    Boot();
    AWindowBase* w = WindowManager::OpenWindow(kWorld, {10, 0, 0}, {});
    ASSERT_NE(w, nullptr);
    // The flag acts during a frame, so it is set before the frame that turns the window.
    w->IsLookViewport = true;
    harness->RunFrames(1);
    // The window's forward axis points away from the camera, horizontally.
    host::Vec3 forward = w->viewObject()->rotation().Rotate({0, 0, 1});
    EXPECT_NEAR(forward.y, 0, 1e-4);
    // The camera's height is left out: (10, 0, 0) minus (0, 0, -10) is (10, 0, 10), or about
    // (0.707, 0, 0.707) at length one.
    host::Vec3 away = (host::Vec3{10, 0, 0} - host::Vec3{0, 0, -10}).Normalized();
    EXPECT_NEAR(forward.x, away.x, 1e-3);
    EXPECT_NEAR(forward.z, away.z, 1e-3);
}

}  // namespace
