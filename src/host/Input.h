#pragma once
// Per-frame input state: keys that went down, mouse buttons, pointer position, wheel and the
// touch list with phases. The program's event pump (or a test) feeds it; the frame loop ends
// each frame with `EndFrame`, which clears the "this frame" flags.
#include <string>
#include <vector>

#include "host/Math.h"

namespace host {

// Shift is held while Shift+Tab moves back through a form.
enum class Key { Escape, Home, Enter, Backspace, Delete, Left, Right, Tab, Shift, Other };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
    // Set for the frame in which the touch started, even if it also ended in that frame.
    bool began = true;
};

class Input {
  public:
    // --- questions components ask
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetMouseButtonDown(int button);  // 0 left, 1 right, 2 middle
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition();
    static bool mousePresent();
    static Vec2 mouseScrollDelta();
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    // Text typed this frame (UTF-8) and the current composition of the input method.
    static const std::string& inputString();
    static const std::string& compositionString();

    // --- feeding
    static void PressKey(Key key);
    static void ReleaseKey(Key key);
    static void SetMousePosition(Vec2 position);
    static void PressMouseButton(int button);
    static void ReleaseMouseButton(int button);
    static void AddScroll(Vec2 delta);
    static void TouchDown(int fingerId, Vec2 position);
    static void TouchMove(int fingerId, Vec2 position);
    static void TouchUp(int fingerId, Vec2 position, bool canceled = false);
    static void AddText(const std::string& utf8);
    static void SetComposition(const std::string& utf8);

    // Clears per-frame flags, drops ended touches and turns moved ones stationary.
    static void EndFrame();
    static void Reset();
};

}  // namespace host
