#pragma once
#include "host/Component.h"
#include "host/Object.h"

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
