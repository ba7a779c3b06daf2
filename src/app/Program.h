#pragma once
// The running program: opens the window (or runs headless), loads the start scene, and runs
// the frame loop — SDL events into host::Input, Scene::Frame with the real frame time, the
// scene drawn by gfx::SceneRenderer, presenting at the host's target frame rate — with the
// automation driver stepping between frames and catalog-demo in-process for --demo.
#include <SDL.h>

#include <future>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/Driver.h"
#include "app/Options.h"
#include "catalog_demo/Server.h"
#include "gfx/Font.h"
#include "gfx/Renderer.h"
#include "gfx/SceneRenderer.h"
#include "gfx/Text.h"
#include "gfx/Window.h"
#include "host/Harness.h"
#include "host/Scene.h"
#include "host/Template.h"

namespace app {

class Program {
  public:
    explicit Program(const Options& options) : options_(options) {}
    ~Program() { Shutdown(); }
    int Run();

  private:
    // Reports a failure on stderr and in the log; returns the exit code 1.
    int Fail(const std::string& message);
    bool StartVideo(std::string* error);
    bool OpenWindow(std::string* error);
    bool StartRenderer(std::string* error);
    void BeginFrame();
    bool StartDemo(std::string* error);
    std::string StartScenePath() const;
    bool LoadStartScene(const std::string& path, const host::TemplatePtr& t, std::string* error);
    void RunFrame();
    void PumpEvents();
    void HandleEvent(const SDL_Event& e);
    void UpdateTextInput();
    // The frame's sizes: the window's drawable and the scene's screen.
    gfx::SceneFrame FrameOf() const;
    void Render(bool present);
    void Render(gfx::SceneRenderer& sceneRenderer, bool present);
    std::string SaveScreenshot(const std::string& file);
    void SyncScreenSize();
    host::Vec2 ToScene(float x, float y) const {
        return {x, static_cast<float>(window_ ? window_->height() : 0) - y};
    }
    void Shutdown();

    Options options_;
    bool phone_ = true;
    bool sdlVideo_ = false;
    gfx::WindowOptions windowOptions_;
    std::unique_ptr<gfx::Window> window_;
    std::shared_future<std::shared_ptr<gfx::FontLibrary>> fonts_;
    std::shared_ptr<gfx::TextEngine> text_;
    std::unique_ptr<gfx::Renderer> renderer_;
    std::unique_ptr<gfx::SceneRenderer> sceneRenderer_;
    std::unique_ptr<gfx::HostTextMeasurer> measurer_;
    std::unique_ptr<host::Scene> scene_;
    std::unique_ptr<host::UserActions> user_;
    std::unique_ptr<Driver> driver_;
    gfx::FramePacer pacer_;
    double lastFrame_ = 0;
    bool quit_ = false;
    bool textInput_ = false;
    bool mouseTouch_ = false;  // a left-button drag held as a touch (phone layout)
    std::unordered_map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
    std::unique_ptr<catalog_demo::Server> demo_;
    bool shutDown_ = false;
    bool first_ = true;                 // the first frame has not run yet
    bool begun_ = false;                // the next frame's events and scene frame have run already
    bool redraw_ = true;                // a window event: the next frame draws, changed or not
    unsigned long long framesRun_ = 0;  // scene frames of the loop
    unsigned long long framesDrawn_ = 0;  // frames drawn (loop and screenshots)
};

}  // namespace app
