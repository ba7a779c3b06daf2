/*
 * Registers the three collection components by calling each one's own register function, so a new
 * component needs its call here.
 */
#include "collections/CollectionsRegistration.h"

#include "collections/CollectButton.h"
#include "collections/ContrastButton.h"
#include "collections/RepeatPressEventTrigger.h"

namespace collections {
void RegisterCollectionsComponents() {
    RegisterCollectButton();
    RegisterContrastButton();
    RegisterRepeatPressEventTrigger();
}
}  // namespace collections
