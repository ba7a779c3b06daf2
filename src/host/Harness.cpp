/*
 * Drives a scene frame by frame with simulated input. UserActions finds an object by path, checks
 * that a pointer could really reach it, writes to Input and then calls frame_, which runs one
 * scene frame so that the event system sees each step. Harness owns the scene and moves its clock
 * by frameTime per frame. Input and Time are shared by the whole process, so the constructor
 * resets both.
 */
#include "host/Harness.h"

#include <chrono>
#include <sstream>

#include "host/EventSystem.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "host/InputField.h"
#include "host/Instantiate.h"
#include "host/Time.h"

namespace host {

namespace {
// The tail must begin at a path segment: "Ok" matches "Menu/Ok" but not "Menu/NotOk", where the
// character before it is "t". Equal lengths are tested first, as there is no character before the
// tail then.
bool EndsWithPath(const std::string& full, std::string_view tail) {
    if (full.size() < tail.size()) return false;
    if (full.compare(full.size() - tail.size(), tail.size(), tail) != 0) return false;
    return full.size() == tail.size() || full[full.size() - tail.size() - 1] == '/';
}

std::string Describe(Vec2 p) {
    std::ostringstream s;
    s << "(" << static_cast<int>(p.x) << ", " << static_cast<int>(p.y) << ")";
    return s.str();
}
}  // namespace

// A result of scene.Find wins outright. After that the first active object whose path ends in the
// given one is taken, and an inactive one only if there is no other, which lets callers report it
// as hidden instead of missing.
ViewObject* FindByPath(Scene& scene, std::string_view path) {
    if (ViewObject* exact = scene.Find(path)) return exact;
    ViewObject* inactiveMatch = nullptr;
    for (ViewObject* o : scene.AllObjects(true)) {
        if (!EndsWithPath(o->Path(), path)) continue;
        if (o->activeInHierarchy()) return o;
        if (!inactiveMatch) inactiveMatch = o;
    }
    return inactiveMatch;
}

// Finds a screen point where the pointer would land on the object, or says why there is none. The
// point is written only on success.
ActionResult UserActions::PointFor(std::string_view path, Vec2* point) {
    ViewObject* o = FindByPath(scene_, path);
    if (!o) return ActionResult::Fail("no object at \"" + std::string(path) + "\"");
    if (!o->activeInHierarchy())
        return ActionResult::Fail("\"" + std::string(path) + "\" is hidden");
    // Fetching the list also updates the layout, so the rectangle read below is current.
    DrawList& list = scene_.events().drawList();
    if (list.IsCulled(o)) return ActionResult::Fail("\"" + std::string(path) + "\" is off screen");
    // The centre of the rectangle, clipped by the masks above it.
    Rect r = o->WorldRect();
    for (auto& item : list.items()) {
        if (item.object != o) continue;
        // Masks nest, so the walk follows the parents until the index is negative. An object 200
        // wide inside a mask 50 wide with the same left edge is pressed at 25 from that edge, not
        // at 100.
        for (int c = item.clip; c >= 0; c = list.clips()[c].parent)
            r = r.Intersect(list.clips()[c].screenRect);
    }
    Rect screen{0, 0, scene_.screenSize().x, scene_.screenSize().y};
    r = r.Intersect(screen);
    if (r.Empty()) return ActionResult::Fail("\"" + std::string(path) + "\" is off screen");
    Vec2 p = r.Center();
    ViewObject* hit = list.Raycast(p);
    if (!hit) {
        return ActionResult::Fail("nothing takes the pointer at " + Describe(p) + " over \"" +
                                  std::string(path) + "\"");
    }
    // A hit on a child, such as a button's label, or on a parent that takes the pointer for the
    // object is accepted. Anything else means that another object covers the point.
    if (hit != o && !hit->IsChildOf(o) && !o->IsChildOf(hit)) {
        return ActionResult::Fail("at " + Describe(p) + " the pointer hits \"" + hit->Path() +
                                  "\" instead of \"" + o->Path() + "\"");
    }
    *point = p;
    return {};
}

void UserActions::PointerDown(Vec2 p) {
    if (useTouch_) {
        Input::TouchDown(0, p);
    } else {
        Input::SetMousePosition(p);
        Input::PressMouseButton(0);
    }
}

void UserActions::PointerMove(Vec2 p) {
    if (useTouch_) {
        Input::TouchMove(0, p);
    } else {
        Input::SetMousePosition(p);
    }
}

void UserActions::PointerUp(Vec2 p) {
    if (useTouch_) {
        Input::TouchUp(0, p);
    } else {
        Input::SetMousePosition(p);
        Input::ReleaseMouseButton(0);
    }
}

ActionResult UserActions::PressAt(std::string_view path, Vec2* point) {
    if (auto r = PointFor(path, point); !r) return r;
    if (!useTouch_) {
        // A mouse arrives over the object first, as a user's would.
        Input::SetMousePosition(*point);
        // The extra frame sends the enter events before the press; a finger has no hover and skips
        // it.
        frame_();
    }
    PointerDown(*point);
    frame_();
    return {};
}

ActionResult UserActions::Click(std::string_view path) {
    Vec2 p;
    if (auto r = PressAt(path, &p); !r) return r;
    // Press and release fall in separate frames. The release uses the point found before the
    // press, even if the object has moved since.
    PointerUp(p);
    frame_();
    return {};
}

ActionResult UserActions::Drag(std::string_view path, Vec2 delta, int steps) {
    Vec2 p;
    if (auto r = PressAt(path, &p); !r) return r;
    // At least one step, which also keeps the division below from dividing by zero.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // A delta of (100, 0) in 4 steps moves to 25, 50, 75 and 100, one frame each. The release
        // then follows at the end point in a frame of its own. A delta shorter than the event
        // system's dragThreshold never begins a drag.
        PointerMove(p + delta * (static_cast<float>(i) / steps));
        frame_();
    }
    PointerUp(p + delta);
    frame_();
    return {};
}

