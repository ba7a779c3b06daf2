/*
 * Keeps one process-wide snapshot of keyboard, mouse, touches and typed text. The feeding calls
 * write events into it as they arrive, and components read it during the frame. Held keys and
 * buttons last until their release, while down and up flags, scroll, typed text and touch deltas
 * gather until EndFrame wipes them, so EndFrame has to run after the frame's readers. Nothing here
 * locks, so feeding and reading belong on one thread.
 */
#include "host/Input.h"

#include <algorithm>
#include <array>

namespace host {
namespace {
// Other has to stay the last Key, because the array size is taken from it.
constexpr int kKeys = static_cast<int>(Key::Other) + 1;
struct InputState {
    std::array<bool, kKeys> held{}, down{};
    std::array<bool, 3> mouseHeld{}, mouseDown{}, mouseUp{};
    Vec2 mouse;
    bool mousePresent = false;
    Vec2 scroll;
    std::vector<Touch> touches;
    std::string text;
    std::string composition;
};
InputState g_in;

// The pointer is good only until the touch list next grows or shrinks.
Touch* FindTouch(int id) {
    for (auto& t : g_in.touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}
bool ValidButton(int b) {
    return b >= 0 && b < 3;
}
}  // namespace

bool Input::GetKeyDown(Key key) {
    return g_in.down[static_cast<int>(key)];
}
bool Input::GetKey(Key key) {
    return g_in.held[static_cast<int>(key)];
}
bool Input::GetMouseButtonDown(int b) {
    return ValidButton(b) && g_in.mouseDown[b];
}
bool Input::GetMouseButton(int b) {
    return ValidButton(b) && g_in.mouseHeld[b];
}
bool Input::GetMouseButtonUp(int b) {
    return ValidButton(b) && g_in.mouseUp[b];
}
Vec2 Input::mousePosition() {
    return g_in.mouse;
}
bool Input::mousePresent() {
    return g_in.mousePresent;
}
Vec2 Input::mouseScrollDelta() {
    return g_in.scroll;
}
int Input::touchCount() {
    return static_cast<int>(g_in.touches.size());
}
Touch Input::GetTouch(int i) {
    return (i >= 0 && i < touchCount()) ? g_in.touches[i] : Touch{};
}
const std::vector<Touch>& Input::touches() {
    return g_in.touches;
}
const std::string& Input::inputString() {
    return g_in.text;
}
const std::string& Input::compositionString() {
    return g_in.composition;
}

void Input::PressKey(Key key) {
    int k = static_cast<int>(key);
    // A repeated press of a key that is still held raises no new down flag.
    if (!g_in.held[k]) g_in.down[k] = true;
    g_in.held[k] = true;
}
void Input::ReleaseKey(Key key) {
    // The down flag is left alone, so a key pressed and released within one frame is still seen by
    // GetKeyDown.
    g_in.held[static_cast<int>(key)] = false;
}
void Input::SetMousePosition(Vec2 p) {
    g_in.mouse = p;
    g_in.mousePresent = true;
}
void Input::PressMouseButton(int b) {
    if (!ValidButton(b)) return;
    if (!g_in.mouseHeld[b]) g_in.mouseDown[b] = true;
    g_in.mouseHeld[b] = true;
}
void Input::ReleaseMouseButton(int b) {
    if (!ValidButton(b)) return;
    if (g_in.mouseHeld[b]) g_in.mouseUp[b] = true;
    g_in.mouseHeld[b] = false;
}
void Input::AddScroll(Vec2 d) {
    g_in.scroll = g_in.scroll + d;
}

void Input::TouchDown(int id, Vec2 p) {
    // A second down for a listed finger restarts its entry, which keeps finger ids unique in the
    // list.
    if (Touch* t = FindTouch(id)) {
        t->position = p;
        t->phase = TouchPhase::Began;
        t->began = true;
        return;
    }
    g_in.touches.push_back(Touch{id, p, {}, TouchPhase::Began, 1, true});
}
void Input::TouchMove(int id, Vec2 p) {
    if (Touch* t = FindTouch(id)) {
        // Deltas add up over the frame: moves from x 10 to 14 and then to 20 leave a delta of 10.
        t->deltaPosition = t->deltaPosition + (p - t->position);
        t->position = p;
        // A touch that began in this frame keeps Began, or readers would miss its start.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    }
}
void Input::TouchUp(int id, Vec2 p, bool canceled) {
    if (Touch* t = FindTouch(id)) {
        t->deltaPosition = t->deltaPosition + (p - t->position);
        t->position = p;
        // The touch stays listed until EndFrame, so that readers get one look at its final phase.
        t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    }
}
void Input::AddText(const std::string& utf8) {
    g_in.text += utf8;
}
void Input::SetComposition(const std::string& utf8) {
    g_in.composition = utf8;
}

void Input::EndFrame() {
    g_in.down.fill(false);
    g_in.mouseDown.fill(false);
    g_in.mouseUp.fill(false);
    g_in.scroll = {};
    g_in.text.clear();
    std::erase_if(g_in.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : g_in.touches) {
        t.deltaPosition = {};
        t.began = false;
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved)
            t.phase = TouchPhase::Stationary;
    }
}

void Input::Reset() {
    g_in = InputState{};
}

}  // namespace host
