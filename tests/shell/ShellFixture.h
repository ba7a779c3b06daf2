/*
 * Builds the scene that shell tests run in and takes it down again. SetUp creates a 1440 by 2560
 * harness, the parents for windows, and an inactive managers object with the WindowManager, then
 * registers the test prefabs. A test calls Boot to bring the managers to life and Open to show a
 * window by id. RecordingWindow writes the order of its hooks to a log that outlives each test,
 * which is why SetUp empties it.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Canvas.h"
#include "host/Harness.h"
#include "shell/BackStack.h"
#include "shell/ShellRegistration.h"
#include "shell/WindowManager.h"

// Every hook of a recording window appends "<object name>:<hook>" to the log.
inline std::vector<std::string>& HookLog() {
    // A static in an inline function is one object for the whole program, so every source file
    // that includes this header shares the same log.
    static std::vector<std::string> log;
    return log;
}

class RecordingWindow : public AWindowBase {
  public:
    void Record(const char* hook) { HookLog().push_back(viewObject()->name() + ":" + hook); }
    void OnOpen(const WindowArgs& a) override {
        // The base hook runs before the entry is written, here and in the other hooks, so anything
        // the base call logs itself comes earlier.
        AWindowBase::OnOpen(a);
        lastArgs = a;
        Record("OnOpen");
    }
    void OnRefresh(const WindowArgs& a) override {
        AWindowBase::OnRefresh(a);
        lastArgs = a;
        Record("OnRefresh");
    }
    void OnActive() override {
        AWindowBase::OnActive();
        Record("OnActive");
    }
    void OnDeactive() override {
        AWindowBase::OnDeactive();
        Record("OnDeactive");
    }
    void OnClose() override {
        AWindowBase::OnClose();
        Record("OnClose");
    }
    // Arguments of the latest OnOpen or OnRefresh, whichever came last; the other hooks leave them
    // as they are.
    WindowArgs lastArgs;
};

inline constexpr EWindowType kFull = static_cast<EWindowType>(3001);
inline constexpr EWindowType kFull2 = static_cast<EWindowType>(3002);
inline constexpr EWindowType kPartial = static_cast<EWindowType>(3003);
inline constexpr EWindowType kSingle = static_cast<EWindowType>(3004);
inline constexpr EWindowType kBroken = static_cast<EWindowType>(3005);
inline constexpr EWindowType kNoWindow = static_cast<EWindowType>(3006);
// SetUp registers no prefab for this id, unlike the other nine.
inline constexpr EWindowType kMissing = static_cast<EWindowType>(3007);
inline constexpr EWindowType kWorld = static_cast<EWindowType>(3008);
inline constexpr EWindowType kPartial2 = static_cast<EWindowType>(3009);
inline constexpr EWindowType kLocal = static_cast<EWindowType>(3010);

// A start-up scene: a canvas with the screen parent, and the window manager.
class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HookLog().clear();
        shell::BackStack::Clear();
        shell::RegisterShellComponents();
        host::RegisterComponent<RecordingWindow>("RecordingWindow",
                                                 [](auto& t) { shell::DescribeWindow(t); });
        host::Resources::SetSearchPaths({SHELL_TEST_RESOURCES});
        harness = std::make_unique<host::Harness>(host::Vec2{1440, 2560});
        auto& scene = harness->scene();
        canvas = scene.CreateObject("Canvas");
        canvas->SetIsRect(true);
        canvas->AddComponent<host::Canvas>();
        canvas->AddComponent<host::CanvasScaler>();
        screenParent = scene.CreateObject("ScreenUIParent", canvas);
        screenParent->SetIsRect(true);
        screenParent->SetAnchors({0, 0}, {1, 1});
        screenParent->SetSizeDelta({0, 0});
        screenParent->SetPivot({0, 0});
        worldParent = scene.CreateObject("WorldUIParent");
        localParent = scene.CreateObject("LocalUIParent");
        managers = scene.CreateObject("Managers");
        // Deactivated before AddComponent, so that the WindowManager's creation hook waits for
        // Boot and finds the three parents already assigned.
        managers->SetActive(false);
        wm = managers->AddComponent<WindowManager>();
        wm->ScreenUIParent = screenParent;
        wm->LocalUIParent = localParent;
        wm->WorldUIParent = worldParent;
        WindowManager::SetWindowPrefabInfo(kFull, "Test", "Full", true);
        WindowManager::SetWindowPrefabInfo(kFull2, "Test", "Full2", true);
        WindowManager::SetWindowPrefabInfo(kPartial, "Test", "Partial", true);
        WindowManager::SetWindowPrefabInfo(kSingle, "Test", "Single", true);
        WindowManager::SetWindowPrefabInfo(kBroken, "Test", "Broken", true);
        WindowManager::SetWindowPrefabInfo(kNoWindow, "Test", "NoWindow", true);
        WindowManager::SetWindowPrefabInfo(kWorld, "Test", "World", true);
        WindowManager::SetWindowPrefabInfo(kPartial2, "Test", "Partial2", true);
        WindowManager::SetWindowPrefabInfo(kLocal, "Test", "Local", true);
    }
    void TearDown() override {
        // The scene goes first; clearing the stack afterwards leaves the next test no entry that
        // points to an object of this scene.
        harness.reset();
        shell::BackStack::Clear();
    }

    // Activates the managers and runs the first frame.
    void Boot() {
        managers->SetActive(true);
        harness->RunFrames(1);
    }

    RecordingWindow* Open(EWindowType t, WindowArgs args = {}) {
        // Gives null both when OpenWindow returns null and when the window is of another class, so
        // the result alone does not tell the two apart.
        return dynamic_cast<RecordingWindow*>(WindowManager::OpenWindow(t, {}, args));
    }

    // The scene lives as long as this harness, and the raw pointers below lead into it: they must
    // not be used once TearDown has reset it.
    std::unique_ptr<host::Harness> harness;
    host::ViewObject* canvas = nullptr;
    host::ViewObject* screenParent = nullptr;
    host::ViewObject* worldParent = nullptr;
    host::ViewObject* localParent = nullptr;
    host::ViewObject* managers = nullptr;
    WindowManager* wm = nullptr;
};