ActionResult UserActions::Wheel(std::string_view path, float amount) {
    Vec2 p;
    if (auto r = PointFor(path, &p); !r) return r;
    // The wheel belongs to the mouse, so this moves the mouse even when touch is in use.
    Input::SetMousePosition(p);
    frame_();
    Input::AddScroll({0, amount});
    frame_();
    return {};
}

ActionResult UserActions::Type(std::string_view path, const std::string& text) {
    ViewObject* o = FindByPath(scene_, path);
    InputField* field = o ? o->GetComponent<InputField>() : nullptr;
    if (!field) {
        return ActionResult::Fail(o ? "\"" + std::string(path) + "\" is not an input field"
                                    : "no object at \"" + std::string(path) + "\"");
    }
    // A field that already has the focus is typed into without another click.
    if (!field->isFocused()) {
        if (auto r = Click(path); !r) return r;
    }
    if (!field->isFocused())
        return ActionResult::Fail("\"" + std::string(path) + "\" does not take input");
    Input::AddText(text);
    frame_();
    PressKey(Key::Enter);
    return {};
}

// The key is held for one frame and released in the next, so a frame sees it go down.
void UserActions::PressKey(Key key) {
    Input::PressKey(key);
    frame_();
    Input::ReleaseKey(key);
    frame_();
}

std::optional<std::string> UserActions::TextOf(std::string_view path) {
    ViewObject* o = FindByPath(scene_, path);
    if (!o) return std::nullopt;
    // An input field's own value comes before any Text on the object or below it. No value means
    // that no object or text was found, as opposed to an empty string.
    if (InputField* f = o->GetComponent<InputField>()) return f->text();
    if (Text* t = o->GetComponent<Text>()) return t->text;
    if (Text* t = o->GetComponentInChildren<Text>(true)) return t->text;
    return std::nullopt;
}

bool UserActions::IsShown(std::string_view path) {
    ViewObject* o = FindByPath(scene_, path);
    return o && o->activeInHierarchy();
}

// ---- harness

Harness::Harness(Vec2 screen)
    : scene_(std::make_unique<Scene>()), user_(*scene_, [this] { RunFrames(1); }) {
    RegisterBuiltinComponents();
    Time::Reset();
    Input::Reset();
    scene_->SetScreenSize(screen);
}

Harness::~Harness() {
    // The scene goes first, so that whatever its teardown leaves in Input is cleared as well.
    scene_.reset();
    Input::Reset();
}

ViewObject* Harness::Load(const std::string& path, ViewObject* parent, std::string* error) {
    TemplatePtr t = Resources::LoadTemplate(path, error);
    if (!t) return nullptr;
    ViewObject* o = Instantiate(t, parent);
    return o;
}

ViewObject* Harness::LoadJson(std::string_view json, ViewObject* parent, std::string* error) {
    TemplatePtr t = Template::Parse(json, "inline", error);
    if (!t) return nullptr;
    ViewObject* o = Instantiate(t, parent);
    // Takes the name from the JSON root, so that paths can use it.
    if (o) o->SetName(t->root()->name());
    return o;
}

void Harness::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) scene_->Frame(frameTime);
}

void Harness::Advance(double seconds) {
    // The small slack absorbs rounding in the summed frame times. Ten steps of 0.1 add up to just
    // under 1, and without the slack an eleventh frame would run.
    const double end = Time::time() + seconds - 1e-9;
    while (Time::time() < end) scene_->Frame(frameTime);
}

bool Harness::RunUntil(const std::function<bool()>& condition, double seconds) {
    const double end = Time::time() + seconds;
    // The condition is tested before the first frame and again after the last, so one that already
    // holds costs no frame.
    while (!condition()) {
        if (Time::time() >= end) return false;
        scene_->Frame(frameTime);
    }
    return true;
}

// Limits the wait by real time instead of scene time, for results that arrive at their own pace.
// At least one frame runs, even with a limit of zero.
bool Harness::RunUntilReal(const std::function<bool()>& condition, double wallSeconds,
                           const std::function<void()>& betweenFrames) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long long>(wallSeconds * 1000));
    while (true) {
        scene_->Frame(frameTime);
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        // Called only when another frame will follow; an empty function is skipped.
        if (betweenFrames) betweenFrames();
    }
}

}  // namespace host
