#pragma once
// The program's window: SDL2 with an OpenGL 3.3 core context (8-bit stencil for masks),
// resizable and HiDPI aware. The drawable size (pixels) may differ from the window size
// (screen points) on HiDPI screens; the renderer draws in drawable pixels.
#include <memory>
#include <string>

struct SDL_Window;

namespace gfx {

struct WindowOptions {
    std::string title = "vintorelk";
    int width = 540;  // window size in screen points
    int height = 960;
    bool resizable = true;
    bool hidden = false;  // created unmapped: offscreen runs and tests
    bool vsync = true;    // swap interval 1 where available, else 0
};

class Window {
  public:
    // Opens the window and its context and loads the GL functions. Returns null, with the
    // reason in `error`, when there is no display or the driver lacks OpenGL 3.3 core.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int width() const;  // window size in points
    int height() const;
    int drawableWidth() const;  // framebuffer size in pixels
    int drawableHeight() const;
    float pixelRatio() const;  // drawable pixels per point
    bool vsync() const { return vsync_; }
    // The renderer string of the driver ("llvmpipe ..." under Xvfb).
    const std::string& glRenderer() const { return glRenderer_; }

    void SetTitle(const std::string& title);
    void Show();
    void Hide();
    void MakeCurrent();
    void Present();  // swaps the buffers
    SDL_Window* sdl() const { return window_; }

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    std::string glRenderer_;
};

// Keeps a frame loop at the host's target rate: after presenting, sleeps what is left of the
// frame's time (vsync may already have used it). Falls behind gracefully: a late frame starts
// the next one at once instead of trying to catch up.
class FramePacer {
  public:
    explicit FramePacer(double framesPerSecond = 30.0);
    void SetRate(double framesPerSecond);
    double rate() const { return rate_; }
    // Call once per frame after presenting.
    void Wait();

  private:
    double rate_;
    double next_ = 0;
};

}  // namespace gfx
