#pragma once
// Binds a click handler to a view object: through its Button when it has one, otherwise
// through an EventTrigger (added when missing).
#include <functional>

#include "host/ViewObject.h"

namespace shell {
void BindClick(host::ViewObject* object, std::function<void()> handler);
}
