/*
 * Registers the host's built-in components and then the browsing components, by calling each
 * component's own registration function in turn. The work sits in one function, so a caller needs
 * a single call before it loads templates that name these types.
 */
#include "browse/MenuRegistration.h"

#include "browse/ColorCardTile.h"
#include "browse/DetailBrowser.h"
#include "browse/ItemScript1.h"
#include "browse/LinYuControl.h"
#include "browse/PageChangesCollection.h"
#include "browse/PageCollect.h"
#include "browse/PageColorCard.h"
#include "browse/PageHuaWen.h"
#include "browse/PageLinYu.h"
#include "browse/PageSearch.h"
#include "browse/PageYangPin.h"
#include "browse/Phone_Btn.h"
#include "browse/Phone_OnPointer.h"
#include "browse/ResultWindow.h"
#include "browse/SectionTabs.h"
#include "browse/SectionTitleBack.h"
#include "browse/TitleBackTarget.h"
#include "browse/TreeUIManager.h"
#include "browse/VisiblePictures.h"
#include "browse/YangPinControl.h"
#include "host/Registration.h"

namespace browse {
void RegisterMenuComponents() {
    // The built-in types go first, ahead of the browsing types that are used alongside them. A new
    // browsing component needs its include above and its own call in this list.
    host::RegisterBuiltinComponents();
    RegisterVisiblePictures();
    RegisterPhone_Btn();
    RegisterPhone_OnPointer();
    RegisterColorCardTile();
    RegisterTitleBackTarget();
    RegisterSectionTitleBack();
    RegisterSectionTabs();
    RegisterLinYuControl();
    RegisterPageLinYu();
    RegisterYangPinControl();
    RegisterPageYangPin();
    RegisterPageHuaWen();
    RegisterResultWindow();
    RegisterCollectPagers();
    RegisterSearchPagers();
    RegisterPageColorCard();
    RegisterPageChangesCollection();
    RegisterTreeUIManager();
    RegisterItemScript1();
    RegisterDetailBrowsers();
}
}  // namespace browse
