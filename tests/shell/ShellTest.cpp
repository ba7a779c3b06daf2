/*
 * Runs the shell's start-up parts in a live scene: singletons, module hooks, the resource
 * registry, canvas scaling, the frame rate, the quit confirmation and the demo window. Most tests
 * attach a component, run frames by hand and then look at state or at a log. Timing matters
 * throughout: on an active object the creation hook runs inside AddComponent, while Destroy takes
 * effect only at the end of the next frame, so a test has to run that frame before it checks the
 * outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "host/Application.h"
#include "host/Input.h"
#include "host/Time.h"
#include "platform/Log.h"
#include "shell/ConfigManager.h"
#include "shell/Demo.h"
#include "shell/InitCanvas.h"
#include "shell/ModuleManager.h"
#include "shell/ResModule.h"
#include "support/LogCapture.h"

namespace {

using test_support::LogCapture;

// Adds nothing of its own, so the tests see only what MonoSingleton does. Its class name is the
// one that ends the logged error.
class Gauge : public MonoSingleton<Gauge> {};

TEST_F(ShellTest, SecondSingletonLogsItsTypeAndTheFirstStaysRegistered) {
    LogCapture log;
    auto* first = harness->scene().CreateObject("A")->AddComponent<Gauge>();
    EXPECT_EQ(Gauge::GetInstance(), first);
    auto* secondObject = harness->scene().CreateObject("B");
    secondObject->AddComponent<Gauge>();
    EXPECT_TRUE(
        log.Contains("MonoSingleton Cannot Derive Multiple Object,Only One,Error Type is = Gauge"));
    EXPECT_EQ(Gauge::GetInstance(), first);
    // The duplicate going away leaves the registered instance in place.
    harness->scene().Destroy(secondObject);
    harness->RunFrames(1);
    EXPECT_EQ(Gauge::GetInstance(), first);
    // Removing the registered object resets the instance, so later callers get null and not a
    // dangling pointer.
    harness->scene().Destroy(first->viewObject());
    harness->RunFrames(1);
    EXPECT_EQ(Gauge::GetInstance(), nullptr);
}

TEST_F(ShellTest, SingletonIsNoneBeforeItsCreationHook) {
    auto* o = harness->scene().CreateObject("Inactive");
    // Has to come before AddComponent: on an active object the creation hook would run at once and
    // register the instance.
    o->SetActive(false);
    o->AddComponent<Gauge>();
    EXPECT_EQ(Gauge::GetInstance(), nullptr);
    o->SetActive(true);
    EXPECT_NE(Gauge::GetInstance(), nullptr);
}

TEST_F(ShellTest, CreateRunsATaskForAsLongAsTheInstanceLives) {
    auto* g = harness->scene().CreateObject("G")->AddComponent<Gauge>();
    int steps = 0;
    // The counter is a parameter and not a capture, because a coroutine's frame keeps its
    // parameters while captures stay behind in the lambda object. It is still a reference, so
    // steps must outlive the task.
    auto task = [](int& steps) -> host::Task {
        for (;;) {
            ++steps;
            co_await host::NextFrame{};
        }
    };
    g->Create(task(steps));
    EXPECT_EQ(steps, 1);  // ran at once up to its first suspension
    harness->RunFrames(2);
    // One step at creation plus one resumption for each of the two frames makes 3.
    EXPECT_EQ(steps, 3);
    harness->scene().Destroy(g->viewObject());
    harness->RunFrames(3);
    EXPECT_EQ(steps, 4);  // the frame that destroyed it was the last
}

// ---- modules

std::vector<std::string>& ModuleLog() {
    // The fixture does not empty this log as it does HookLog, so a test that reads it has to clear
    // it first.
    static std::vector<std::string> log;
    return log;
}

// Each hook is an interface of its own, and a module receives just the ones it inherits; this one
// takes eight entries' worth of calls, counting Initial and Release, besides OnFixedUpdate's step
// check.
class AllHooks : public AModuleBaseOf<AllHooks>,
                 public IAwake,
                 public IStart,
                 public IActive,
                 public IUpdate,
                 public ILaterUpdate,
                 public IFixedUpdate,
                 public IOnGUI {
  public:
    void Initial() override { ModuleLog().push_back("Initial"); }
    void Release() override { ModuleLog().push_back("Release"); }
    void OnAwake() override { ModuleLog().push_back("OnAwake"); }
    void OnStart() override { ModuleLog().push_back("OnStart"); }
    void OnActive() override { ModuleLog().push_back("OnActive"); }
    void OnUpdate(float dt) override {
        // to_string turns the bool into an int, so a positive dt logs "OnUpdate 1" and a zero dt
        // "OnUpdate 0".
        ModuleLog().push_back("OnUpdate " + std::to_string(dt > 0));
    }
    void OnLaterUpdate(float) override { ModuleLog().push_back("OnLaterUpdate"); }
    void OnFixedUpdate(float step) override {
        // The exact float comparison holds as long as the step is passed on unchanged; a
        // recomputed value could log 0.
        ModuleLog().push_back("OnFixedUpdate " +
                              std::to_string(step == host::Time::fixedDeltaTime()));
    }
    void OnGUI() override { ModuleLog().push_back("OnGUI"); }
};

// Overrides neither Initial nor Release, so creating it leaves no entry in the log even though it
// stands first in the module list.
class StartOnly : public AModuleBaseOf<StartOnly>, public IStart {
  public:
    void OnStart() override { ModuleLog().push_back("StartOnly.OnStart"); }
};

TEST_F(ShellTest, ModuleManagerForwardsHooksInListOrder) {
    ModuleLog().clear();
    // Must be set before the component is added, since AddComponent already builds the modules and
    // runs Initial and OnAwake.
    ModuleManager::SetModuleFactory([] {
        ModuleManager::ModuleList list;
        list.push_back(std::make_unique<StartOnly>());
        list.push_back(std::make_unique<AllHooks>());
        return list;
    });
    host::Time::SetFixedDeltaTime(1.0f / 30.0f);
    auto* o = harness->scene().CreateObject("Modules");
    o->AddComponent<ModuleManager>();
    EXPECT_EQ(ModuleLog(), (std::vector<std::string>{"Initial", "OnAwake"}));
    EXPECT_NE(ModuleManager::GetModule<AllHooks>(), nullptr);
    EXPECT_EQ(ModuleManager::GetModule<AllHooks>(), AllHooks::GetInstance());
    ModuleLog().clear();
    harness->RunFrames(1);
    // Start, then the frame's hooks; Active fires one frame time later.
    ASSERT_GE(ModuleLog().size(), 3u);
    // StartOnly was pushed first, so its entry precedes the plain "OnStart" of AllHooks. The size
    // check above keeps both indexes in range.
    EXPECT_EQ(ModuleLog()[0], "StartOnly.OnStart");
    EXPECT_EQ(ModuleLog()[1], "OnStart");
    // Looks for an entry at any position: the test fixes the order of the start hooks but not that
    // of the hooks within a frame.
    auto has = [](const std::string& s) {
        return std::find(ModuleLog().begin(), ModuleLog().end(), s) != ModuleLog().end();
    };
    EXPECT_TRUE(has("OnUpdate 1"));
    EXPECT_TRUE(has("OnLaterUpdate"));
    EXPECT_TRUE(has("OnGUI"));
    EXPECT_TRUE(has("OnFixedUpdate 1"));
    harness->RunFrames(2);
    // Counts over all three frames since the log was cleared, so it fails if OnActive never comes
    // and also if it repeats.
    EXPECT_EQ(std::count(ModuleLog().begin(), ModuleLog().end(), "OnActive"), 1);
    ModuleLog().clear();
    harness->scene().Destroy(o);
    harness->RunFrames(1);  // the frame runs its hooks; destruction comes at its end
    ASSERT_FALSE(ModuleLog().empty());
    // Release as the last entry shows that no hook reached the module after it was released.
    EXPECT_EQ(ModuleLog().back(), "Release");
    EXPECT_EQ(std::count(ModuleLog().begin(), ModuleLog().end(), "Release"), 1);
    EXPECT_EQ(ModuleManager::GetInstance(), nullptr);
    EXPECT_EQ(ModuleManager::GetModule<AllHooks>(), nullptr);
}

TEST_F(ShellTest, EmptyModuleListAndMissingModuleType) {
    // The factory is a static setting that an earlier test may have left in place. Without one the
    // module list stays empty, and the frames below must run without any module to call.
    ModuleManager::SetModuleFactory(nullptr);
    auto* m = harness->scene().CreateObject("Modules")->AddComponent<ModuleManager>();
    harness->RunFrames(3);
    EXPECT_TRUE(m->moduleList.empty());
    EXPECT_EQ(ModuleManager::GetModule<StartOnly>(), nullptr);
}

// ---- resource registry

TEST(ResModuleTest, FirstRegistrationWinsAndLookupsFailSoftly) {
    // This is a plain TEST without the fixture, so it has to set the search path itself.
    host::Resources::SetSearchPaths({SHELL_TEST_RESOURCES});
    ResModule res;
    res.ResourcesInitial();
    ASSERT_EQ(res.ResourcesInfo.size(), 3u);
    EXPECT_EQ(res.ResourcesInfo.at(100001).Path(), "Asset/Atlas");
    EXPECT_EQ(res.ResourcesInfo.at(100001).Name(), "Dynamic");
    EXPECT_EQ(res.ResourcesInfo.at(200000).Name(), "OperatorCfg");
    EXPECT_EQ(res.ResourcesInfo.at(200001).Path(), "Config");

    // Id 200000 is already taken, so this call is ignored and the path stays "Config".
    res.SetResoureceInfo(200000, "Else", "Other", false);
    EXPECT_EQ(res.ResourcesInfo.at(200000).Path(), "Config");

    // An id that was never registered gives an empty Asset, not an exception.
    EXPECT_TRUE(res.LoadAsset(12345, AssetType::Template).empty());
    res.SetResoureceInfo(7, "Test", "Full", false);
    EXPECT_TRUE(res.LoadAsset(7, AssetType::Template).empty());  // not a built-in resource
    // The last argument marks a built-in resource. Id 7 was registered with false and stays empty;
    // id 8 has true and loads a template.
    res.SetResoureceInfo(8, "Test", "NoWindow", true);
    Asset a = res.LoadAsset(8, AssetType::Template);
    ASSERT_TRUE(a.templ);
    EXPECT_EQ(a.templ->root()->name(), "NoWindow");
    // A module created directly, with no ModuleManager, is still the one GetInstance returns.
    EXPECT_EQ(ResModule::GetInstance(), &res);
}

// ---- start-up components

TEST_F(ShellTest, InitCanvasScalesFromTheScreenWidth) {
    harness->scene().SetScreenSize({540, 960});
    auto* init = canvas->AddComponent<InitCanvas>();
    EXPECT_TRUE(host::Application::statusBarTranslucent());
    harness->RunFrames(1);
    EXPECT_FLOAT_EQ(init->width, 540);
    // 540 / 1440 is a scale of 0.375. Dividing the 540 by 960 screen by it gives a canvas of 1440
    // by 2560, the size the layouts use.
    EXPECT_FLOAT_EQ(canvas->GetComponent<host::CanvasScaler>()->scaleFactor, 540.0f / 1440.0f);
    // The canvas then spans the reference width.
    EXPECT_NEAR(canvas->rect().width, 1440, 0.5);
}

TEST_F(ShellTest, ConfigManagerSetsTheFrameRate) {
    harness->scene().CreateObject("Config")->AddComponent<ConfigManager>();
    harness->RunFrames(1);
    EXPECT_EQ(host::Time::targetFrameRate(), 30);
}

TEST_F(ShellTest, QuitSystemShowsTheConfirmationAndQuitsOnEnter) {
    // The quit flag belongs to Application and outlives the scene, so it is reset before the test
    // and again at its end.
    host::Application::ResetQuit();
    // The component's paths start below the loaded root, so the panel is "Panel" here, while the
    // harness looks it up as "Quit/Panel".
    const char* json = R"({
      "name": "Quit", "rect": {"stretch": true},
      "components": [{"type": "Image"}, {"type": "Button"},
                     {"type": "QuitSystem", "quitWin": "Panel", "cancelBtn": "Panel/Cancel",
                      "enterBtn": "Panel/Enter"}],
      "children": [{"name": "Panel", "active": false, "rect": {"stretch": true},
        "components": [{"type": "Image"}],
        "children": [
          {"name": "Cancel", "rect": {"anchor": [0.25, 0.5], "size": [200, 100]},
           "components": [{"type": "Image"}, {"type": "Button"}]},
          {"name": "Enter", "rect": {"anchor": [0.75, 0.5], "size": [200, 100]},
           "components": [{"type": "Image"}]}]}]
    })";
    std::string error;
    ASSERT_NE(harness->LoadJson(json, canvas, &error), nullptr) << error;
    harness->RunFrames(1);
    EXPECT_FALSE(harness->IsShown("Quit/Panel"));
    ASSERT_TRUE(harness->Click("Quit"));
    EXPECT_TRUE(harness->IsShown("Quit/Panel"));
    ASSERT_TRUE(harness->Click("Quit/Panel/Cancel"));
    EXPECT_FALSE(harness->IsShown("Quit/Panel"));
    EXPECT_FALSE(host::Application::quitRequested());
    ASSERT_TRUE(harness->Click("Quit"));
    ASSERT_TRUE(harness->Click("Quit/Panel/Enter"));  // no Button: bound through a trigger
    EXPECT_TRUE(host::Application::quitRequested());
    host::Application::ResetQuit();
}

TEST_F(ShellTest, DemoOpensTheSampleWindowOnTheMiddleButton) {
    auto* d = harness->scene().CreateObject("Demo");
    d->AddComponent<Demo>();
    // Boot brings up the window manager that Demo needs. The list is still empty afterwards, as no
    // button has been pressed.
    Boot();
    EXPECT_EQ(wm->openedWindowList.size(), 0u);
    // The button stays down while the frame runs and is released only afterwards; otherwise Demo
    // would have no frame in which to see it.
    host::Input::PressMouseButton(2);
    harness->RunFrames(1);
    host::Input::ReleaseMouseButton(2);
    ASSERT_EQ(wm->openedWindowList.size(), 1u);
    // The fixture registers no prefab for TTWindow, so this also depends on the shell registering
    // it.
    EXPECT_EQ(wm->openedWindowList[0]->WinType, EWindowType::TTWindow);
    // An empty argument: the message line is set to the prefix alone.
    EXPECT_EQ(harness->TextOf("TTWindow(Clone)/Msg"), "接收消息：");
}

}  // namespace
