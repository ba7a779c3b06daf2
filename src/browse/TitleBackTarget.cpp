/*
 * Registers the component under its own name, with `num` as its one configurable field.
 */
#include "browse/TitleBackTarget.h"

#include "host/Registration.h"

namespace browse {
void RegisterTitleBackTarget() {
    host::RegisterComponent<TitleBackTarget>("TitleBackTarget",
                                             [](auto& t) { t.Add("num", &TitleBackTarget::num); });
}
}  // namespace browse
