#pragma once
// Helpers shared by the host tests: a component that records its hooks, the log capture, and a
// fixture that gives each case a fresh scene with clean static state.
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Canvas.h"
#include "host/Input.h"
#include "host/Registration.h"
#include "host/Scene.h"
#include "host/Time.h"
#include "platform/Log.h"
#include "support/LogCapture.h"

namespace hosttest {

// Every hook call as "<object>.<tag>:<Hook>", in order.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Recorder : public host::Component {
  public:
    explicit Recorder(std::string t = "R") : tag(std::move(t)) {}
    std::string tag;
    std::string throwIn;  // name of a hook that throws
    int updates = 0;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

  private:
    void Note(const char* hook) {
        Calls().push_back(name() + "." + tag + ":" + hook);
        if (throwIn == hook) throw std::runtime_error(std::string("boom in ") + hook);
    }
};

inline void RegisterRecorder() {
    host::RegisterComponent<Recorder>("Recorder", [](auto& t) { t.Add("tag", &Recorder::tag); });
}

// Collects every log line while alive (stderr silenced meanwhile).
using test_support::LogCapture;

class SceneTest : public ::testing::Test {
  protected:
    SceneTest() {
        host::Time::Reset();
        host::Input::Reset();
        host::RegisterBuiltinComponents();
        RegisterRecorder();
        Calls().clear();
        scene = std::make_unique<host::Scene>();
    }
    ~SceneTest() override {
        scene.reset();
        host::Input::Reset();
    }
    void Frames(int n = 1, float dt = 1.0f / 30) {
        for (int i = 0; i < n; ++i) scene->Frame(dt);
    }
    std::unique_ptr<host::Scene> scene;
};

// A UI root: a screen-overlay canvas sized by the screen.
inline host::ViewObject* MakeCanvas(host::Scene& scene, host::Vec2 screen = {1000, 800}) {
    scene.SetScreenSize(screen);
    host::ViewObject* canvas = scene.CreateObject("Canvas");
    canvas->SetIsRect(true);
    canvas->AddComponent<host::Canvas>();
    scene.UpdateLayout();
    return canvas;
}

// A rectangle placed by its lower-left corner in the parent's (bottom-left anchored) space.
inline host::ViewObject* MakeRect(host::Scene& scene, host::ViewObject* parent, std::string name,
                                  host::Rect r) {
    host::ViewObject* o = scene.CreateObject(std::move(name), parent);
    o->SetIsRect(true);
    o->SetAnchors({0, 0}, {0, 0});
    o->SetPivot({0, 0});
    o->SetAnchoredPosition({r.x, r.y});
    o->SetSizeDelta({r.width, r.height});
    return o;
}

}  // namespace hosttest
