#pragma once
// Sample windows for the TTWindow type, and the scene component that opens one.
#include "host/Graphics.h"
#include "shell/AWindowBase.h"

class SubWindow : public AWindowBase {
  public:
    host::Ref<host::Text> textMsg;
    void OnOpen(const WindowArgs& args) override;
};

class TT : public AWindowBase {};

// Opens TTWindow whenever the middle mouse button goes down.
class Demo : public host::Component {
  public:
    void Update() override;
};
