/*
 * Opens an SDL window with an OpenGL context and separately paces a frame loop. Open builds the
 * window in steps that depend on one another and hands it over only when all have succeeded; the
 * size queries then ask SDL on each call, so nothing goes stale after a resize. FramePacer shares
 * no state with the window and keeps just a rate and the time of the next frame.
 */
#include "gfx/Window.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "gfx/GL.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace gfx {

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    // The video subsystem is started only if it is not yet running, and ~Window leaves it running.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SetError(error, std::string("SDL video: ") + SDL_GetError());
        return nullptr;
    }
    // These must be set before the window and context are created, because SDL reads them at that
    // point.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    // The constructor is private, so make_unique cannot reach it. From here on an early return
    // runs ~Window, which frees only the parts already made.
    std::unique_ptr<Window> w(new Window());
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!w->window_) {
        SetError(error, std::string("window: ") + SDL_GetError());
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        SetError(error, std::string("OpenGL 3.3 core context: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    const char* missing = nullptr;
    if (!gl::Load(&missing)) {
        SetError(error, std::string("OpenGL function missing: ") + (missing ? missing : "?"));
        return nullptr;
    }
    // SDL returns 0 on success, so vsync_ records what was accepted, not what was asked for.
    if (options.vsync && SDL_GL_SetSwapInterval(1) == 0) {
        w->vsync_ = true;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    const GLubyte* renderer = gl::glGetString(GL_RENDERER);
    const GLubyte* version = gl::glGetString(GL_VERSION);
    // glGetString may return null, which must not reach a std::string.
    w->glRenderer_ = renderer ? reinterpret_cast<const char*>(renderer) : "";
    platform::Log::Info("gfx: OpenGL " +
                        std::string(version ? reinterpret_cast<const char*>(version) : "?") +
                        " on " + w->glRenderer_ + (w->vsync_ ? ", vsync" : ", no vsync"));
    return w;
}

// The context goes before the window it was created for.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}
int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}
int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}
int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}
// 540 points over 1080 pixels gives 2.0; a zero width gives 1.0 instead of a division by zero.
float Window::pixelRatio() const {
    int w = width();
    return w > 0 ? static_cast<float>(drawableWidth()) / static_cast<float>(w) : 1.0f;
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}
void Window::Show() {
    SDL_ShowWindow(window_);
}
void Window::Hide() {
    SDL_HideWindow(window_);
}
void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(window_, context_);
}
void Window::Present() {
    SDL_GL_SwapWindow(window_);
}

FramePacer::FramePacer(double framesPerSecond) : rate_(framesPerSecond) {}

void FramePacer::SetRate(double framesPerSecond) {
    // The frame loop sets the rate every frame; only a change starts a new schedule.
    if (framesPerSecond == rate_) return;
    rate_ = framesPerSecond;
    // Zero marks "no schedule yet", so the next Wait starts one.
    next_ = 0;
}

// At rate 30, a first call at 10.000 s sets next_ to 10.033 and returns. A call at 10.020 sleeps
// 13 ms and moves next_ to 10.067. A call at 10.080 is late by less than a period: it does not
// sleep, but next_ still advances to 10.100, which keeps the rhythm.
void FramePacer::Wait() {
    // A rate of zero or less means no limit, and is also kept out of the division.
    if (rate_ <= 0) return;
    double period = 1.0 / rate_;
    double now = platform::Clock::Default().Now();
    if (next_ == 0 || now > next_ + period) {
        next_ = now + period;  // first frame, or fell behind: start afresh
        return;
    }
    if (now < next_) std::this_thread::sleep_for(std::chrono::duration<double>(next_ - now));
    next_ += period;
}

}  // namespace gfx
