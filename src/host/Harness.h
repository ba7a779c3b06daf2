#pragma once
// Drives a scene without a window: load templates, run frames, advance virtual time, and act
// as a user would — click, touch, drag, scroll and type at objects named by path — then read
// texts and visibility back. The tests use it headless; the program's automation driver uses
// the same actions on the live window.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/Input.h"
#include "host/Scene.h"
#include "host/Template.h"

namespace host {

struct ActionResult {
    bool ok = true;
    std::string error;  // what was found instead
    static ActionResult Fail(std::string e) { return {false, std::move(e)}; }
    explicit operator bool() const { return ok; }
};

// Finds an object by path: from the scene's roots ("Canvas/Login/Name"), or else the first
// object in scene order whose path ends with it ("Login/Name"), active objects first.
ViewObject* FindByPath(Scene& scene, std::string_view path);

// User actions on a live scene. `frame` runs one frame (the program's loop or the harness).
class UserActions {
  public:
    UserActions(Scene& scene, std::function<void()> frame)
        : scene_(scene), frame_(std::move(frame)) {}
    // Pointer: the mouse (desktop) or a touch (phone).
    void SetUseTouch(bool touch) { useTouch_ = touch; }
    bool useTouch() const { return useTouch_; }

    ActionResult Click(std::string_view path);
    ActionResult Drag(std::string_view path, Vec2 delta, int steps = 6);
    ActionResult Wheel(std::string_view path, float amount);
    // Focuses the input field at `path`, types `text` and presses Enter.
    ActionResult Type(std::string_view path, const std::string& text);
    void PressKey(Key key);
    // The text shown by the object (its Text, or its InputField's text).
    std::optional<std::string> TextOf(std::string_view path);
    bool IsShown(std::string_view path);

    // Where a click on the object lands: the centre of its visible rectangle, or an error when
    // it is missing, hidden, or covered by another object.
    ActionResult PointFor(std::string_view path, Vec2* point);

  private:
    // Finds the object's point, brings the pointer there and presses it.
    ActionResult PressAt(std::string_view path, Vec2* point);
    void PointerDown(Vec2 p);
    void PointerMove(Vec2 p);
    void PointerUp(Vec2 p);

    Scene& scene_;
    std::function<void()> frame_;
    bool useTouch_ = false;
};

class Harness {
  public:
    explicit Harness(Vec2 screen = {1440, 2560});
    ~Harness();

    Scene& scene() { return *scene_; }
    UserActions& user() { return user_; }

    // Instantiates a built-in template (null and `error` set on failure).
    ViewObject* Load(const std::string& path, ViewObject* parent = nullptr,
                     std::string* error = nullptr);
    ViewObject* LoadJson(std::string_view json, ViewObject* parent = nullptr,
                         std::string* error = nullptr);

    void RunFrames(int frames = 1);
    // Runs frames of `frameTime` until `seconds` of scene time have passed.
    void Advance(double seconds);
    // Runs frames until the condition holds or `seconds` of scene time have passed.
    bool RunUntil(const std::function<bool()>& condition, double seconds);
    // Runs frames until the condition holds or `wallSeconds` of real time have passed, for
    // work that other threads or sockets finish; `betweenFrames` may wait for activity.
    bool RunUntilReal(const std::function<bool()>& condition, double wallSeconds,
                      const std::function<void()>& betweenFrames = nullptr);
    float frameTime = 1.0f / 30.0f;

    ViewObject* Find(std::string_view path) { return FindByPath(*scene_, path); }
    ActionResult Click(std::string_view path) { return user_.Click(path); }
    ActionResult Drag(std::string_view path, Vec2 delta) { return user_.Drag(path, delta); }
    ActionResult Wheel(std::string_view path, float amount) { return user_.Wheel(path, amount); }
    ActionResult Type(std::string_view path, const std::string& text) {
        return user_.Type(path, text);
    }
    std::optional<std::string> TextOf(std::string_view path) { return user_.TextOf(path); }
    bool IsShown(std::string_view path) { return user_.IsShown(path); }

  private:
    std::unique_ptr<Scene> scene_;
    UserActions user_;
};

}  // namespace host
