#include "collections/CollectionsRegistration.h"

#include "collections/CollectButton.h"
#include "collections/ContrastButton.h"

namespace collections {
void RegisterCollectionsComponents() {
    RegisterCollectButton();
    RegisterContrastButton();
}
}  // namespace collections
