#pragma once
// Counts clicks on its object's Button and shows "<prefix><count>" in `label` (the gallery
// and automation tests use it).
#include <string>

#include "host/Component.h"
#include "host/Graphics.h"
#include "host/Object.h"

namespace app {

class ClickCounter : public host::Component {
  public:
    host::Ref<host::Text> label;
    std::string prefix = "Clicked ";
    int count = 0;
    void Start() override;
    void OnDestroy() override;
    void OnClick();
};

}  // namespace app
