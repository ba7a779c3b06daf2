#pragma once
// The back control of the phone title bar as the category menu sees it: the first-level id of
// the section menu that the control reopens. The phone shell's back component derives from it.
#include <cstdint>

#include "host/Component.h"

class TitleBackTarget : public host::Component {
  public:
    std::int32_t num = 0;
};

namespace browse {
void RegisterTitleBackTarget();
}
