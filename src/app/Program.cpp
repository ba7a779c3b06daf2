#include "app/Program.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>

#include "app/Driver.h"
#include "app/Script.h"
#include "app/Wiring.h"
#include "catalog_demo/Server.h"
#include "gfx/Renderer2D.h"
#include "gfx/SceneRenderer.h"
#include "gfx/StartupTrace.h"
#include "gfx/Window.h"
#include "host/Application.h"
#include "host/EventSystem.h"
#include "host/Harness.h"
#include "host/Input.h"
#include "host/InputField.h"
#include "host/Instantiate.h"
#include "host/Keyboard.h"
#include "host/Scene.h"
#include "host/Template.h"
#include "host/Time.h"
#include "platform/DataFolder.h"
#include "platform/HttpClient.h"
#include "platform/ImageDecoder.h"
#include "platform/Log.h"
#include "platform/OneShotTimer.h"
#include "platform/WorkerPool.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr int kPhoneWidth = 540, kPhoneHeight = 960;  // 1440 x 2560 reference, scaled
constexpr int kDesktopWidth = 1600, kDesktopHeight = 900;
// The touch id a left-button drag becomes on the phone layout; fingers count from 1.
constexpr int kMouseTouch = 0;

std::atomic<bool> g_signalled{false};
void OnSignal(int) {
    g_signalled = true;
}

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// resources/ next to the program's source tree: walks up from the executable, else the
// source folder the build was configured from.
std::string FindResources() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (fs::is_directory(dir / "resources" / "common", ec))
                return (dir / "resources").string();
            if (dir == dir.root_path()) break;
        }
    }
    return VINTORELK_SOURCE_RESOURCES;
}

std::optional<host::Key> KeyOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return host::Key::Escape;
        case SDLK_HOME:
        case SDLK_AC_HOME:
            return host::Key::Home;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return host::Key::Enter;
        case SDLK_BACKSPACE:
            return host::Key::Backspace;
        case SDLK_DELETE:
            return host::Key::Delete;
        case SDLK_LEFT:
            return host::Key::Left;
        case SDLK_RIGHT:
            return host::Key::Right;
        case SDLK_TAB:
            return host::Key::Tab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return host::Key::Shift;
        default:
            return std::nullopt;
    }
}

// While the start scene loads (on a thread of its own, during the window's opening), decoded
// pictures also get their mipmap chains filtered there, ready for the first frame's upload.
std::atomic<bool> g_prepareMipmaps{false};

host::PicturePtr DecodePicture(const std::string& bytes, const std::string& source,
                               std::string* error) {
    auto decoded = platform::ImageDecoder::Decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!decoded) {
        if (error) *error = source + ": " + decoded.error;
        return nullptr;
    }
    platform::PixelBuffer& p = *decoded.image;
    auto picture = std::make_shared<host::Picture>(p.width, p.height, std::move(p.rgba), source);
    if (g_prepareMipmaps) {
        gfx::PrepareMipmaps({picture->rgba().data(), picture->width(), picture->height()}, picture);
    }
    return picture;
}

}  // namespace

int Program::Fail(const std::string& message) {
    std::fprintf(stderr, "vintorelk: %s\n", message.c_str());
    platform::Log::Error(message);
    return 1;
}

// SDL's video and the layout and window size it decides; the window opens later.
bool Program::StartVideo(std::string* error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    sdlVideo_ = true;
    gfx::StartupTrace::Mark("SDL video ready");
    SDL_Rect usable{0, 0, 0, 0};
    const bool haveBounds =
        SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (options_.layout == LayoutChoice::Auto) {
        phone_ = haveBounds ? usable.h >= usable.w : true;
    } else {
        phone_ = options_.layout == LayoutChoice::Phone;
    }
    gfx::WindowOptions& w = windowOptions_;
    w.width = options_.width ? options_.width : phone_ ? kPhoneWidth : kDesktopWidth;
    w.height = options_.height ? options_.height : phone_ ? kPhoneHeight : kDesktopHeight;
    if (!options_.width && haveBounds && (w.width > usable.w || w.height > usable.h)) {
        // The default size does not fit: the largest window of the same shape that does.
        const double s = std::min(static_cast<double>(usable.w) / w.width,
                                  static_cast<double>(usable.h) / w.height);
        w.width = std::max(64, static_cast<int>(w.width * s));
        w.height = std::max(64, static_cast<int>(w.height * s));
    }
    return true;
}

