#pragma once
#include "host/Component.h"

// Opens TTWindow whenever the middle mouse button goes down.
class Demo : public host::Component {
  public:
    void Update() override;
};
