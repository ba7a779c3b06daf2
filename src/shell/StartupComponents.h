#pragma once
// Small components that the start-up scene carries.
#include "host/Canvas.h"
#include "host/Component.h"
#include "host/Object.h"
#include "shell/MonoSingleton.h"

// Sets the UI scale from the screen width (reference width 1440).
class InitCanvas : public host::Component {
  public:
    float width = 0;
    void Awake() override;
    void Start() override;
};

// Frame rate and the keys that leave: Escape (the phone's back key arrives as Escape) goes
// back one level (`shell::BackStack`); at the top level it, and Home, ask before quitting
// (`QuitSystem`). Inside a form Escape only leaves the text field, and Home does nothing.
class ConfigManager : public host::Component {
  public:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnClick(host::ViewObject* go) { (void)go; }

  private:
    // A text field had the focus at the end of the last frame (a field may already have let
    // it go on the Escape of this frame).
    bool fieldFocused_ = false;
};

// The quit confirmation: a click on its own object shows `quitWin`; cancel hides it; enter
// quits. The open confirmation is a level of the back stack, so Escape cancels it.
class QuitSystem : public host::Component {
  public:
    // The scene's quit confirmation, or null.
    static QuitSystem* Find();

    host::Ref<host::ViewObject> quitWin;
    host::Ref<host::ViewObject> cancelBtn;
    host::Ref<host::ViewObject> enterBtn;
    void Start() override;
    void QuitSystemOnClick();
    void CancelQuit();
    void EnterQuit();
};

// Runs request tasks for code that has no component of its own (the image downloader).
class TaskManager : public MonoSingleton<TaskManager> {};
