#pragma once
#include "host/Canvas.h"
#include "host/Component.h"

// Sets the UI scale from the screen width (reference width 1440).
class InitCanvas : public host::Component {
  public:
    float width = 0;
    void Awake() override;
    void Start() override;
};
