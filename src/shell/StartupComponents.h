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

// Frame rate and the quit keys.
class ConfigManager : public host::Component {
  public:
    void Start() override;
    void Update() override;
    void OnClick(host::ViewObject* go) { (void)go; }
};

// The quit confirmation: a click on its own object shows `quitWin`; cancel hides it; enter
// quits.
class QuitSystem : public host::Component {
  public:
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
