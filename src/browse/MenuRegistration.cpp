#include "browse/MenuRegistration.h"

#include "browse/ColorCardTile.h"
#include "browse/Phone_Btn.h"
#include "browse/Phone_OnPointer.h"
#include "browse/TitleBackTarget.h"
#include "host/Registration.h"

namespace browse {
void RegisterMenuComponents() {
    host::RegisterBuiltinComponents();
    RegisterPhone_Btn();
    RegisterPhone_OnPointer();
    RegisterColorCardTile();
    RegisterTitleBackTarget();
}
}  // namespace browse
