#pragma once
#include "host/Component.h"
#include "host/Object.h"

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
