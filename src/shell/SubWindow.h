#pragma once
// A sample window for the TTWindow type: shows the first argument it is opened with.
#include "host/Graphics.h"
#include "shell/AWindowBase.h"

class SubWindow : public AWindowBase {
  public:
    host::Ref<host::Text> textMsg;
    void OnOpen(const WindowArgs& args) override;
};