bool Program::OpenWindow(std::string* error) {
    window_ = gfx::Window::Open(windowOptions_, error);
    if (!window_) return false;
    gfx::StartupTrace::Mark("window and GL context open");
    // The fonts have been loading on a thread of their own since the program started.
    text_ = std::make_shared<gfx::TextEngine>(fonts_.get());
    gfx::StartupTrace::Mark("fonts joined");
    SDL_StopTextInput();
    return true;
}

// The OpenGL renderer, made once the first frame's events and scene frame have run: the
// glyphs that frame draws are listed (its text laid out with a renderer that draws nothing)
// and rasterised on another thread while the renderer compiles its shaders, which touches
// no font.
bool Program::StartRenderer(std::string* error) {
    BeginFrame();
    std::vector<gfx::GlyphRasterKey> glyphs;
    {
        gfx::NullRenderer lister(text_);
        lister.CollectGlyphs(&glyphs);
        gfx::SceneRenderer listing(lister);
        Render(listing, false);
    }
    gfx::StartupTrace::Mark("first frame's glyphs listed");
    std::thread rasteriser([&glyphs] {
        gfx::PrepareGlyphs(glyphs);
        gfx::StartupTrace::Mark("first frame's glyphs rasterised");
    });
    renderer_ = gfx::Renderer2D::Create(text_);
    rasteriser.join();
    if (!renderer_) {
        *error = "the OpenGL renderer could not start (see the log)";
        return false;
    }
    sceneRenderer_ = std::make_unique<gfx::SceneRenderer>(*renderer_);
    gfx::StartupTrace::Mark("renderer ready");
    return true;
}

bool Program::StartDemo(std::string* error) {
    catalog_demo::Options o;
    o.port = 0;
    o.dataDir = (platform::DataFolder::Path() / "catalog-demo").string();
    // The first start seeds the catalogue: the window and its connecting screen show
    // meanwhile, and the token request waits in the service's listen queue.
    o.prepareInBackground = true;
    demo_ = std::make_unique<catalog_demo::Server>(o);
    std::string e;
    if (!demo_->Start(&e)) {
        *error = "catalog-demo did not start: " + e;
        return false;
    }
    if (!SetServiceAddress(demo_->BaseUrl())) {
        *error = "the demo address " + demo_->BaseUrl() + " was refused";
        return false;
    }
    platform::Log::Info("catalog-demo listens at " + demo_->BaseUrl());
    std::printf("catalog-demo: %s\ndemo account: %s, password: %s\n", demo_->BaseUrl().c_str(),
                catalog_demo::Server::DemoLogin().c_str(),
                catalog_demo::Server::DemoPassword(o).c_str());
    std::fflush(stdout);
    return true;
}

std::string Program::StartScenePath() const {
    if (!options_.scene.empty()) return options_.scene;
    return host::Resources::ResolveFile("Scenes/Start", {".json"}) ? "Scenes/Start" : "Gallery";
}

// Instantiates the start scene's template (`t`, null when it did not load: `error` says why).
bool Program::LoadStartScene(const std::string& path, const host::TemplatePtr& t,
                             std::string* error) {
    if (!t) return false;
    host::ViewObject* root = host::Instantiate(t, nullptr);
    if (!root) {
        *error = path + ": could not be instantiated";
        return false;
    }
    // A scene's objects keep their names (they are no clones of anything on screen).
    root->SetName(t->root()->name());
    // A root without components is a folder of roots: its children become the scene's
    // roots (a screen canvas, world-space canvases, cameras), so that canvases are roots.
    if (root->components().empty() && root->childCount() > 0) {
        for (host::ViewObject* child : root->children()) child->SetParent(nullptr);
        scene_->DestroyImmediate(root);
    }
    platform::Log::Info("scene " + path + " loaded");
    return true;
}

void Program::SyncScreenSize() {
    if (!window_) return;
    host::Vec2 size{static_cast<float>(window_->width()), static_cast<float>(window_->height())};
    if (!(scene_->screenSize() == size)) scene_->SetScreenSize(size);
}

void Program::HandleEvent(const SDL_Event& e) {
    using host::Input;
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreenSize();
            // Exposed, shown, restored, resized, moved to another display, …: what the window
            // shows may be gone, so the next frame draws, changed or not.
            redraw_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            redraw_ = true;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::SetMousePosition(ToScene(e.motion.x, e.motion.y));
            if (mouseTouch_) Input::TouchMove(kMouseTouch, ToScene(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const host::Vec2 p = ToScene(e.button.x, e.button.y);
            Input::SetMousePosition(p);
            const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                               : e.button.button == SDL_BUTTON_RIGHT  ? 1
                               : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
            if (button < 0) break;
            if (button == 0 && phone_) {
                // On the phone layout the left button is a finger.
                if (down && !mouseTouch_) {
                    mouseTouch_ = true;
                    Input::TouchDown(kMouseTouch, p);
                } else if (!down && mouseTouch_) {
                    mouseTouch_ = false;
                    Input::TouchUp(kMouseTouch, p);
                }
                break;
            }
            if (down) {
                Input::PressMouseButton(button);
            } else {
                Input::ReleaseMouseButton(button);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::AddScroll({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const host::Vec2 p =
                ToScene(e.tfinger.x * window_->width(), e.tfinger.y * window_->height());
            if (e.type == SDL_FINGERDOWN) {
                const int id = nextFinger_++;
                fingers_[e.tfinger.fingerId] = id;
                Input::TouchDown(id, p);
                break;
            }
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) break;
            if (e.type == SDL_FINGERMOTION) {
                Input::TouchMove(it->second, p);
            } else {
                Input::TouchUp(it->second, p);
                fingers_.erase(it);
                if (fingers_.empty()) nextFinger_ = 1;
            }
            break;
        }
        case SDL_KEYDOWN: {
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_v && (e.key.keysym.mod & KMOD_CTRL)) {
                if (char* clip = SDL_GetClipboardText()) {
                    if (*clip) Input::AddText(clip);
                    SDL_free(clip);
                }
                break;
            }
            auto key = KeyOf(k);
            if (!key) break;
            // A held key repeats as fresh presses.
            if (e.key.repeat) Input::ReleaseKey(*key);
            Input::PressKey(*key);
            if (*key == host::Key::Enter) {
                auto kb = host::TouchScreenKeyboard::current();
                if (kb && kb->active()) host::TouchScreenKeyboard::ReportDone();
            }
            break;
        }
        case SDL_KEYUP:
            if (auto key = KeyOf(e.key.keysym.sym)) Input::ReleaseKey(*key);
            break;
        case SDL_TEXTEDITING:
            Input::SetComposition(e.edit.text);
            break;
        case SDL_TEXTINPUT:
            Input::SetComposition("");
            Input::AddText(e.text.text);
            break;
        default:
            break;
    }
}

void Program::PumpEvents() {
    if (g_signalled) quit_ = true;
    if (!sdlVideo_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

// Text input (and the input method) is on while an input field has the focus.
void Program::UpdateTextInput() {
    if (!window_) return;
    host::InputField* field = nullptr;
    if (host::EventSystem* events = &scene_->events())
        if (host::ViewObject* selected = events->selected())
            if (auto* f = selected->GetComponent<host::InputField>(); f && f->isFocused())
                field = f;
    if (field && !textInput_) {
        host::Rect r = field->viewObject()->WorldRect();
        SDL_Rect area{static_cast<int>(r.x), static_cast<int>(window_->height() - r.y - r.height),
                      static_cast<int>(r.width), static_cast<int>(r.height)};
        SDL_SetTextInputRect(&area);
        SDL_StartTextInput();
        textInput_ = true;
    } else if (!field && textInput_) {
        SDL_StopTextInput();
        host::Input::SetComposition("");
        textInput_ = false;
    }
}

void Program::Render(bool present) {
    Render(*sceneRenderer_, present);
}

gfx::SceneFrame Program::FrameOf() const {
    gfx::SceneFrame f;
    if (window_) {
        f.framebufferWidth = window_->drawableWidth();
        f.framebufferHeight = window_->drawableHeight();
        f.pixelRatio = window_->pixelRatio();
    } else {
        f.framebufferWidth = static_cast<int>(scene_->screenSize().x);
        f.framebufferHeight = static_cast<int>(scene_->screenSize().y);
    }
    f.logicalWidth = scene_->screenSize().x;
    f.logicalHeight = scene_->screenSize().y;
    return f;
}

void Program::Render(gfx::SceneRenderer& sceneRenderer, bool present) {
    if (window_) window_->MakeCurrent();
    sceneRenderer.Render(*scene_, FrameOf());
    if (&sceneRenderer == sceneRenderer_.get()) {
        ++framesDrawn_;
        redraw_ = false;
    }
    if (first_ && &sceneRenderer == sceneRenderer_.get())
        gfx::StartupTrace::Mark("first frame drawn (commands given)");
    if (present && window_) window_->Present();
}

// One whole frame: events, the scene's frame with the real frame time, drawing, presenting,
// and waiting for the next frame's turn.
// A frame's events and scene frame with the real frame time.
void Program::BeginFrame() {
    PumpEvents();
    SyncScreenSize();
    const double now = Now();
    const float dt = static_cast<float>(std::clamp(now - lastFrame_, 0.0, 0.25));
    lastFrame_ = now;
    scene_->Frame(dt);
    if (first_) gfx::StartupTrace::Mark("first scene frame run");
    UpdateTextInput();
    begun_ = true;
}

// One whole frame: events, the scene's frame, drawing and presenting when the picture may
// have changed, and waiting for the next frame's turn. The loop keeps the host's frame rate
// for the scene's hooks, tasks and requests either way; a frame that would show what the
// window already shows is neither drawn nor presented (the first frame, and any frame after
// a window event, always are).
void Program::RunFrame() {
    if (!begun_) BeginFrame();
    begun_ = false;
    ++framesRun_;
    if (first_ || redraw_ || sceneRenderer_->NeedsRender(*scene_, FrameOf())) Render(true);
    if (first_) gfx::StartupTrace::Mark("first frame presented");
    first_ = false;
    pacer_.SetRate(std::max(1, host::Time::targetFrameRate()));
    pacer_.Wait();
}

std::string Program::SaveScreenshot(const std::string& file) {
    if (!window_) return "screenshots need a window (the program runs --headless)";
    Render(false);
    gfx::Image image = renderer_->Screenshot();
    window_->Present();
    if (image.empty()) return "the frame could not be read back";
    std::string error;
    if (!gfx::SavePng(file, image, &error)) return "cannot write " + file + ": " + error;
    return {};
}

int Program::Run() {
    const double start = Now();
    gfx::StartupTrace::Mark("program starts");
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!options_.dataDir.empty()) platform::DataFolder::Set(options_.dataDir);
    const fs::path data = platform::DataFolder::Path();
    platform::Log::OpenFile(data.string());
    // Font discovery and loading run while the window opens; joined before the first layout.
    fonts_ = gfx::LoadFontsAsync();
    platform::ImageDecoder::Initialize();

    std::optional<Script> script;
    if (!options_.script.empty()) {
        std::string e;
        script = LoadScript(options_.script, &e);
        if (!script) return Fail(e);
    }

    if (options_.headless) {
        phone_ = options_.layout != LayoutChoice::Desktop;
    } else {
        std::string e;
        if (!StartVideo(&e)) return Fail(e);
    }

    const std::string layout = phone_ ? "phone" : "desktop";
    const std::string root = options_.resources.empty() ? FindResources() : options_.resources;
    host::Resources::SetSearchPaths({root + "/" + layout, root + "/common", root});
    host::Resources::SetPictureDecoder(DecodePicture);
    host::TouchScreenKeyboard::SetSupported(phone_);
    RegisterComponents();
    platform::Log::Info("vintorelk starts: " + layout + " layout, resources " + root + ", data " +
                        data.string());

    // The start scene's template (plain data: parsed, its pictures decoded and their mipmaps
    // filtered) loads on a thread of its own while the window and GL context open; its
    // objects are made on this thread once both are done.
    const std::string scenePath = StartScenePath();
    g_prepareMipmaps = !options_.headless;
    std::future<std::pair<host::TemplatePtr, std::string>> startTemplate =
        std::async(std::launch::async, [scenePath] {
            std::string e;
            host::TemplatePtr t = host::Resources::LoadTemplate(scenePath, &e);
            gfx::StartupTrace::Mark("start template loaded");
            return std::make_pair(std::move(t), std::move(e));
        });

    if (options_.headless) {
        text_ = std::make_shared<gfx::TextEngine>(fonts_.get());
        renderer_ = std::make_unique<gfx::NullRenderer>(text_);
    } else {
        std::string e;
        if (!OpenWindow(&e)) return Fail(e);
    }
    const double windowOpen = Now();
    if (!window_) sceneRenderer_ = std::make_unique<gfx::SceneRenderer>(*renderer_);
    measurer_ = std::make_unique<gfx::HostTextMeasurer>(*text_);
    host::TextMeasurer::Install(measurer_.get());

    if (options_.demo) {
        std::string e;
        if (!StartDemo(&e)) return Fail(e);
    } else if (!options_.service.empty() && !SetServiceAddress(options_.service)) {
        return Fail("--service address \"" + options_.service + "\" was refused");
    }

    scene_ = std::make_unique<host::Scene>();
    host::Application::ResetQuit();
    if (window_) {
        SyncScreenSize();
    } else {
        const int w = options_.width ? options_.width : phone_ ? kPhoneWidth : kDesktopWidth;
        const int h = options_.height ? options_.height : phone_ ? kPhoneHeight : kDesktopHeight;
        scene_->SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    }
    const int httpPump = scene_->AddFramePump([] { platform::HttpClient::Main().Poll(); });
    {
        auto [t, e] = startTemplate.get();
        if (!LoadStartScene(scenePath, t, &e)) return Fail(e);
    }
    const double sceneLoaded = Now();
    gfx::StartupTrace::Mark("scene loaded");

    user_ = std::make_unique<host::UserActions>(*scene_, [this] { RunFrame(); });
    user_->SetUseTouch(phone_);
    if (script) {
        DriverHooks hooks;
        hooks.now = Now;
        hooks.screenshot = [this](const std::string& f) { return SaveScreenshot(f); };
        hooks.quit = [this] { quit_ = true; };
        hooks.frames = [this] { return FrameCounts{framesRun_, framesDrawn_}; };
        driver_ = std::make_unique<Driver>(std::move(*script), *scene_, *user_, hooks);
    }

    int code = 0;
    lastFrame_ = Now();
    if (window_) {
        std::string e;
        if (!StartRenderer(&e)) return Fail(e);
    }
    bool first = true;
    while (!quit_ && !host::Application::quitRequested()) {
        RunFrame();
        if (first) {
            auto ms = [](double a, double b) {
                return std::to_string(std::lround((b - a) * 1000));
            };
            platform::Log::Info("first frame after " + ms(start, Now()) + " ms (window " +
                                ms(start, windowOpen) + " ms, scene " +
                                ms(windowOpen, sceneLoaded) + " ms, frame " +
                                ms(sceneLoaded, Now()) + " ms)");
            // Pictures of the start scene that were not drawn keep no filtered copies.
            g_prepareMipmaps = false;
            gfx::DropPreparedMipmaps();
            gfx::DropPreparedGlyphs();
            if (options_.exitAfterFirstFrame) break;
        }
        first = false;
        if (driver_) {
            Driver::State s = driver_->Advance();
            if (s == Driver::State::Failed) {
                code = Fail(driver_->error());
                break;
            }
            if (s == Driver::State::Finished && !window_) break;  // headless: nothing to show
        }
    }
    scene_->RemoveFramePump(httpPump);
    Shutdown();
    return code;
}

void Program::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    driver_.reset();
    user_.reset();
    // The scene first: its components end their tasks and requests.
    scene_.reset();
    gfx::StartupTrace::Mark("scene destroyed");
    host::TextMeasurer::Install(nullptr);
    if (demo_) demo_->Stop();
    demo_.reset();
    // Workers and timers finish their last tasks (none of which draws) while the renderer,
    // the GL context and the window go away here.
    std::thread joiner([] {
        platform::WorkerPool::Default().Shutdown();
        platform::TimerService::Default().Shutdown();
        gfx::StartupTrace::Mark("workers and timers joined");
    });
    sceneRenderer_.reset();
    renderer_.reset();
    window_.reset();
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideo_ = false;
    gfx::StartupTrace::Mark("window closed");
    joiner.join();
    gfx::StartupTrace::Mark("shut down");
    platform::Log::Info("vintorelk ends");
    platform::Log::CloseFile();
}

}  // namespace app
